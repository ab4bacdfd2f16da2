// The watchlist written when the user has none: telemetry and tracking
// domains in six sections. Stored with LF line ends; the file gets CR LF.
#include "services/traffic/watchlist.h"

const std::string_view kDefaultWatchlist = R"wl(# Pelmar traffic-map watchlist
#
# Format: <category>  <domain>
# A domain matches itself and every subdomain.
# Categories: telemetry and tracker; any other word works too and is shown
# as written. Lines starting with "#" are comments.
# Edit freely: Pelmar reloads this file when it changes.
#
# Matching works from the system's own DNS cache. Applications that resolve
# names themselves (browsers using DNS over HTTPS, for example) are not seen.

# --- Operating-system vendor: diagnostics ---------------------
telemetry  vortex.data.microsoft.com
telemetry  settings-win.data.microsoft.com   # diagnostic settings
telemetry  v10.events.data.microsoft.com     # connected user experiences
telemetry  self.events.data.microsoft.com
telemetry  watson.telemetry.microsoft.com    # error reporting
telemetry  telemetry.microsoft.com

# --- Operating-system vendor: advertising and tracking --------
tracker    ads.msn.com
tracker    c.msn.com
tracker    bat.bing.com                      # conversion tracking
tracker    c.bing.com
tracker    clarity.ms                        # session recording

# --- Graphics-driver vendor -----------------------------------
telemetry  telemetry.gfe.nvidia.com
telemetry  events.gfe.nvidia.com
telemetry  gfwsl.geforce.com

# --- Search and advertising company ---------------------------
tracker    doubleclick.net
tracker    googleadservices.com
tracker    googlesyndication.com
tracker    google-analytics.com
tracker    googletagmanager.com
tracker    googletagservices.com
tracker    app-measurement.com               # mobile app analytics
tracker    adservice.google.com

# --- Social network -------------------------------------------
tracker    connect.facebook.net              # pixel and login scripts
tracker    pixel.facebook.com
tracker    an.facebook.com                   # audience network
tracker    ads.facebook.com

# --- Analytics, crash reporting and advertising networks ------
telemetry  sentry.io
telemetry  crashlytics.com
telemetry  bugsnag.com
tracker    scorecardresearch.com
tracker    hotjar.com
tracker    mixpanel.com
tracker    segment.io
tracker    amplitude.com
tracker    criteo.com
tracker    taboola.com
tracker    outbrain.com
tracker    adsrvr.org
tracker    branch.io
tracker    appsflyer.com
)wl";
