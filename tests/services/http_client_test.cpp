/*
 * Tests HttpClient::Get against a local HTTPS server, directly and through a small proxy defined
 * here. The helper get() collects what the client hands to its head and body callbacks, and the
 * tests compare that with the replies served and the requests the server recorded. For the proxy
 * tests a TestProxy listens on a free port and a ProxyEnv points libcurl at it; both have to live
 * until the request is over.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "https_server.h"

namespace {

// A forward proxy on 127.0.0.1 that takes one connection: it reads the
// tunnel request, answers `reply`, and when that opens the tunnel ("200")
// relays bytes to the port the request names until a side closes.
class TestProxy {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // thread starts last, when the socket already listens, so a client can connect as soon as the
    // constructor returns.
    explicit TestProxy(std::string reply) : reply_(std::move(reply)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 1);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestProxy() {
        // Wakes serve() if it still waits in accept because no client came; without it the join
        // could block forever. The socket is closed only after the join, so its number can't be
        // reused while the thread still needs it.
        shutdown(listen_, SHUT_RDWR);
        thread_.join();
        close(listen_);
    }
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request line the client sent, once it has.
    std::string RequestLine() const { return request_.substr(0, request_.find("\r\n")); }

private:
    void serve() {
        int c = accept(listen_, nullptr, nullptr);
        if (c < 0) return;
        char buf[16384];
        // The request may arrive in several reads; the empty line marks its end. A client that
        // hangs up early ends the loop as well.
        while (request_.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            request_.append(buf, size_t(n));
        }
        (void)!write(c, reply_.data(), reply_.size());
        const size_t colon = request_.find(':', request_.find(' '));
        if (reply_.starts_with("HTTP/1.1 200") && colon != std::string::npos) relay(c, std::atoi(&request_[colon + 1]));
        close(c);
    }
    void relay(int c, int port) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            pollfd fds[2] = {{c, POLLIN, 0}, {s, POLLIN, 0}};
            char buf[16384];
            // Ten seconds without traffic also end the tunnel, so a stuck client can't hold up the
            // destructor's join for longer.
            for (bool open = true; open && poll(fds, 2, 10000) > 0;) {
                for (int i = 0; i < 2 && open; ++i) {
                    // A hang-up is read as well, because the read returning 0 is what ends the
                    // relay.
                    if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                    ssize_t n = read(fds[i].fd, buf, sizeof buf);
                    // 1 - i is the opposite end. End of stream, a read error or a short write
                    // closes the tunnel in both directions.
                    open = n > 0 && write(fds[1 - i].fd, buf, size_t(n)) == n;
                }
            }
        }
        close(s);
    }

    std::string reply_;
    // Has no lock: serve() fills it before it sends the reply, so it may be read once the client
    // has its answer.
    std::string request_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The proxy settings libcurl takes from the environment, for one test.
class ProxyEnv {
public:
    explicit ProxyEnv(const std::string& url) {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv, as the pointer from getenv may not outlive a
            // change. nullopt records a variable that wasn't set, which differs from one set to
            // nothing.
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(name);
        }
        setenv("https_proxy", url.c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would go through a dead proxy
    // if this weren't undone.
    ~ProxyEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What one GET delivered to its caller.
struct Got {
    Error Err;
    // A count rather than a flag, so the head of a redirect or proxy handed over by mistake would
    // show up as 2.
    int Heads = 0;
    HttpResponse Head;
    std::string Body;
    int Chunks = 0;
};

// Both callbacks return true, so the transfer runs to its end or to the ten-second deadline. The
// chunk is only a view, and append copies its bytes.
Got get(const HttpClient& client, const std::string& url, std::vector<HttpHeader> headers = {}) {
    Got g;
    HttpRequest req{url, std::move(headers), std::chrono::steady_clock::now() + std::chrono::seconds(10)};
    g.Err = client.Get(
        req,
        [&](const HttpResponse& r) {
            ++g.Heads;
            g.Head = r;
            return true;
        },
        [&](std::string_view chunk) {
            ++g.Chunks;
            g.Body.append(chunk);
            return true;
        });
    return g;
}

class HttpClientTest : public testing::Test {
protected:
    TestHttpsServer server;
    HttpClient client = TestClient();
};

TEST_F(HttpClientTest, SendsTheHeadersAndHandsOverHeadAndBody) {
    std::string body(300000, '\0');
    // The pattern repeats every 251 bytes, a prime that fits no power-of-two buffer, so a lost or
    // swapped piece would change the body.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7 % 251);
    server.Serve("/file", TestReply::Ok(body, "application/x-thing"));
    Got g = get(client, server.URL("/file"), {{"User-Agent", "Pelmar/1.2.1"}, {"Cache-Control", "no-cache"}});
    ASSERT_FALSE(g.Err) << g.Err.msg;
    EXPECT_EQ(g.Heads, 1);
    EXPECT_EQ(g.Head.Status, 200);
    EXPECT_EQ(g.Head.StatusLine, "200 OK");
    // Header names are matched without regard to case.
    EXPECT_EQ(g.Head.Header("content-TYPE"), "application/x-thing");
    EXPECT_EQ(g.Body, body);
    EXPECT_GT(g.Chunks, 1);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Pelmar/1.2.1");
    EXPECT_EQ(server.Requests()[0].Header("Cache-Control"), "no-cache");
}

TEST_F(HttpClientTest, FollowsRedirectsAndHandsOverOnlyTheFinalResponse) {
    // The first redirect gives a full address, the second only a path, which has to be resolved
    // against the current server with its query kept.
    server.Serve("/a", TestReply::Redirect(server.URL("/b"), 301));
    server.Serve("/b", TestReply::Redirect("/c?x=1", 307));  // relative
    server.Serve("/c?x=1", TestReply::Ok("final", "text/plain"));
    Got g = get(client, server.URL("/a"));
    ASSERT_FALSE(g.Err) << g.Err.msg;
    EXPECT_EQ(g.Heads, 1);
    EXPECT_EQ(g.Head.Status, 200);
    EXPECT_EQ(g.Body, "final");
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[2].Path, "/c?x=1");
}

TEST_F(HttpClientTest, GivesUpOnEndlessRedirects) {
    server.Serve("/loop", TestReply::Redirect("/loop"));
    Got g = get(client, server.URL("/loop"));
    EXPECT_EQ(g.Err.msg, "stopped after 10 redirects");
    EXPECT_EQ(g.Heads, 0);
    // The first request and ten followed redirects; the redirect in the eleventh answer is the one
    // given up on.
    EXPECT_EQ(server.Requests().size(), 11u);
}

TEST_F(HttpClientTest, FetchesAndFollowsHttpsOnly) {
    std::string plain = server.URL("/plain");
    plain.replace(0, 5, "http");
    Got g = get(client, plain);
    EXPECT_EQ(g.Err.msg, "not an https address \"" + plain + "\"");
    EXPECT_TRUE(server.Requests().empty());

    // The address sent by the server and the form the error names. Resolving puts the scheme in
    // lower case.
    const std::pair<std::string, std::string> redirects[] = {
        {plain, plain},
        {"HTTP://example.test/x", "http://example.test/x"},  // named as resolved
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"ftp://127.0.0.1/x", "ftp://127.0.0.1/x"},
    };
    for (const auto& [location, resolved] : redirects) {
        server.Serve("/away", TestReply::Redirect(location));
        g = get(client, server.URL("/away"));
        EXPECT_EQ(g.Err.msg, "refused a redirect to a non-https address \"" + resolved + "\"");
        // The redirect's own head must not reach the caller either.
        EXPECT_EQ(g.Heads, 0) << location;
    }
    for (const TestRequest& r : server.Requests()) EXPECT_EQ(r.Path, "/away") << "nothing fetched after a redirect";

    server.Serve("/upper", TestReply::Ok("fine", "text/plain"));
    std::string upper = server.URL("/upper");
    // A scheme is compared without regard to case, so "HTTPS" must work like "https".
    upper.replace(0, 5, "HTTPS");
    g = get(client, upper);
    EXPECT_FALSE(g.Err) << g.Err.msg;
    EXPECT_EQ(g.Body, "fine");
}

TEST_F(HttpClientTest, BehindAProxyOnlyTheServersHeadCounts) {
    // The tunnel opens: the caller gets the server's 404, not the proxy's 200.
    server.Serve("/missing", TestReply{404, "Not Found", {}, "gone"});
    {
        TestProxy proxy("HTTP/1.1 200 Connection established\r\nProxy-Agent: test\r\n\r\n");
        // Declared after the proxy, so the environment is restored before the proxy shuts down.
        ProxyEnv env(proxy.URL());
        Got g = get(client, server.URL("/missing"));
        // An error status such as 404 is a normal answer to Get; Err is only for requests that got
        // no usable one.
        ASSERT_FALSE(g.Err) << g.Err.msg;
        EXPECT_EQ(g.Heads, 1);
        EXPECT_EQ(g.Head.StatusLine, "404 Not Found");
        EXPECT_EQ(g.Head.Header("Proxy-Agent"), "");
        EXPECT_EQ(g.Body, "gone");
        EXPECT_TRUE(proxy.RequestLine().starts_with("CONNECT 127.0.0.1:")) << proxy.RequestLine();
    }
    // The proxy refuses: its page is no answer of the server's.
    {
        TestProxy proxy("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 5\r\n\r\nproxy");
        ProxyEnv env(proxy.URL());
        Got g = get(client, server.URL("/missing"));
        // A refused tunnel is an error, as the request never reached the server.
        EXPECT_TRUE(g.Err);
        EXPECT_EQ(g.Heads, 0);
        EXPECT_EQ(g.Body, "");
    }
}

TEST_F(HttpClientTest, FillsInTheReasonPhraseWhenTheServerSendsNone) {
    struct Case {
        int Status;
        std::string Reason, Want;
    };
    // The server's own phrase wins, as with 418. An empty one is filled in from the status, and
    // 599, which has no standard phrase, leaves the bare number.
    const Case cases[] = {
        {404, "", "404 Not Found"},
        {503, "", "503 Service Unavailable"},
        {418, "I'm a teapot", "418 I'm a teapot"},
        {599, "", "599"},
    };
    for (const Case& c : cases) {
        TestReply r = TestReply::Ok("x");
        r.Status = c.Status;
        r.Reason = c.Reason;
        server.Serve("/s", r);
        Got g = get(client, server.URL("/s"));
        ASSERT_FALSE(g.Err) << g.Err.msg;
        EXPECT_EQ(g.Head.StatusLine, c.Want);
    }
}

TEST_F(HttpClientTest, RefusesAServerWhoseCertificateIsNotTrusted) {
    server.Serve("/file", TestReply::Ok("secret"));
    Got g = get(HttpClient{}, server.URL("/file"));  // the system's store only
    EXPECT_NE(g.Err.msg.find("certificate"), std::string::npos) << g.Err.msg;
    EXPECT_EQ(g.Heads, 0);
    EXPECT_TRUE(server.Requests().empty()) << "no request may be sent over an unverified connection";
}

TEST_F(HttpClientTest, RefusesACertificateForAnotherName) {
    server.Serve("/file", TestReply::Ok("x"));
    std::string url = server.URL("/file");
    // "localhost" leads to the same server, whose certificate is trusted by this client, so only
    // the name check can refuse it.
    url.replace(url.find("127.0.0.1"), 9, "localhost");  // the certificate names only the address
    Got g = get(client, url);
    EXPECT_TRUE(g.Err);
    EXPECT_EQ(g.Heads, 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, CallerMayStopAtTheHeadOrMidBodyWithoutAnError) {
    server.Serve("/big", TestReply::Ok(std::string(1 << 20, 'x')));
    int bodies = 0;
    HttpRequest req{server.URL("/big"), {}, std::chrono::steady_clock::now() + std::chrono::seconds(10)};
    // The comma expression counts the call and then yields true. The head callback's false must
    // end the transfer before a single piece of the body is delivered.
    Error err = client.Get(req, [](const HttpResponse&) { return false; }, [&](std::string_view) { return ++bodies, true; });
    EXPECT_FALSE(err) << err.msg;
    EXPECT_EQ(bodies, 0);

    // Stops at the first piece. The same request object is used again, so its deadline still
    // counts from the first call.
    err = client.Get(req, [](const HttpResponse&) { return true; }, [&](std::string_view) { return ++bodies, false; });
    EXPECT_FALSE(err) << err.msg;
    EXPECT_EQ(bodies, 1);
}

}  // namespace
