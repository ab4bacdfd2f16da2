// HttpClient on WinHTTP, for the Windows programs.
//
// Behaves as the libcurl transport does: redirects are followed here (the
// system's own following is off), so the head handed to the caller is the
// final response's; an error before it is a failure to reach the server, an
// error after it a failure while reading the body. Certificates are checked
// against the system's store (WinHTTP's default; never turned off). Only
// https addresses are fetched, and a redirect is followed only to one, so
// an exchange can never be steered onto plain http. Behind a proxy, its
// 407 (credentials wanted) is the proxy's answer, not the server's: it is
// a failure to reach the server, never a head for the caller.
//
// The deadline bounds the whole exchange: every blocking call gets the time
// that is left as its time-out, and the body read checks it between pieces.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "core/num.h"
#include "services/http/http.h"
#include "services/quote.h"

namespace {

constexpr int kMaxRedirects = 10;
constexpr DWORD kPiece = 65536;

std::wstring wide(std::string_view s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string narrow(std::wstring_view w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The WinHTTP errors a fetch meets, in words (not every system carries
// WinHTTP's message table).
struct ErrorText {
    DWORD code;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {ERROR_WINHTTP_TIMEOUT, "the deadline passed"},
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, "the server name could not be resolved"},
    {ERROR_WINHTTP_CANNOT_CONNECT, "could not connect to the server"},
    {ERROR_WINHTTP_CONNECTION_ERROR, "the connection was reset or closed"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "the server's response could not be read"},
    {ERROR_WINHTTP_SECURE_FAILURE, "the server's certificate was not accepted"},
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, "the secure connection failed"},
    {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, "the server's certificate is for another name"},
    {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, "the server's certificate has expired or is not yet valid"},
    {ERROR_WINHTTP_SECURE_INVALID_CA, "the server's certificate is not from a trusted authority"},
    {ERROR_WINHTTP_SECURE_CERT_REVOKED, "the server's certificate was revoked"},
};

// The last WinHTTP or Windows error in words, after `what`.
Error lastError(std::string_view what) {
    const DWORD code = GetLastError();
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return {std::string(what) + ": " + e.text};
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string msg = n ? narrow(std::wstring_view(text, n)) : "error " + FormatInt(code);
    LocalFree(text);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' ' || msg.back() == '.'))
        msg.pop_back();
    return {std::string(what) + ": " + msg};
}

// An internet handle, closed when it goes out of scope.
struct Handle {
    HINTERNET h = nullptr;
    explicit Handle(HINTERNET x) : h(x) {}
    ~Handle() {
        if (h) WinHttpCloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Milliseconds left until the deadline: at least 1, 0 (no time-out) when
// there is no deadline; nullopt when it has passed.
std::optional<int> msLeft(Deadline by) {
    if (by == kNoDeadline) return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    return int(std::min<long long>(left, 24LL * 3600 * 1000));
}

// Gives the next blocking call on `req` the time that is left.
bool armTimeouts(HINTERNET req, Deadline by) {
    std::optional<int> ms = msLeft(by);
    if (!ms) {
        SetLastError(ERROR_WINHTTP_TIMEOUT);
        return false;
    }
    return WinHttpSetTimeouts(req, *ms, *ms, *ms, *ms) != FALSE;
}

std::wstring queryText(HINTERNET req, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(req, what, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(req, what, WINHTTP_HEADER_NAME_BY_INDEX, buf.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    buf.resize(size / sizeof(wchar_t));
    return buf;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The response's head: status, reason phrase and every header in order.
HttpResponse readHead(HINTERNET req) {
    HttpResponse r;
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    r.Status = int(status);
    r.StatusLine = HttpStatusLine(r.Status, narrow(queryText(req, WINHTTP_QUERY_STATUS_TEXT)));
    const std::string raw = narrow(queryText(req, WINHTTP_QUERY_RAW_HEADERS_CRLF));
    std::string_view rest = raw;
    bool first = true;  // the status line
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (first) {
            first = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        r.Headers.push_back({std::string(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1)))});
    }
    return r;
}

// `location` made absolute against `base`.
bool resolve(const std::string& base, const std::string& location, std::string& out) {
    const std::wstring b = wide(base), l = wide(location);
    std::wstring buf(b.size() + l.size() + 64, L'\0');
    DWORD len = DWORD(buf.size());
    if (UrlCombineW(b.c_str(), l.c_str(), buf.data(), &len, 0) != S_OK) return false;
    buf.resize(len);
    out = narrow(buf);
    return true;
}

HINTERNET openSession() {
    // Automatic proxy (the system's settings) since Windows 8.1; before it
    // the proxy configured for WinHTTP.
    HINTERNET s = WinHttpOpen(L"Pelmar", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    if (!s)
        s = WinHttpOpen(L"Pelmar", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    return s;
}

}  // namespace

Error HttpClient::Get(const HttpRequest& req, const HeadFn& head, const BodyFn& body) const {
    if (!ExtraCAFile.empty()) return {"extra trusted certificates are not supported by this transport"};
    Handle session(openSession());
    if (!session.h) return lastError("start WinHTTP");
    DWORD noRedirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &noRedirects, sizeof noRedirects);

    std::string headers;
    for (const HttpHeader& h : req.Headers) headers += h.Name + ": " + h.Value + "\r\n";
    const std::wstring wheaders = wide(headers);

    if (!IsHttpsURL(req.URL)) return {"not an https address " + Quote(req.URL)};
    std::string url = req.URL;
    for (int redirects = 0;; ++redirects) {
        const std::wstring wurl = wide(url);
        URL_COMPONENTS uc{};
        uc.dwStructSize = sizeof uc;
        uc.dwHostNameLength = DWORD(-1);
        uc.dwUrlPathLength = DWORD(-1);
        uc.dwExtraInfoLength = DWORD(-1);
        if (!WinHttpCrackUrl(wurl.c_str(), DWORD(wurl.size()), 0, &uc) || uc.dwHostNameLength == 0)
            return {"bad address " + Quote(url)};
        const std::wstring host(uc.lpszHostName, uc.dwHostNameLength);
        std::wstring path(uc.lpszUrlPath, uc.dwUrlPathLength);
        path.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);
        if (path.empty()) path = L"/";
        if (uc.nScheme != INTERNET_SCHEME_HTTPS) return {"not an https address " + Quote(url)};

        Handle conn(WinHttpConnect(session.h, host.c_str(), uc.nPort, 0));
        if (!conn.h) return lastError("connect");
        Handle r(WinHttpOpenRequest(conn.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
        if (!r.h) return lastError("request");
        if (!armTimeouts(r.h, req.By) ||
            !WinHttpSendRequest(r.h, wheaders.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : wheaders.c_str(),
                                DWORD(wheaders.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            return lastError("send");
        if (!armTimeouts(r.h, req.By) || !WinHttpReceiveResponse(r.h, nullptr)) return lastError("receive");

        HttpResponse resp = readHead(r.h);
        if (std::string_view location = resp.Header("Location"); isRedirect(resp.Status) && !location.empty()) {
            if (redirects == kMaxRedirects) return {"stopped after " + FormatInt(kMaxRedirects) + " redirects"};
            std::string next;
            if (!resolve(url, std::string(location), next)) return {"bad redirect location " + Quote(location)};
            if (!IsHttpsURL(next)) return {"refused a redirect to a non-https address " + Quote(next)};
            url = std::move(next);
            continue;
        }
        if (resp.Status == 0) return {"the server sent no response"};
        if (resp.Status == 407) return {"the proxy refused the connection: " + resp.StatusLine};
        if (!head(resp)) return {};

        // A body cut short without an error from the system still fails
        // when it ends before its announced length.
        std::optional<uint64_t> announced;
        if (std::string_view cl = resp.Header("Content-Length"); !cl.empty()) {
            uint64_t n = 0;
            auto [p, ec] = std::from_chars(cl.data(), cl.data() + cl.size(), n);
            if (ec == std::errc() && p == cl.data() + cl.size()) announced = n;
        }
        std::vector<char> buf(kPiece);
        uint64_t got = 0;
        for (;;) {
            DWORD n = 0;
            if (!armTimeouts(r.h, req.By) || !WinHttpReadData(r.h, buf.data(), kPiece, &n)) return lastError("read");
            if (n == 0) break;
            got += n;
            if (!body(std::string_view(buf.data(), n))) return {};
        }
        if (announced && got < *announced)
            return {"the body ended after " + FormatInt(int64_t(got)) + " of " + FormatInt(int64_t(*announced)) +
                    " bytes"};
        return {};
    }
}
