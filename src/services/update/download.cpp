#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/files.h"
#include "core/num.h"
#include "platform/platform.h"
#include "services/quote.h"
#include "services/update/client.h"
#include "services/update/text.h"

namespace {

Error fileError(std::string_view op, const std::string& path) {
    return {std::string(op) + " " + path + ": " + std::strerror(errno)};
}

}  // namespace

Error Download(const HttpClient& http, const Manifest& m, const std::string& target, const ProgressFn& progress,
               Deadline by) {
    // The installer runs whatever is at the target: refused here too, not
    // only by the transport.
    if (!IsHttpsURL(m.URL)) return {"download failed: not an https address " + Quote(m.URL)};
    HttpRequest req;
    req.URL = m.URL;
    req.Headers = {{"User-Agent", "Pelmar-updater"}};
    req.By = std::min(by, std::chrono::steady_clock::now() + kDownloadTimeLimit);

    HttpResponse resp;
    bool gotHead = false;
    std::ofstream file;
    int64_t total = 0;
    Sha256 hash;
    Error stop;  // the reason this side ended the transfer
    Error err = http.Get(
        req,
        [&](const HttpResponse& r) {
            resp = r;
            gotHead = true;
            if (r.Status != 200) return false;
            file.open(PathFromUtf8(target), std::ios::binary | std::ios::trunc);
            if (!file) stop = fileError("create", target);
            return !stop;
        },
        [&](std::string_view chunk) {
            total += int64_t(chunk.size());
            if (total > m.Size) {
                stop = {"download is larger than the signed size"};
                return false;
            }
            hash.update(chunk);
            file.write(chunk.data(), std::streamsize(chunk.size()));
            if (!file) {
                stop = fileError("write", target);
                return false;
            }
            if (progress) progress(double(total) / double(m.Size));
            return true;
        });

    Error result = [&]() -> Error {
        if (stop) return stop;
        if (!gotHead) return {"download failed: " + err.msg};
        if (resp.Status != 200) return {"download failed: " + resp.StatusLine};
        if (err) return {"download interrupted: " + err.msg};
        file.close();
        if (!file) return fileError("write", target);
        if (total != m.Size) {
            return {"download is " + FormatInt(total) + " bytes, expected " + FormatInt(m.Size)};
        }
        if (HexLower(hash.finish()) != AsciiLower(m.SHA256)) return {"download doesn't match the signed checksum"};
        if (!plat::flushFile(target)) return {"sync " + target + ": the download could not be put on the disk"};
        return {};
    }();
    if (file.is_open()) file.close();
    if (result) {
        // Also a file an earlier, broken attempt left there: nothing but a
        // verified download may stay at the target.
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(target), ec);
    }
    return result;
}
