/*
 * Fetches the update feed into memory within a time and a size limit, then parses it and verifies
 * its signature before its version is compared with anything. A step that fails returns at once
 * with an empty Offer and the reason. A verified feed that is not older than `seen` also hands its
 * version back, whether or not it is an offer.
 */
#include <algorithm>

#include "services/quote.h"
#include "services/update/client.h"
#include "services/update/version.h"

CheckResult Check(const HttpClient& http, std::string_view feedURL, std::string_view current, std::string_view seen,
                  const Trust& trust, Deadline by) {
    // Refused here too, not only by the transport: a feed is what decides
    // which program runs next.
    if (!IsHttpsURL(feedURL))
        return {std::nullopt, {"couldn't reach the update site: not an https address " + Quote(feedURL)}};
    HttpRequest req;
    req.URL = std::string(feedURL);
    req.Headers = {{"User-Agent", "Pelmar/" + std::string(current)}, {"Cache-Control", "no-cache"}};
    req.By = std::min(by, std::chrono::steady_clock::now() + kCheckTimeLimit);

    HttpResponse resp;
    bool gotHead = false;
    std::string feed;
    Error err = http.Get(
        req,
        [&](const HttpResponse& r) {
            resp = r;
            gotHead = true;
            return r.Status == 200;
        },
        [&](std::string_view chunk) {
            // Takes only what still fits: with 65,000 bytes held, a 1,000-byte chunk adds 536, and
            // the false below then ends the transfer.
            feed.append(chunk.substr(0, kMaxFeedBytes - feed.size()));
            return feed.size() < kMaxFeedBytes;
        });
    if (!gotHead) return {std::nullopt, {"couldn't reach the update site: " + err.msg}};
    // Tested before err, because the head callback itself stops the transfer on such a status.
    if (resp.Status != 200) return {std::nullopt, {"update site answered " + resp.StatusLine}};
    if (err) return {std::nullopt, err};
    // A captive portal or a bot challenge answers 200 with its own page.
    if (resp.Header("Content-Type").find("text/html") != std::string_view::npos) {
        return {std::nullopt, {"update site returned a web page instead of the feed (blocked or challenged?)"}};
    }
    Manifest m;
    if (Error perr = ParseManifest(feed, m)) return {std::nullopt, perr};
    if (Error verr = m.Verify(trust)) return {std::nullopt, verr};
    if (Newer(seen, m.Version)) {
        return {std::nullopt,
                {"update feed offers " + m.Version + ", older than the " + std::string(seen) + " it offered before"}};
    }
    // Copied out first: the braces below are evaluated left to right, so m has been moved from by
    // the time this field is reached.
    std::string offered = m.Version;
    if (!Newer(m.Version, current)) return {std::nullopt, {}, std::move(offered)};
    return {std::move(m), {}, std::move(offered)};
}
