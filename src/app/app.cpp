/*
 * Tears down the app record and provides the helpers for its piece list, saving and logging.
 * Lookups scan the list through pieces(), so an absent list counts as empty, while appendPiece
 * creates the list on first use. appendCopy takes its id before it adds anything, so running out
 * of ids leaves the list unchanged.
 */
#include "app/app.h"

#include <cstdio>

#include "app/settings.h"
#include "services/config_file.h"
#include "services/traffic/geo.h"
#include "services/traffic/spotter.h"

app::app() = default;

app::~app() {
    // The handler points at this record; the tasks may still post.
    plat::setEventHandler(nullptr);
    if (spot) spot->stop();
    if (geo) geo->stop();
    ping.stop();
}

const std::vector<std::shared_ptr<PieceCfg>>& pieces(const Config& cfg) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<std::shared_ptr<PieceCfg>> none;
    return cfg.Pieces ? *cfg.Pieces : none;
}

int64_t takeId(Config& cfg) {
    if (cfg.NextID == INT64_MAX) return 0;
    // Increments first: with NextID at 7, 8 is both stored and returned.
    return ++cfg.NextID;
}

void appendPiece(Config& cfg, std::shared_ptr<PieceCfg> p) {
    if (!cfg.Pieces) cfg.Pieces.emplace();
    cfg.Pieces->push_back(std::move(p));
}

std::shared_ptr<PieceCfg> appendCopy(Config& cfg, const PieceCfg& p) {
    const int64_t id = takeId(cfg);
    if (id == 0) return nullptr;
    auto copy = std::make_shared<PieceCfg>(p);
    copy->ID = id;
    copy->Placed = true;
    appendPiece(cfg, copy);
    // The list holds this same object, so changes through the returned pointer reach the
    // configuration.
    return copy;
}

bool has(const app& a, std::string_view source) {
    for (const auto& p : pieces(a.cfg))
        if (p->Source == source) return true;
    return false;
}

std::shared_ptr<PieceCfg> selectedPiece(const app& a) {
    if (a.sel == 0) return nullptr;
    for (const auto& p : pieces(a.cfg))
        if (p->ID == a.sel) return p;
    return nullptr;
}

void save(const app& a) {
    if (Error err = SaveConfig(a.cfg, a.cfgPath)) logLine("could not save " + a.cfgPath + ": " + err.msg);
}

void saveSoon(app& a) { plat::setTimer(a.main, kSaveTimer, kSaveDelayMs); }

void logLine(std::string_view text) {
    // The precision bounds the read, as a string_view need not end in a null.
    std::fprintf(stderr, "pelmar: %.*s\n", int(text.size()), text.data());
    std::fflush(stderr);
}

double animClock(const app& a, std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t - a.t0).count();
}
