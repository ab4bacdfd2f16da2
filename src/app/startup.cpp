#include "app/startup.h"

#include "app/main_events.h"
#include "app/tray.h"
#include "app/widgets.h"
#include "core/files.h"
#include "gfx/fonts/load_fonts.h"
#include "render/piece/series.h"
#include "services/config_file.h"
#include "services/traffic/geo.h"
#include "services/sampling/system_info.h"

namespace {

// A system font file; empty bytes when it cannot be read (the embedded
// faces stand in).
std::string systemFont(std::string_view fontsDir, std::string_view file) {
    std::string bytes;
    if (fontsDir.empty() || ReadFile(joinPath(fontsDir, file), bytes)) return {};
    return bytes;
}

}  // namespace

std::string folderOf(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

std::string joinPath(std::string_view base, std::string_view name) {
    if (base.empty()) return std::string(name);
    const char sep = base.find('\\') != std::string_view::npos ? '\\' : '/';
    std::string out(base);
    if (out.back() != sep) out += sep;
    out += name;
    return out;
}

std::unique_ptr<app> newApp(const std::vector<std::string>& args) {
    // Before the lock, so that a freshly updated copy does not meet the
    // old process's lock.
    afterUpdate(args);
    if (!plat::acquireInstanceLock(kInstanceLockName)) {
        signalRunning();
        return nullptr;
    }
    plat::enableDpiAwareness();

    auto a = std::make_unique<app>();
    a->t0 = plat::now();
    a->exe = plat::exePath();

    // No folder is created here: saving creates the configuration folder,
    // the services their own.
    std::string cfgBase = plat::roamingAppData();
    if (cfgBase.empty()) cfgBase = folderOf(a->exe);
    std::string cacheBase = plat::localAppData();
    if (cacheBase.empty()) cacheBase = cfgBase;
    a->cfgDir = joinPath(cfgBase, "Pelmar");
    a->cacheDir = joinPath(cacheBase, "Pelmar");
    a->cfgPath = joinPath(a->cfgDir, "config.json");
    LoadedConfig loaded = LoadConfigFile(a->cfgPath);
    if (!loaded.Note.empty()) logLine(loaded.Note);
    a->cfg = std::move(loaded.Cfg);
    finishUpdate(*a);
    a->geo = std::make_unique<geoSvc>();
    a->geo->dir = a->cacheDir;

    const std::string windir = plat::envVar("WINDIR");
    const std::string fontsDir = windir.empty() ? std::string() : joinPath(windir, "Fonts");
    a->fonts = LoadFonts(systemFont(fontsDir, "segoeuil.ttf"), systemFont(fontsDir, "segoeui.ttf"),
                         systemFont(fontsDir, "seguisb.ttf"));

    a->cpuName = CleanName(cpuName());
    gpuDesc gpu = gpuInfo();
    a->gpuName = CleanName(gpu.name);
    a->vramTotal = gpu.vram;
    return a;
}

void openApp(app& a) {
    a.mon = newMonitor();
    buildData(a);

    plat::setEventHandler([p = &a](plat::Event& e) { return handleEvent(*p, e); });
    plat::WindowSpec spec;
    spec.title = kMainTitle;
    spec.exStyle = plat::kExToolWindow;
    spec.width = spec.height = 0;
    // Never shown: it owns the timers, the tray icon and the messages, and
    // its title is what a second instance looks for.
    a.main = plat::createWindow(spec);
    a.msgTaskbarCreated = plat::registerMessage(kTaskbarCreatedMessage);
    a.msgShowSettings = plat::registerMessage(kShowSettingsMessage);

    syncWidgets(a);
    addTray(a);
    scheduleTick(a);
}

void closeApp(app& a) {
    removeTray(a);
    save(a);
}

std::unique_ptr<app> startApp(const std::vector<std::string>& args) {
    std::unique_ptr<app> a = newApp(args);
    if (a) openApp(*a);
    return a;
}

int pelmarMain(const std::vector<std::string>& args) {
    std::unique_ptr<app> a = startApp(args);
    if (!a) return 0;
    plat::runLoop();
    closeApp(*a);
    return 0;
}
