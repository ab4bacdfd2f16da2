// The network half of the update library: the feed check and the verified
// download of a new executable. Both run on background tasks; neither keeps
// any state between calls.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "services/http/http.h"
#include "services/update/keys.h"
#include "services/update/manifest.h"

// The whole feed check may take this long.
inline constexpr std::chrono::seconds kCheckTimeLimit{20};
// A feed is read into memory up to this size; a longer one is cut (and then
// fails to parse).
inline constexpr size_t kMaxFeedBytes = 65536;
// The whole download may take this long.
inline constexpr std::chrono::minutes kDownloadTimeLimit{15};

struct CheckResult {
    std::optional<Manifest> Offer;  // a verified build newer than the running one
    Error Err;
    // The version the verified feed offered, when it was not older than
    // `seen`: the caller keeps it as `seen` for its next check. Empty when no
    // feed verified.
    std::string Seen;
};

// Fetches the feed (an https address) and returns the manifest it holds when
// that manifest is valid, verified against `trust` and newer than `current`;
// nothing (and no error) when the program is up to date. `seen` is the
// newest version a verified feed offered before (empty: none): a feed that
// offers an older one is refused, so an old feed, validly signed, cannot be
// replayed to hold the program back or to steer it to an older build.
// `by` can only shorten the check's own time limit. Errors:
//   "couldn't reach the update site: " + the transport's error (also
//       "not an https address %q" for any other feed address)
//   "update site answered " + the status line, for any status but 200
//   the transport's error as it is, when reading the feed fails
//   "update site returned a web page instead of the feed (blocked or challenged?)"
//   ParseManifest's and Manifest::Verify's errors
//   "update feed offers %s, older than the %s it offered before"
CheckResult Check(const HttpClient& http, std::string_view feedURL, std::string_view current, std::string_view seen,
                  const Trust& trust, Deadline by = kNoDeadline);

// Called with the fraction of the download received so far (0..1); false
// stops the download (the program is closing).
using ProgressFn = std::function<bool(double)>;

// Downloads m.URL (an https address) into `target`, streaming it to disk
// while it is hashed. The body is written to target + ".part", created anew
// and exclusively, and renamed to `target` only when it is exactly m.Size
// bytes with the SHA-256 m.SHA256 and has reached the disk. On any error the
// ".part" file and the target are deleted, so no partial or unverified file
// is left at either name. `progress` (may be empty) is called after each
// written piece. `by` can only shorten the download's own time limit.
// Errors:
//   "download failed: " + the transport's error, or + the status line (also
//       "not an https address %q" for any other address)
//   "download is larger than the signed size", as soon as it is
//   "download is N bytes, expected M"
//   "download doesn't match the signed checksum"
//   "download interrupted: " + the transport's error while reading
//   "download cancelled", when `progress` said to stop
//   file errors (creating, writing, flushing, renaming) as they are
Error Download(const HttpClient& http, const Manifest& m, const std::string& target, const ProgressFn& progress,
               Deadline by = kNoDeadline);
