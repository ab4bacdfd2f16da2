// HttpClient on libcurl, for the native build.
//
// Redirects are followed here rather than by libcurl, so that the head handed
// to the caller is always the final response's and arrives as soon as that
// head is complete: an error before it is a failure to reach the server, an
// error after it a failure while reading the body. Following them here is
// also where a redirect away from https is refused, before anything is sent
// there.
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/num.h"
#include "services/http/http.h"
#include "services/quote.h"

namespace {

constexpr int kMaxRedirects = 10;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// One request-response of the exchange (the first one or a redirect's).
struct Hop {
    const HttpClient::HeadFn& OnHead;
    const HttpClient::BodyFn& OnBody;
    HttpResponse Resp;
    std::string Reason;
    bool HeadDone = false;      // the final head went to the caller
    bool Stopped = false;       // the caller ended the exchange
    std::string RedirectTo;     // Location of a redirect, ending this hop
};

// Status line "HTTP/1.1 404 Not Found" (HTTP/2: "HTTP/2 404").
void startResponse(Hop& hop, std::string_view line) {
    hop.Resp = {};
    hop.Reason.clear();
    size_t sp = line.find(' ');
    if (sp == std::string_view::npos) return;
    std::string_view rest = line.substr(sp + 1);
    int status = 0;
    size_t i = 0;
    for (; i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9'; ++i) status = status * 10 + (rest[i] - '0');
    hop.Resp.Status = status;
    hop.Reason = std::string(trimmed(rest.substr(i)));
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    const size_t len = size * n;
    if (hop.HeadDone) return len;  // trailers after a chunked body
    std::string_view line(data, len);
    if (line.starts_with("HTTP/")) {
        startResponse(hop, trimmed(line));
        return len;
    }
    if (!trimmed(line).empty()) {
        size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            hop.Resp.Headers.push_back({std::string(trimmed(line.substr(0, colon))),
                                        std::string(trimmed(line.substr(colon + 1)))});
        return len;
    }
    // The blank line: this response's head is complete.
    const int status = hop.Resp.Status;
    if (status >= 100 && status < 200) return len;  // interim; the real head follows
    if (std::string_view location = hop.Resp.Header("Location"); isRedirect(status) && !location.empty()) {
        hop.RedirectTo = location;
        return 0;  // its body is of no interest
    }
    hop.Resp.StatusLine = HttpStatusLine(status, hop.Reason);
    hop.HeadDone = true;
    if (!hop.OnHead(hop.Resp)) {
        hop.Stopped = true;
        return 0;
    }
    return len;
}

size_t onBody(char* data, size_t size, size_t n, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    if (!hop.HeadDone) return size * n;  // a body without a final head: not for the caller
    if (!hop.OnBody(std::string_view(data, size * n))) {
        hop.Stopped = true;
        return 0;
    }
    return size * n;
}

// `location` made absolute against `base`.
bool resolve(const std::string& base, const std::string& location, std::string& out) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    char* full = nullptr;
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK ||
        curl_url_get(u.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
        return false;
    }
    out = full;
    curl_free(full);
    return true;
}

long msUntil(Deadline by) {
    if (by == kNoDeadline) return 0;  // libcurl: no time-out
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - std::chrono::steady_clock::now()).count();
    return long(std::clamp<long long>(left, 1, 24LL * 3600 * 1000));
}

void initCurlOnce() {
    static const bool ready = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) std::abort();
        return true;
    }();
    (void)ready;
}

}  // namespace

Error HttpClient::Get(const HttpRequest& req, const HeadFn& head, const BodyFn& body) const {
    initCurlOnce();
    // Declared before the handle, which may use both until it is cleaned up.
    char errbuf[CURL_ERROR_SIZE];
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    for (const HttpHeader& h : req.Headers) {
        curl_slist* grown = curl_slist_append(headers.get(), (h.Name + ": " + h.Value).c_str());
        if (!grown) return {"out of memory"};
        (void)headers.release();  // `grown` is the same list (or its first node)
        headers.reset(grown);
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    CURL* c = curl.get();
    if (!c) return {"out of memory"};
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy's reply to CONNECT ("200 Connection established", or its own
    // 407 page) must never reach onHeader, which would take it for the
    // server's head; a refused tunnel is then a transport error.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Replaces the default bundle file only: the built-in CA directory (the
    // system's, on Debian /etc/ssl/certs) stays in use beside it.
    if (!ExtraCAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ExtraCAFile.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: any thread may call
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 65536L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);

    if (!IsHttpsURL(req.URL)) return {"not an https address " + Quote(req.URL)};
    std::string url = req.URL;
    for (int redirects = 0;; ++redirects) {
        Hop hop{head, body};
        errbuf[0] = '\0';
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, msUntil(req.By));
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
        CURLcode rc = curl_easy_perform(c);
        if (hop.Stopped) return {};
        if (!hop.RedirectTo.empty()) {
            if (redirects == kMaxRedirects) return {"stopped after " + FormatInt(kMaxRedirects) + " redirects"};
            std::string next;
            if (!resolve(url, hop.RedirectTo, next)) return {"bad redirect location " + Quote(hop.RedirectTo)};
            if (!IsHttpsURL(next)) return {"refused a redirect to a non-https address " + Quote(next)};
            url = std::move(next);
            continue;
        }
        if (rc != CURLE_OK) return {errbuf[0] ? errbuf : curl_easy_strerror(rc)};
        if (!hop.HeadDone) return {"the server sent no response"};
        return {};
    }
}
