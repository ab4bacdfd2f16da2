#include <algorithm>
#include <filesystem>

#include "core/files.h"
#include "core/num.h"
#include "platform/platform.h"
#include "services/new_file.h"
#include "services/quote.h"
#include "services/update/client.h"
#include "services/update/text.h"

Error Download(const HttpClient& http, const Manifest& m, const std::string& target, const ProgressFn& progress,
               Deadline by) {
    // The installer runs whatever is at the target: refused here too, not
    // only by the transport.
    if (!IsHttpsURL(m.URL)) return {"download failed: not an https address " + Quote(m.URL)};
    HttpRequest req;
    req.URL = m.URL;
    req.Headers = {{"User-Agent", "Pelmar-updater"}};
    req.By = std::min(by, std::chrono::steady_clock::now() + kDownloadTimeLimit);

    // The body goes to a file of its own and reaches the target's name only
    // once it is complete, verified and on the disk: a stalled, killed or
    // refused download never leaves a part of itself there.
    const std::string part = target + ".part";
    HttpResponse resp;
    bool gotHead = false;
    NewFile file;
    bool created = false;
    int64_t total = 0;
    Sha256 hash;
    Error stop;  // the reason this side ended the transfer
    Error err = http.Get(
        req,
        [&](const HttpResponse& r) {
            resp = r;
            gotHead = true;
            if (r.Status != 200) return false;
            stop = file.Create(part);
            created = file.IsOpen();
            return !stop;
        },
        [&](std::string_view chunk) {
            total += int64_t(chunk.size());
            if (total > m.Size) {
                stop = {"download is larger than the signed size"};
                return false;
            }
            hash.update(chunk);
            if (Error werr = file.Write(chunk)) {
                stop = werr;
                return false;
            }
            if (progress && !progress(double(total) / double(m.Size))) {
                stop = {"download cancelled"};
                return false;
            }
            return true;
        });

    Error result = [&]() -> Error {
        if (stop) return stop;
        if (!gotHead) return {"download failed: " + err.msg};
        if (resp.Status != 200) return {"download failed: " + resp.StatusLine};
        if (err) return {"download interrupted: " + err.msg};
        if (Error cerr = file.Close()) return cerr;
        if (total != m.Size) {
            return {"download is " + FormatInt(total) + " bytes, expected " + FormatInt(m.Size)};
        }
        if (HexLower(hash.finish()) != AsciiLower(m.SHA256)) return {"download doesn't match the signed checksum"};
        if (!plat::flushFile(part)) return {"sync " + part + ": the download could not be put on the disk"};
        if (std::string rerr = plat::replaceFile(part, target); !rerr.empty()) return {rerr};
        return {};
    }();
    if (result) {
        (void)file.Close();
        std::error_code ec;
        if (created) std::filesystem::remove(PathFromUtf8(part), ec);
        // Nor may a file an earlier attempt left at the target pass for this
        // one's: after a failure nothing is there.
        std::filesystem::remove(PathFromUtf8(target), ec);
    }
    return result;
}
