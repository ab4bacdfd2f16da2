#include "app/settings.h"
#include "app/startup.h"
#include "app/widgets.h"

void exit(app& a) {
    save(a);
    closeSettings(a);
    for (auto& [id, w] : a.widgets) destroyWidget(w);
    a.widgets.clear();
    plat::quit(0);
}

void signalRunning() {
    uint32_t msg = plat::registerMessage(kShowSettingsMessage);
    if (msg == 0) return;
    // The first instance may not be found (still starting, or hung before
    // its window existed): then this one ends silently.
    plat::postToInstance(kMainTitle, msg);
}
