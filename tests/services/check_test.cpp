/*
 * Runs the update check against a local HTTPS server. A test puts a reply at a path, calls Check
 * with the running version, the version seen before, the trusted key and a deadline, and reads
 * back an error, an offer if the feed is newer, and the version to remember as seen. The expected
 * errors also fix the order of the steps: transfer, status, content type, JSON, completeness,
 * signature, and then the comparison with the running version. Swapping steps changes which error
 * a bad feed reports.
 */
#include <gtest/gtest.h>

#include "https_server.h"
#include "services/update/client.h"
#include "update_fixture.h"

namespace {

using std::chrono::steady_clock;

// The one key that the checks accept. Manifests signed with TestKey(9) play the forged feed.
const SigningKey kKey = TestKey(1);

TestReply feed(const Manifest& m, std::string contentType = "application/json") {
    return TestReply::Ok(EncodeManifest(m), std::move(contentType));
}

// gtest builds a new fixture for each test, so served paths and logged requests do not carry over.
class CheckTest : public testing::Test {
protected:
    // The default running version 1.2.1 is older than the 1.3.0 that SignedManifest offers, so an
    // unchanged feed leads to an offer. The limit becomes a point on the steady clock at the
    // moment of the call.
    CheckResult check(const std::string& path, std::string_view current = "1.2.1",
                      steady_clock::duration limit = std::chrono::seconds(10), std::string_view seen = "") {
        return Check(client, server.URL(path), current, seen, TrustOf(kKey), steady_clock::now() + limit);
    }

    TestHttpsServer server;
    // TestClient accepts the test server's certificate. A plain HttpClient refuses it, which
    // ReportsAnUnreachableSite relies on.
    HttpClient client = TestClient();
};

TEST_F(CheckTest, ReturnsANewerVerifiedBuildAndSaysWhoIsAsking) {
    const Manifest m = SignedManifest(kKey);
    server.Serve("/pelmar/latest.json", feed(m));
    CheckResult r = check("/pelmar/latest.json");
    ASSERT_FALSE(r.Err) << r.Err.msg;
    ASSERT_TRUE(r.Offer);
    EXPECT_EQ(r.Offer->payload(), m.payload());
    EXPECT_EQ(r.Offer->Sig, m.Sig);
    // Asserted before Requests()[0] is read, and it shows that a check costs a single request.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Pelmar/1.2.1");
    EXPECT_EQ(server.Requests()[0].Header("Cache-Control"), "no-cache");
}

// An empty WantErr together with WantOffer false means that the check worked and found nothing
// newer.
struct CheckCase {
    std::string Name;
    TestReply Reply;
    std::string Current;
    std::string WantErr;
    bool WantOffer;
};

TEST_F(CheckTest, AnswersEachKindOfFeed) {
    const Manifest m = SignedManifest(kKey);
    // The reply has no reason phrase, yet the message wanted below says Service Unavailable, so
    // that text has to be derived from the code 503.
    TestReply withoutReason = TestReply::Ok("busy", "text/plain");
    withoutReason.Status = 503;
    withoutReason.Reason = "";
    // Wrong in both status and content type; the status must be the one reported.
    TestReply htmlNotFound = TestReply::Ok("<html>gone</html>", "text/html");
    htmlNotFound.Status = 404;
    htmlNotFound.Reason = "Not Found";
    // Promises 10 bytes more than the body has, which is the 10 in the expected transfer error.
    TestReply cutShort = feed(m);
    cutShort.ContentLength = cutShort.Body.size() + 10;
    // The limit is 64 KiB = 65536 bytes. 70000 bytes of notes pass it, and the cut leaves JSON
    // without its end; 64000 leave 1536 bytes for the other fields and fit.
    const Manifest bigNotes = SignedManifest(kKey, [](Manifest& x) { x.Notes = std::string(70000, 'n'); });
    const Manifest fullNotes = SignedManifest(kKey, [](Manifest& x) { x.Notes = std::string(64000, 'n'); });

    // Versions compare as numbers, part by part: 1.10.0 is newer than 1.3.0 although it sorts
    // first as text, and v1.3 equals 1.3.0. With 9.9.9 running there is nothing newer, yet the
    // signature error is still wanted, because the key is checked first.
    const CheckCase cases[] = {
        {"newer", feed(m), "1.2.1", "", true},
        {"a dev build takes any valid offer", feed(m), "dev", "", true},
        {"same version", feed(m), "1.3.0", "", false},
        {"same version written differently", feed(m), "v1.3", "", false},
        {"older offer", feed(m), "1.10.0", "", false},
        {"status error", TestReply{404, "Not Found", {}, "no"}, "1.2.1", "update site answered 404 Not Found", false},
        {"status without reason", withoutReason, "1.2.1", "update site answered 503 Service Unavailable", false},
        {"status before content type", htmlNotFound, "1.2.1", "update site answered 404 Not Found", false},
        {"web page with status 200", TestReply::Ok("<!DOCTYPE html><p>Sign in to the Wi-Fi</p>", "text/html; charset=utf-8"),
         "1.2.1", "update site returned a web page instead of the feed (blocked or challenged?)", false},
        {"not JSON", TestReply::Ok("{\"app\": ", "application/json"), "1.2.1", "update feed unreadable: not valid JSON",
         false},
        {"feed beyond 64 KiB is cut", feed(bigNotes), "1.2.1", "update feed unreadable: not valid JSON", false},
        {"feed just under 64 KiB", feed(fullNotes), "1.2.1", "", true},
        {"fields missing", TestReply::Ok(R"({"app": "pelmar", "version": "1.3.0"})", "application/json"), "1.2.1",
         "update manifest is incomplete", false},
        {"a giant version text", feed(SignedManifest(kKey, [](Manifest& x) { x.Version = std::string(60000, '7'); })),
         "1.2.1", "update has an invalid version number", false},
        {"a field of the wrong type", TestReply::Ok(R"({"app": "pelmar", "size": [1]})", "application/json"), "1.2.1",
         "update feed unreadable: \"size\" is not a 64-bit whole number", false},
        {"signed by another key", feed(SignedManifest(TestKey(9))), "1.2.1", "update is not signed by a trusted key",
         false},
        {"not newer and not verified", feed(SignedManifest(TestKey(9))), "9.9.9", "update is not signed by a trusted key",
         false},
        {"body cut short: the read error as it is", cutShort, "1.2.1", "transfer closed with 10 bytes remaining to read",
         false},
    };
    for (const CheckCase& c : cases) {
        // Each case serves the same path again, replacing the reply of the case before.
        server.Serve("/latest.json", c.Reply);
        CheckResult r = check("/latest.json", c.Current);
        EXPECT_EQ(r.Err.msg, c.WantErr) << c.Name;
        EXPECT_EQ(r.Offer.has_value(), c.WantOffer) << c.Name;
    }
}

TEST_F(CheckTest, FollowsARedirectToTheFeed) {
    // The target names no host, so it is resolved against the address just asked.
    server.Serve("/latest.json", TestReply::Redirect("/mirror/latest.json"));
    server.Serve("/mirror/latest.json", feed(SignedManifest(kKey)));
    CheckResult r = check("/latest.json");
    ASSERT_FALSE(r.Err) << r.Err.msg;
    EXPECT_TRUE(r.Offer);
}

TEST_F(CheckTest, ReportsAnUnreachableSite) {
    const std::string prefix = "couldn't reach the update site: ";
    CheckResult r = Check(client, "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/latest.json", "1.2.1", "",
                          TrustOf(kKey), steady_clock::now() + std::chrono::seconds(10));
    EXPECT_TRUE(r.Err.msg.starts_with(prefix)) << r.Err.msg;
    // Something must follow the prefix, so that the user learns the cause.
    EXPECT_GT(r.Err.msg.size(), prefix.size());

    server.Serve("/latest.json", feed(SignedManifest(kKey)));
    // The default client does not know the test certificate, so the connection fails before the
    // feed can be read.
    r = Check(HttpClient{}, server.URL("/latest.json"), "1.2.1", "", TrustOf(kKey));
    EXPECT_TRUE(r.Err.msg.starts_with(prefix + "SSL certificate problem: ")) << r.Err.msg;
    EXPECT_FALSE(r.Offer);
}

TEST_F(CheckTest, FetchesNoFeedOverPlainHttp) {
    server.Serve("/latest.json", feed(SignedManifest(kKey)));
    std::string plain = server.URL("/latest.json");
    // Replaces the five letters of https and keeps host and port, so only the scheme differs from
    // a working address. The empty request log below shows that it is refused before any request
    // is made.
    plain.replace(0, 5, "http");
    CheckResult r = Check(client, plain, "1.2.1", "", TrustOf(kKey));
    EXPECT_EQ(r.Err.msg, "couldn't reach the update site: not an https address \"" + plain + "\"");
    EXPECT_FALSE(r.Offer);
    EXPECT_TRUE(server.Requests().empty());
}

// An old feed, validly signed, replayed after a newer one was seen.
TEST_F(CheckTest, RefusesAFeedOlderThanOneSeenBefore) {
    server.Serve("/latest.json", feed(SignedManifest(kKey)));  // offers 1.3.0
    // WantSeen is the version to remember for the next check. It is set even without an offer, as
    // when 1.3.0 is already running, and stays empty when the check fails.
    struct Case {
        std::string Seen, Current, WantErr, WantSeen;
        bool WantOffer;
    };
    // Only a strictly older feed is refused: 1.3.0 after 1.3.0 passes, 1.3.0 after 1.4.0 does not,
    // whichever version is running.
    const Case cases[] = {
        {"", "1.2.1", "", "1.3.0", true},
        {"1.2.9", "1.2.1", "", "1.3.0", true},
        {"1.3.0", "1.2.1", "", "1.3.0", true},
        {"1.3.0", "1.3.0", "", "1.3.0", false},
        {"1.4.0", "1.2.1", "update feed offers 1.3.0, older than the 1.4.0 it offered before", "", false},
        {"1.4.0", "1.4.0", "update feed offers 1.3.0, older than the 1.4.0 it offered before", "", false},
    };
    for (const Case& c : cases) {
        CheckResult r = check("/latest.json", c.Current, std::chrono::seconds(10), c.Seen);
        EXPECT_EQ(r.Err.msg, c.WantErr) << c.Seen << " " << c.Current;
        EXPECT_EQ(r.Offer.has_value(), c.WantOffer) << c.Seen << " " << c.Current;
        EXPECT_EQ(r.Seen, c.WantSeen) << c.Seen << " " << c.Current;
    }
    // Only a verified feed moves what was seen: a forged higher version
    // must not lock out the real releases.
    server.Serve("/latest.json", feed(SignedManifest(TestKey(9), [](Manifest& m) { m.Version = "99.0.0"; })));
    EXPECT_EQ(check("/latest.json").Seen, "");
}

TEST_F(CheckTest, TheDeadlineEndsAServerThatStalls) {
    TestReply silent = feed(SignedManifest(kKey));
    // No response head arrives, so the failure counts as not reaching the site and carries the
    // prefix.
    silent.HangBeforeHead = true;
    server.Serve("/silent.json", silent);
    CheckResult r = check("/silent.json", "1.2.1", std::chrono::seconds(2));
    EXPECT_TRUE(r.Err.msg.starts_with("couldn't reach the update site: ")) << r.Err.msg;
    EXPECT_NE(r.Err.msg.find("time"), std::string::npos) << r.Err.msg;

    // Here the head arrives, and 17 of the 1000 promised bytes follow before the stall. The error
    // then comes from reading the body and has no prefix.
    TestReply endless = TestReply::Ok("{\"app\": \"pelmar\",", "application/json");
    endless.ContentLength = 1000;
    endless.HangAfterBody = true;
    server.Serve("/endless.json", endless);
    r = check("/endless.json", "1.2.1", std::chrono::seconds(2));
    EXPECT_TRUE(r.Err.msg.starts_with("Operation timed out")) << r.Err.msg;
    EXPECT_FALSE(r.Offer);
}

}  // namespace
