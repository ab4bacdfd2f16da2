#include <gtest/gtest.h>

#include "https_server.h"

namespace {

// What one GET delivered to its caller.
struct Got {
    Error Err;
    int Heads = 0;
    HttpResponse Head;
    std::string Body;
    int Chunks = 0;
};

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
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7 % 251);
    server.Serve("/file", TestReply::Ok(body, "application/x-thing"));
    Got g = get(client, server.URL("/file"), {{"User-Agent", "Pelmar/1.2.1"}, {"Cache-Control", "no-cache"}});
    ASSERT_FALSE(g.Err) << g.Err.msg;
    EXPECT_EQ(g.Heads, 1);
    EXPECT_EQ(g.Head.Status, 200);
    EXPECT_EQ(g.Head.StatusLine, "200 OK");
    EXPECT_EQ(g.Head.Header("content-TYPE"), "application/x-thing");
    EXPECT_EQ(g.Body, body);
    EXPECT_GT(g.Chunks, 1);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Pelmar/1.2.1");
    EXPECT_EQ(server.Requests()[0].Header("Cache-Control"), "no-cache");
}

TEST_F(HttpClientTest, FollowsRedirectsAndHandsOverOnlyTheFinalResponse) {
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
    EXPECT_EQ(server.Requests().size(), 11u);
}

TEST_F(HttpClientTest, FollowsNoRedirectToOtherSchemes) {
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        server.Serve("/away", TestReply::Redirect(target));
        Got g = get(client, server.URL("/away"));
        EXPECT_TRUE(g.Err) << target;
        EXPECT_EQ(g.Heads, 0) << target;
    }
}

TEST_F(HttpClientTest, FillsInTheReasonPhraseWhenTheServerSendsNone) {
    struct Case {
        int Status;
        std::string Reason, Want;
    };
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
    Error err = client.Get(req, [](const HttpResponse&) { return false; }, [&](std::string_view) { return ++bodies, true; });
    EXPECT_FALSE(err) << err.msg;
    EXPECT_EQ(bodies, 0);

    err = client.Get(req, [](const HttpResponse&) { return true; }, [&](std::string_view) { return ++bodies, false; });
    EXPECT_FALSE(err) << err.msg;
    EXPECT_EQ(bodies, 1);
}

}  // namespace
