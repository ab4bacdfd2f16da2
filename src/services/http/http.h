// The HTTP client the services use: GET over HTTPS only, with certificate
// and host-name checks always on, redirects followed (to https addresses
// only), one deadline for the whole exchange, and the body handed over in
// pieces as it arrives. Behind a proxy only the server's own answers count:
// the proxy's reply to the tunnel request is never taken for the server's.
//
// HttpClient::Get is implemented once per target and chosen at link time:
// http_curl.cpp (libcurl) for the native build, WinHTTP in the Windows program.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

using Deadline = std::chrono::steady_clock::time_point;

// No deadline at all.
inline constexpr Deadline kNoDeadline = Deadline::max();

struct HttpHeader {
    std::string Name;
    std::string Value;
};

struct HttpRequest {
    std::string URL;
    std::vector<HttpHeader> Headers;
    // The whole exchange, body included, ends by then; what is still running
    // fails with the transport's time-out error.
    Deadline By = kNoDeadline;
};

// The head of the final response, after every redirect.
struct HttpResponse {
    int Status = 0;
    std::string StatusLine;  // the code and its reason phrase: "404 Not Found"
    std::vector<HttpHeader> Headers;

    // The first value of a header, its name matched without regard to case;
    // empty when absent.
    std::string_view Header(std::string_view name) const;
};

// True when the address's scheme is https (in any case).
bool IsHttpsURL(std::string_view url);

// "404 Not Found": the code and the reason phrase the server sent, or, when
// it sent none (as HTTP/2 never does), the standard one for the code.
std::string HttpStatusLine(int status, std::string_view reason);

struct HttpClient {
    // Called once with the final response's head, before any of the body.
    // Returning false ends the exchange there, without an error.
    using HeadFn = std::function<bool(const HttpResponse&)>;
    // Called with each piece of the body as it arrives (at most 64 KiB).
    // Returning false ends the exchange there, without an error.
    using BodyFn = std::function<bool(std::string_view chunk)>;

    // Tests only: a PEM file of certificates trusted besides the system's
    // store, for the test's own local server. Verification itself is never
    // turned off.
    std::string ExtraCAFile;

    // GETs req.URL, following up to 10 redirects. Only https addresses are
    // fetched: any other is refused ("not an https address %q") and so is a
    // redirect to one, before it is followed ("refused a redirect to a
    // non-https address %q"). The error is the transport's: when `head` was
    // not called, the server was not reached or did not answer (DNS,
    // connection, proxy, TLS, certificate, deadline, too many redirects);
    // when it was, reading the body failed (the connection broke, the body
    // ended short of its announced length, the deadline passed).
    Error Get(const HttpRequest& req, const HeadFn& head, const BodyFn& body) const;
};
