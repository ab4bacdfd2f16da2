// Helpers for the settings window tests: a default configuration with its
// default pieces, rendering, and looking hits up by id.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "gfx/fonts_fixture.h"
#include "gfx/text/text.h"
#include "render/settings/settings.h"

// The configuration of a first start: clock, sys, cpu, gpu, net and geo pieces.
inline Config defaultConfig() {
    Config cfg;
    cfg.Sanitize();
    return cfg;
}

inline PieceCfg& pieceOf(Config& cfg, std::string_view source) {
    for (auto& p : *cfg.Pieces)
        if (p->Source == source) return *p;
    auto p = std::make_shared<PieceCfg>();
    p->ID = ++cfg.NextID;
    p->Source = source;
    p->Parts = {"label", "value", "graph"};
    p->Hue = -1;
    cfg.Pieces->push_back(p);
    return *p;
}

inline SettingsOut render(const Config& cfg, const UIState& st, double scale = 1) {
    return RenderSettings(cfg, testFonts(), scale, st);
}

inline UIState onTab(int tab, const PieceCfg* sel = nullptr) {
    UIState st;
    st.Tab = tab;
    st.Sel = sel;
    return st;
}

inline std::vector<std::string> ids(const std::vector<Hit>& hits) {
    std::vector<std::string> out;
    for (const Hit& h : hits) out.push_back(h.ID);
    return out;
}

// The hit with this id; a failed expectation and an empty hit when absent.
inline Hit hitOf(const SettingsOut& out, std::string_view id) {
    for (const Hit& h : out.Hits)
        if (h.ID == id) return h;
    ADD_FAILURE() << "no hit " << id;
    return {};
}

inline bool hasHit(const SettingsOut& out, std::string_view id) {
    for (const Hit& h : out.Hits)
        if (h.ID == id) return true;
    return false;
}

// The frame's hits before the page and after it.
inline const std::vector<std::string> frameTop = {"drag", "close", "tab:0", "tab:1", "tab:2", "tab:3", "tab:4"};
inline const std::vector<std::string> footer = {"edit", "reset", "done"};

inline std::vector<std::string> framed(const std::vector<std::string>& page) {
    std::vector<std::string> all = frameTop;
    all.insert(all.end(), page.begin(), page.end());
    all.insert(all.end(), footer.begin(), footer.end());
    return all;
}

// Width of a text as the window measures it at scale 1.
inline double measured(const Font* font, std::string_view text, double size, double tracking = 0) {
    static Canvas c = NewCanvas(&testFonts(), 1, 1, 1);
    return Measure(c, font, text, size, tracking);
}
