// The update flow on the fake platform against a local HTTPS server: the
// check, the download, the swap on real files in a temporary folder, and
// the new build's first steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/menu.h"
#include "app/updater.h"
#include "app_fixture.h"
#include "render/settings/settings.h"
#include "services/config_file.h"
#include "services/https_server.h"
#include "services/update/client.h"
#include "services/update_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the update flow end to end against a fake platform and a local HTTPS server. A test calls
// startWith, which serves a signed offer with its build, writes a config that trusts the keys, and
// starts the program; it then bends a server reply or the fake before asking for a check or an
// install. Both run as background tasks that post notices back, so final results are read only
// after settle has pumped those notices. Outcomes are read from the updater's state under its
// mutex, the real files beside the executable, the saved config and the fake's call log.
const SigningKey kKey = TestKey(7);
const SigningKey kSpareKey = TestKey(8);  // trusted too, so that revoking kKey leaves a usable key
// Left out of the config that startWith writes, so it can play the key that a manifest adds.
const SigningKey kOtherKey = TestKey(9);
const std::string kOldBuild = "MZ old build 1.2.1";
// The builds differ in length as well as content, 18 bytes against 35, so a size check can tell
// them apart before any checksum does.
const std::string kNewBuild = "MZ new build 1.3.0, a little longer";

// A length above 1 means an item already follows the bracket, so a comma is due: a and b give
// ["a","b"], and no items give []. Nothing is escaped, so items must hold no quote or backslash.
std::string jsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& s : items) out += (out.size() > 1 ? ",\"" : "\"") + s + "\"";
    return out + "]";
}

class UpdaterTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        fs::create_directories(dir / "bin");
        WriteAll(exe, kOldBuild);
        // The updater learns its own location from the fake platform, so this path must name the
        // file just written.
        fk::sys().exe = exe;
    }

    // For the next case of a table: the program ended, a fresh machine with
    // the old build in place.
    void freshMachine() {
        // The program is destroyed before its surroundings are torn down and rebuilt. The server
        // and exe are not rebuilt: they last for the whole test, and replies from an earlier case
        // stay until they are served over.
        a.reset();
        TearDown();
        SetUp();
    }

    // Starts the program with the feed at the test server and the test key
    // trusted, and with an offer of `build` signed by `key` served.
    void startWith(const std::function<void(Manifest&)>& edit = {}, const std::string& build = kNewBuild,
                   const std::string& extraConfig = "") {
        // The offer carries the signed size and checksum of `build`. Serving another body at the
        // same address afterwards is therefore enough to make a bad download.
        offer = SignedManifest(kKey, edit, build, server.URL("/Pelmar-1.3.0.exe"));
        server.Serve("/latest.json", TestReply::Ok(EncodeManifest(offer), "application/json"));
        server.Serve("/Pelmar-1.3.0.exe", TestReply::Ok(build));
        // extraConfig is pasted in just before the closing brace, so it has to begin with a comma,
        // as in `, "update_installed": "1.2.1"`. The empty piece list starts the program without
        // widgets.
        writeConfig("{\"pieces\": [], \"update_feed\": \"" + server.URL("/latest.json") +
                    "\", \"update_keys\": " + jsonList({EncodePub(kKey.Pub()), EncodePub(kSpareKey.Pub())}) + extraConfig + "}");
        start();
        // The app object exists only after start, so the test client goes in here, before a test
        // asks for its first check.
        a->upd.http = TestClient();
        // With no pause between rename attempts, the swap failures run through their retries at
        // once.
        a->upd.renameDelay = std::chrono::milliseconds(0);
    }

    // Tasks may change the updater while the test thread looks, so a copy is taken under the lock.
    // The text is read under a separate lock, so the two surely belong together only once the flow
    // has settled.
    std::string state() {
        std::lock_guard lock(a->upd.mu);
        return a->upd.state;
    }
    std::string msg() {
        std::lock_guard lock(a->upd.mu);
        return a->upd.msg;
    }

    // Delivers the tasks' notices until the check or download has ended,
    // then the last of them.
    void settle() {
        // At most 10000 rounds of 2 ms, so a stuck task holds the test for some 20 seconds and
        // then shows up as a wrong state instead of a hang.
        for (int i = 0; i < 10000; ++i) {
            fk::pump();
            const std::string s = state();
            if (s != "checking" && s != "downloading") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Both tasks are ended before the last pump. Pumping first could leave behind a notice
        // that a task posted between its state change and its end.
        a->upd.check.stop();
        a->upd.install.stop();
        fk::pump();
    }

    void checkNow() {
        checkUpdates(*a);
        settle();
    }
    // A check that finds the offer, then the download and what the notice does.
    void checkAndInstall() {
        checkNow();
        // A failed ASSERT leaves only this helper, not the calling test, whose own expectations
        // still run. Without an offer the install is not attempted.
        ASSERT_EQ(state(), "available") << msg();
        installUpdate(*a);
        settle();
    }

    void waitForCleanup() {
        // Lets the cleanup finish by itself, for up to 5000 rounds of 1 ms, before stopping it; an
        // early stop could cut short the attempts a test wants to count.
        for (int i = 0; i < 5000 && a->upd.cleanup.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        a->upd.cleanup.stop();
    }

    // Reads the file back from disk instead of looking at a->cfg, so it shows what the next start
    // would find.
    Config saved() { return LoadConfigFile(cfgFile()).Cfg; }
    bool quitAsked() {
        // The whole entry is compared, so quitting with another exit code does not count.
        for (const std::string& c : fk::calls())
            if (c == "quit 0") return true;
        return false;
    }
    int posts() {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. The count covers the log since it was
        // last cleared.
        for (const std::string& c : fk::calls()) n += c.starts_with("postToMain");
        return n;
    }
    // The running build is intact and nothing of the update is left.
    void expectOldBuildOnly() {
        EXPECT_EQ(ReadAll(exe), kOldBuild);
        // These are the names the update uses next to the executable; a leftover under one of them
        // means a failure was not tidied up.
        EXPECT_FALSE(fs::exists(exe + ".download"));
        EXPECT_FALSE(fs::exists(exe + ".download.part"));
        EXPECT_FALSE(fs::exists(exe + ".old"));
    }

    TestHttpsServer server;
    // Built from dir when the fixture is constructed, which works because the base class and its
    // members are constructed first.
    std::string exe = dir / "bin/Pelmar.exe";
    Manifest offer;
};

TEST_F(UpdaterTest, ChecksDownloadsSwapsAndRestartsIntoTheNewBuild) {
    startWith();
    EXPECT_EQ(state(), "");
    checkUpdates(*a);
    // checkUpdates sets the state before it returns; the answer itself arrives through settle.
    EXPECT_EQ(state(), "checking");
    EXPECT_EQ(msg(), "Checking\u2026");
    settle();
    EXPECT_EQ(state(), "available");
    EXPECT_EQ(msg(), "Version 1.3.0 is available.");
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Pelmar/1.2.1");
    EXPECT_EQ(saved().UpdSeen, "1.3.0") << "the offered version is kept by the user-interface thread";

    UIState st;
    updateUI(*a, st);
    EXPECT_EQ(st.Version, "1.2.1");
    EXPECT_EQ(st.UpdState, "available");
    EXPECT_EQ(st.UpdNotes, "Faster graphs.");

    installUpdate(*a);
    EXPECT_EQ(state(), "downloading");
    EXPECT_EQ(msg(), "Downloading\u2026");
    settle();

    // The swap is two renames: the running build moves to .old, then .download takes its name.
    // That is why the old content is still there under .old and .download is gone.
    EXPECT_EQ(ReadAll(exe), kNewBuild);
    EXPECT_EQ(ReadAll(exe + ".old"), kOldBuild);
    EXPECT_FALSE(fs::exists(exe + ".download"));
    ASSERT_EQ(fk::sys().started.size(), 1u);
    EXPECT_EQ(fk::sys().started[0].first, exe);
    // The new build is told the id of the process it replaces, so that afterUpdate can wait for
    // that process to end.
    EXPECT_EQ(fk::sys().started[0].second, (std::vector<std::string>{"--after-update", "4242"}));
    EXPECT_TRUE(quitAsked());
    EXPECT_TRUE(a->widgets.empty());
    // Saved before the old program goes, because the new build reads it to show "Updated to" on
    // its settings page.
    EXPECT_EQ(saved().UpdJustInstalled, "1.3.0");
}

TEST_F(UpdaterTest, DownloadsBesideTheExecutablesRealPath) {
    const std::string real = dir / "bin/Pelmar.exe";
    exe = dir / "bin/Pelmar.exe";
    // The platform reports the program under a link, while the file lives in bin. The download,
    // the swap and the restart must all use the resolved path, or the link's folder would be
    // changed instead.
    fk::sys().exe = dir / "link/Pelmar.exe";
    fk::sys().links[dir / "link/Pelmar.exe"] = real;
    startWith();
    checkAndInstall();
    EXPECT_EQ(ReadAll(real), kNewBuild);
    ASSERT_EQ(fk::sys().started.size(), 1u);
    EXPECT_EQ(fk::sys().started[0].first, real);
}

TEST_F(UpdaterTest, AnExecutableThatCannotBeFoundEndsInError) {
    startWith();
    // Set after the start; the check still finds its offer, and the failure comes only when the
    // install resolves the path.
    fk::sys().realPathError = "The system cannot find the file specified.";
    checkAndInstall();
    EXPECT_EQ(state(), "error");
    EXPECT_EQ(msg(), "can't locate Pelmar.exe: The system cannot find the file specified.");
    expectOldBuildOnly();
}

TEST_F(UpdaterTest, NothingNewerIsCurrentAndTheVersionSeenIsKept) {
    // The offer equals the running version, which is not newer. It is still recorded as seen, both
    // in memory and on disk.
    startWith([](Manifest& m) { m.Version = "1.2.1"; });
    checkNow();
    EXPECT_EQ(state(), "current");
    EXPECT_EQ(msg(), "You're on the latest version.");
    EXPECT_EQ(a->cfg.UpdSeen, "1.2.1");
    EXPECT_EQ(saved().UpdSeen, "1.2.1");
    installUpdate(*a);
    EXPECT_EQ(state(), "current") << "nothing is offered, so nothing installs";
}

// Where the system's packages deliver new versions the program never
// checks: the menu has no such item, the command asks nothing of the
// network, and the settings page says why.
TEST_F(UpdaterTest, AProgramThatDoesNotUpdateItselfNeverChecks) {
    // Set before the start, with a perfectly good offer being served, so the empty request list
    // shows that nothing was asked, not that nothing was there.
    fk::sys().selfUpdates = false;
    startWith();
    checkNow();
    installUpdate(*a);
    EXPECT_EQ(state(), "");
    EXPECT_TRUE(server.Requests().empty());
    UIState st;
    updateUI(*a, st);
    // The updater's own state stays empty; "off" is put in by updateUI for the settings page.
    EXPECT_EQ(st.UpdState, "off");
    for (const plat::MenuItem& item : buildMenu(*a, nullptr).items) EXPECT_NE(item.text, "Check for updates\u2026");
}

TEST_F(UpdaterTest, ASecondCheckWhileOneRunsStartsNothing) {
    startWith();
    checkUpdates(*a);
    checkUpdates(*a);
    settle();
    EXPECT_EQ(state(), "available");
    // One request for two calls shows that the second was dropped, not queued behind the first.
    EXPECT_EQ(server.Requests().size(), 1u);
    // Once it has ended, a check runs again, and drops the offer first.
    checkUpdates(*a);
    installUpdate(*a);
    EXPECT_EQ(state(), "checking");
    settle();
    EXPECT_EQ(server.Requests().size(), 2u);
}

// A null reply keeps the good feed from startWith, for cases where the config alone causes the
// refusal. Only the start of the message is compared, because some texts end in a detail from the
// network or the parser.
struct BadFeedCase {
    std::string name;
    std::function<TestReply(TestHttpsServer&)> reply;
    std::string extraConfig;
    std::string wantPrefix;
};

TEST_F(UpdaterTest, BadFeedsEndInErrorWithTheirTextAndOfferNothing) {
    // In the revoked case kKey stands in both update_keys and update_revoked, and the revocation
    // wins over the trust. The spare key stays usable, so the message is about the signer and not
    // about a lack of keys.
    const std::vector<BadFeedCase> cases = {
        {"redirect to plain http", [](TestHttpsServer&) { return TestReply::Redirect("http://127.0.0.1:9/latest.json"); },
         "", "couldn't reach the update site: "},
        {"too large", [](TestHttpsServer&) { return TestReply::Ok(std::string(70000, ' ') + "{}", "application/json"); },
         "", "update feed unreadable: "},
        {"web page", [](TestHttpsServer&) { return TestReply::Ok("<html></html>", "text/html; charset=utf-8"); }, "",
         "update site returned a web page instead of the feed (blocked or challenged?)"},
        {"revoked key", nullptr, ", \"update_revoked\": " + jsonList({KeyID(kKey.Pub())}),
         "update is signed by a revoked key"},
        {"not found", [](TestHttpsServer&) { return TestReply{404, "Not Found"}; }, "", "update site answered 404 Not Found"},
    };
    for (const BadFeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshMachine();
        startWith({}, kNewBuild, c.extraConfig);
        // Must come after startWith, which serves the good feed at this same path.
        if (c.reply) server.Serve("/latest.json", c.reply(server));
        checkNow();
        EXPECT_EQ(state(), "error");
        EXPECT_TRUE(msg().starts_with(c.wantPrefix)) << msg();
        // With no offer held, the request changes nothing: the state stays at "error" and does not
        // turn to "downloading".
        installUpdate(*a);
        EXPECT_EQ(state(), "error");
        expectOldBuildOnly();
    }
}

TEST_F(UpdaterTest, BadDownloadsEndInErrorLeaveNoFileAndNoOffer) {
    struct Case {
        std::string name;
        std::function<TestReply()> reply;
        std::string want;
    };
    std::string flipped = kNewBuild;
    // Turns the w of "new" into a v. The length stays 35, so only the checksum can notice.
    flipped[5] ^= 1;
    // The first case announces 35 bytes but sends 10, so the transfer itself breaks off. The last
    // drops the first character and completes with 34 bytes, giving "download is 34 bytes,
    // expected 35".
    const std::vector<Case> cases = {
        {"cut short",
         [] {
             TestReply r = TestReply::Ok(kNewBuild.substr(0, 10));
             r.ContentLength = kNewBuild.size();
             return r;
         },
         "download interrupted: "},
        {"too long", [] { return TestReply::Ok(kNewBuild + "!"); }, "download is larger than the signed size"},
        {"wrong hash", [&] { return TestReply::Ok(flipped); }, "download doesn't match the signed checksum"},
        {"one byte short", [] { return TestReply::Ok(kNewBuild.substr(1)); },
         "download is " + std::to_string(kNewBuild.size() - 1) + " bytes, expected " +
             std::to_string(kNewBuild.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshMachine();
        startWith();
        // Only the build's reply is replaced; the feed stays valid, so the check passes and the
        // failure falls in the download.
        server.Serve("/Pelmar-1.3.0.exe", c.reply());
        checkAndInstall();
        EXPECT_EQ(state(), "error");
        EXPECT_TRUE(msg().starts_with(c.want)) << msg();
        expectOldBuildOnly();
        EXPECT_FALSE(quitAsked());
        EXPECT_TRUE(fk::sys().started.empty());
        installUpdate(*a);
        EXPECT_EQ(state(), "error") << "the offer went with the failed download";
    }
}

TEST_F(UpdaterTest, ProgressMessagesAdvanceInStepsOfFivePercent) {
    updater u;
    u.lastPct = -1;
    struct Step {
        double fraction;
        bool changed;
        std::string msg;
    };
    // Messages change when a new step of five is reached, but show the true percentage: 7% keeps
    // the text of 5%, 50 to 99 is a single change, and 100 is a new step although it is one above
    // 99. Below 5% no text is set.
    const std::vector<Step> steps = {
        {0.0, false, ""},  {0.049, false, ""}, {0.05, true, "Downloading\u2026 5%"}, {0.07, false, "Downloading\u2026 5%"},
        {0.10, true, "Downloading\u2026 10%"}, {0.5, true, "Downloading\u2026 50%"},  {0.99, true, "Downloading\u2026 99%"},
        {1.0, true, "Downloading\u2026 100%"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fraction);
        EXPECT_EQ(downloadProgress(u, s.fraction), s.changed);
        EXPECT_EQ(u.msg, s.msg);
        // The fraction is stored on each call, even when the text stays and the function returns
        // false.
        EXPECT_EQ(u.progress, s.fraction);
    }
}

TEST_F(UpdaterTest, ALargeDownloadPostsAtMostOnceAStep) {
    std::string big(3 << 20, '\0');
    // The product is formed first, then shifted and cut to one byte. The varied content makes a
    // lost or misplaced chunk visible in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7919 >> 5);
    startWith({}, big);
    checkNow();
    // Drops the posts of the start and the check, so that only those of the install are counted.
    fk::clearCalls();
    installUpdate(*a);
    settle();
    EXPECT_EQ(ReadAll(exe), big);
    // The install request, at most 20 steps, and "installing".
    EXPECT_LE(posts(), 22);
    // The request, at least one progress step and "installing" make 3, so a download that reports
    // no progress fails here.
    EXPECT_GE(posts(), 3);
}

struct SwapFailure {
    std::string name;
    std::function<void(const std::string& exe)> script;
    std::string want;
};

// Key changes come with the signed manifest and are kept even if the swap fails, whereas the
// installed version must not be recorded.
TEST_F(UpdaterTest, AFailedSwapKeepsTheRunningBuildAndTheManifestsKeyChanges) {
    const std::string added = EncodePub(kOtherKey.Pub());
    const std::string revoked = "0123456789ab";
    const std::vector<SwapFailure> cases = {
        {"folder not writable",
         [](const std::string& e) { fk::sys().renameRefusals[e] = {"Access is denied."}; },
         "can't replace Pelmar.exe (is the folder writable?): Access is denied."},
        {"new build cannot take the name",
         [](const std::string& e) { fk::sys().renameRefusals[e + ".download"] = {"The file is in use."}; },
         "couldn't move the new version into place: The file is in use."},
        {"new build will not start", [](const std::string&) { fk::sys().startError = "Bad EXE format."; },
         "the new version wouldn't start, kept this one: Bad EXE format."},
    };
    for (const SwapFailure& c : cases) {
        SCOPED_TRACE(c.name);
        freshMachine();
        startWith([&](Manifest& m) {
            m.AddKeys = {added};
            m.Revoke = {revoked};
        });
        c.script(exe);
        checkAndInstall();
        EXPECT_EQ(state(), "error");
        EXPECT_EQ(msg(), c.want);
        // Each case fails one stage later, so there is more to undo: nothing has moved in the
        // first, the old build is already at .old in the second, and in the third the new build
        // holds the name and has to give it back.
        expectOldBuildOnly();
        EXPECT_FALSE(quitAsked());
        const Config cfg = saved();
        EXPECT_EQ(cfg.UpdJustInstalled, "");
        // Added keys go after those already configured, in this order.
        EXPECT_EQ(cfg.UpdKeys, (std::vector<std::string>{EncodePub(kKey.Pub()), EncodePub(kSpareKey.Pub()), added}));
        EXPECT_EQ(cfg.UpdRevoked, (std::vector<std::string>{revoked}));
    }
}

TEST_F(UpdaterTest, TheSwapTriesEachRenameEightTimes) {
    fk::sys().renameRefusals[exe] = {"Access is denied."};
    // A true result carries an error and a false one means success. No program is started here;
    // the function works from the path alone.
    EXPECT_TRUE(swapAndRestart(exe, std::chrono::milliseconds(0)));
    int attempts = 0;
    // The space after the path keeps renames of exe.download and exe.old out of the count.
    for (const std::string& c : fk::calls()) attempts += c.starts_with("renameFile " + exe + " ");
    EXPECT_EQ(attempts, 8);

    // A file held for a moment is moved on a later attempt.
    fk::clearCalls();
    WriteAll(exe + ".download", kNewBuild);
    // Refused 7 times, so the eighth and last attempt is the one that succeeds.
    fk::sys().renameRefusals[exe] = {"Access is denied.", 7};
    EXPECT_FALSE(swapAndRestart(exe, std::chrono::milliseconds(0)));
    EXPECT_EQ(ReadAll(exe), kNewBuild);
    EXPECT_EQ(ReadAll(exe + ".old"), kOldBuild);
}

TEST_F(UpdaterTest, AfterUpdateWaitsOnlyForANumericProcessId) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> waits;
    };
    // Letters after digits, a minus sign, a missing value and a number beyond 32 bits are all
    // ignored without a wait. In the last case the unrelated first argument is skipped and each
    // flag gives its own wait, in order.
    const std::vector<Case> cases = {
        {{"--after-update", "31337"}, {"waitProcessEnd 31337 15000"}},
        {{"--after-update", "12ab"}, {}},
        {{"--after-update", "-4"}, {}},
        {{"--after-update"}, {}},
        {{"--after-update", "99999999999"}, {}},
        {{"x", "--after-update", "7", "--after-update", "8"}, {"waitProcessEnd 7 15000", "waitProcessEnd 8 15000"}},
    };
    for (const Case& c : cases) {
        fk::clearCalls();
        afterUpdate(c.args);
        std::vector<std::string> waits;
        for (const std::string& call : fk::calls())
            if (call.starts_with("waitProcessEnd")) waits.push_back(call);
        EXPECT_EQ(waits, c.waits) << testing::PrintToString(c.args);
    }
}

TEST_F(UpdaterTest, AStartAfterAnUpdateWithADeadProcessRunsAtOnceAndDeletesTheOldBuild) {
    WriteAll(exe + ".old", kOldBuild);
    writeConfig("{\"pieces\": [], \"update_installed\": \"1.2.1\"}");
    a = newApp({"--after-update", "31337"});  // 31337 is not alive on the fake
    ASSERT_TRUE(a);
    openApp(*a);
    // Ends the cleanup task before the disk is looked at, so the check does not race with the
    // deletion.
    a->upd.cleanup.stop();
    EXPECT_FALSE(fs::exists(exe + ".old"));

    UIState st;
    updateUI(*a, st);
    EXPECT_EQ(st.UpdMsg, "Updated to 1.2.1.");
    EXPECT_EQ(st.UpdState, "");
}

TEST_F(UpdaterTest, TheOldBuildIsDeletedOnALaterAttemptOrGivenUpAfterTwenty) {
    writeConfig("{\"pieces\": []}");
    load();
    // The start may have a cleanup of its own under way; it has to end before the delay is changed
    // and a new .old file is planted.
    a->upd.cleanup.stop();
    a->upd.cleanupDelay = std::chrono::milliseconds(0);
    WriteAll(exe + ".old", kOldBuild);
    fk::sys().removeErrors[exe + ".old"] = "Access is denied.";
    fk::clearCalls();
    finishUpdate(*a);
    waitForCleanup();
    int attempts = 0;
    for (const std::string& c : fk::calls()) attempts += c == "removeFile " + exe + ".old";
    // After twenty refusals the task gives up and leaves the file, which a later finishUpdate can
    // still delete, as the second half shows.
    EXPECT_EQ(attempts, 20);
    EXPECT_TRUE(fs::exists(exe + ".old"));

    fk::sys().removeErrors.clear();
    finishUpdate(*a);
    waitForCleanup();
    EXPECT_FALSE(fs::exists(exe + ".old"));
}

TEST_F(UpdaterTest, TheSettingsStateShowsUpdatedOnlyUntilACheckRuns) {
    startWith({}, kNewBuild, ", \"update_installed\": \"1.2.1\"");
    UIState st;
    updateUI(*a, st);
    EXPECT_EQ(st.UpdMsg, "Updated to 1.2.1.");
    EXPECT_EQ(st.UpdNotes, "");
    server.Serve("/latest.json", TestReply{404, "Not Found"});
    checkNow();
    // The same UIState is filled again, so the "Updated to" text must be overwritten by the result
    // of the check.
    updateUI(*a, st);
    EXPECT_EQ(st.UpdState, "error");
    EXPECT_EQ(st.UpdMsg, "update site answered 404 Not Found");
}

TEST(VersionMarker, GivesTheVersionBetweenPrefixAndSuffix) {
    EXPECT_EQ(versionFromMarker("PELMARVER:1.2.1:END"), "1.2.1");
    // An empty version between the markers reads as "dev", and text without the prefix comes back
    // unchanged.
    EXPECT_EQ(versionFromMarker("PELMARVER::END"), "dev");
    EXPECT_EQ(versionFromMarker("PELMARVER:1.3.0-beta:END"), "1.3.0-beta");
    EXPECT_EQ(versionFromMarker("2.0"), "2.0");
    // Other tests rely on this number: it makes 1.3.0 newer and an offer of 1.2.1 current.
    EXPECT_EQ(appVersion(), "1.2.1");
}

}  // namespace
