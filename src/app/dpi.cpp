#include "app/widgets.h"

// A DPI that is 0 (the function is missing or failed), negative or not a
// number counts as unknown.
static bool known(double dpi) { return dpi > 0; }

double systemDPI() {
    double dpi = plat::systemDpi();
    return known(dpi) ? dpi : 96;
}

double dpiFor(plat::Window w) {
    if (w != 0) {
        double dpi = plat::windowDpi(w);
        if (known(dpi)) return dpi;
    }
    return systemDPI();
}

plat::Monitor monitorFor(const plat::IRect& r) {
    std::optional<plat::Monitor> m = plat::monitorFromRect(r, true);
    return m ? *m : plat::primaryMonitor();
}

plat::IRect primaryWork() { return plat::primaryMonitor().work; }
