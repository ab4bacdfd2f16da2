/*
 * Runs Download against a local HTTPS server and checks both the error text and what is left on
 * disk. A test builds a manifest for known bytes, serves those bytes or a damaged variant under
 * the manifest's address, and then looks at the target file and at its ".part" neighbour, where
 * the body is written first. The fixture owns the server, client, folder and progress list, and
 * gtest builds a new one for each test. Within one test the progress list keeps growing until it
 * is cleared.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "https_server.h"
#include "services/update/client.h"
#include "temp_dir.h"
#include "update_fixture.h"

namespace {

using std::chrono::steady_clock;

const SigningKey kKey = TestKey(1);

// A linear congruential generator on a 32-bit state that wraps by design. The top byte is taken
// because the low bits of such a generator repeat after a short cycle. Equal sizes give equal
// bytes, and a shorter result is a prefix of a longer one; the first byte is 0xD3.
std::string exeBytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (char& c : s) c = char((x = x * 1103515245 + 12345) >> 24);
    return s;
}

class DownloadTest : public testing::Test {
protected:
    // The signed manifest of `exe`, served (in whatever form) at /Pelmar.exe.
    Manifest manifestFor(const std::string& exe) { return SignedManifest(kKey, {}, exe, server.URL("/Pelmar.exe")); }

    // The limit becomes an absolute deadline at the moment of the call, so a server that hangs
    // fails the test after ten seconds instead of blocking the run.
    Error download(const Manifest& m, steady_clock::duration limit = std::chrono::seconds(10)) {
        return Download(
            client, m, target,
            [this](double f) {
                // Returning true lets the download go on; a false return cancels it, as
                // StopsWhenToldAndLeavesNoFile shows.
                progress.push_back(f);
                return true;
            },
            steady_clock::now() + limit);
    }

    bool targetExists() const { return std::filesystem::exists(target); }

    TestHttpsServer server;
    HttpClient client = TestClient();
    TempDir dir;
    std::string target = dir / "Pelmar.exe.download";
    std::vector<double> progress;
};

TEST_F(DownloadTest, WritesAByteIdenticalFileReportingProgressPerPiece) {
    const std::string exe = exeBytes(300000);
    const Manifest m = manifestFor(exe);
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    // An Error converts to true when something went wrong, so ASSERT_FALSE means success.
    ASSERT_FALSE(download(m));
    EXPECT_EQ(ReadAll(target), exe);
    ASSERT_GT(progress.size(), 1u);
    EXPECT_EQ(progress.back(), 1.0);
    // Starting from 0 with a strict comparison also rules out a report of 0 and a value reported
    // twice.
    double before = 0;
    for (double f : progress) {
        EXPECT_GT(f, before);
        // Multiplying by the size turns a fraction back into bytes, and the extra half byte
        // absorbs floating-point rounding. At 65536 bytes a piece, 300000 bytes need at least five
        // reports.
        EXPECT_LE((f - before) * double(exe.size()), 65536.5) << "pieces of at most 64 KiB";
        before = f;
    }
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Pelmar-updater");
}

TEST_F(DownloadTest, MatchesAnUpperCaseChecksumAndFollowsRedirects) {
    const std::string exe = exeBytes(1000);
    Manifest m = manifestFor(exe);
    // std::toupper is undefined for negative values, hence the cast through unsigned char. Digits
    // stay as they are.
    for (char& c : m.SHA256) c = char(std::toupper(static_cast<unsigned char>(c)));
    m.URL = server.URL("/download/latest");
    server.Serve("/download/latest", TestReply::Redirect("/Pelmar.exe"));
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    ASSERT_FALSE(download(m));
    EXPECT_EQ(ReadAll(target), exe);
}

struct BadDownloadCase {
    std::string Name;
    TestReply Reply;
    std::string Want;
};

TEST_F(DownloadTest, RefusesEveryBodyThatIsNotExactlyTheSignedOneAndLeavesNoFile) {
    const std::string exe = exeBytes(200000);
    const Manifest m = manifestFor(exe);
    std::string flipped = exe;
    // The length stays 200000, so the size checks pass and only the checksum can tell the
    // difference.
    flipped[123456] ^= 1;
    // One byte too many, and then a body that would never end: the download
    // must stop at that byte, not wait for the deadline.
    TestReply tooLong = TestReply::Ok(exe + "X");
    // Announces 1200000 bytes, sends 200001 and then stays open. Expecting the size error rather
    // than a timeout proves that the download counts what arrives.
    tooLong.ContentLength = exe.size() + 1000000;
    tooLong.HangAfterBody = true;
    // Sends 150000 of the 200000 announced bytes, which leaves the 50000 that the expected message
    // names.
    TestReply broken = TestReply::Ok(exe.substr(0, 150000));
    broken.ContentLength = exe.size();

    const BadDownloadCase cases[] = {
        {"one byte too many", TestReply::Ok(exe + "X"), "download is larger than the signed size"},
        {"too many, stopping at once", tooLong, "download is larger than the signed size"},
        {"one byte too few", TestReply::Ok(exe.substr(1)), "download is 199999 bytes, expected 200000"},
        {"empty", TestReply::Ok(""), "download is 0 bytes, expected 200000"},
        {"one bit flipped", TestReply::Ok(flipped), "download doesn't match the signed checksum"},
        {"status error", TestReply{404, "Not Found", {}, "gone"}, "download failed: 404 Not Found"},
        {"connection broken mid-body", broken, "download interrupted: transfer closed with 50000 bytes remaining to read"},
    };
    for (const BadDownloadCase& c : cases) {
        // An old file at the final name must be gone after a failure too, or a caller could take
        // it for the new download.
        WriteAll(target, "left over from an earlier attempt");
        server.Serve("/Pelmar.exe", c.Reply);
        // Without this the fractions of earlier cases would be checked again under the wrong case
        // name.
        progress.clear();
        EXPECT_EQ(download(m, std::chrono::seconds(5)).msg, c.Want) << c.Name;
        EXPECT_FALSE(targetExists()) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(target + ".part")) << c.Name;
        for (double f : progress) EXPECT_LE(f, 1.0) << c.Name;
    }
}

TEST_F(DownloadTest, AStalledDownloadNeverReachesTheFinalName) {
    const std::string exe = exeBytes(5000);
    TestReply endless = TestReply::Ok(exe.substr(0, 100));
    // Announces 5000 bytes but sends 100, so the transfer can end only at the deadline two seconds
    // away.
    endless.ContentLength = exe.size();
    endless.HangAfterBody = true;
    server.Serve("/Pelmar.exe", endless);
    bool seenDuring = false;
    Error err = Download(
        client, manifestFor(exe), target,
        [&](double) {
            // Sampled at each progress report; |= keeps an early sighting even if the file is gone
            // again later.
            seenDuring |= targetExists();
            return true;
        },
        steady_clock::now() + std::chrono::seconds(2));
    // Only the start is compared, because the rest of libcurl's message holds the elapsed time and
    // byte counts.
    EXPECT_TRUE(err.msg.starts_with("download interrupted: Operation timed out")) << err.msg;
    EXPECT_FALSE(seenDuring) << "a process killed now would leave a part of the file at the final name";
    EXPECT_FALSE(targetExists());
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
}

TEST_F(DownloadTest, StopsWhenToldAndLeavesNoFile) {
    const std::string exe = exeBytes(200000);
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    int calls = 0;
    // The first call yields 1 < 2 and goes on, the second 2 < 2 and stops. With pieces of at most
    // 64 KiB, 200000 bytes take four or more, so the stop falls in the middle of the body.
    Error err = Download(client, manifestFor(exe), target, [&](double) { return ++calls < 2; });
    EXPECT_EQ(err.msg, "download cancelled");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(targetExists());
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
}

TEST_F(DownloadTest, WritesNothingThroughALinkPlantedAtItsTemporaryName) {
    const std::string exe = exeBytes(1000);
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    WriteAll(dir / "victim", "precious");
    // Opening the temporary name in the plain way would follow the link and overwrite "victim".
    // Renaming would then move the link itself to the final name, which is why the target is also
    // checked for being a link.
    std::filesystem::create_symlink(dir / "victim", target + ".part");
    ASSERT_FALSE(download(manifestFor(exe)));
    EXPECT_EQ(ReadAll(dir / "victim"), "precious");
    EXPECT_EQ(ReadAll(target), exe);
    EXPECT_FALSE(std::filesystem::is_symlink(target));
}

TEST_F(DownloadTest, FetchesNothingOverPlainHttp) {
    const std::string exe = exeBytes(100);
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    Manifest m = manifestFor(exe);
    // Swaps the five letters of "https" for "http"; host, port and path stay the same, so only the
    // scheme can cause the refusal.
    m.URL.replace(0, 5, "http");
    EXPECT_EQ(download(m).msg, "download failed: not an https address \"" + m.URL + "\"");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(targetExists());
}

TEST_F(DownloadTest, ReportsAServerItCannotReachOrTrust) {
    const std::string exe = exeBytes(100);
    Manifest m = manifestFor(exe);
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    WriteAll(target, "stale");
    // A default HttpClient doesn't accept the test server's certificate, unlike the one from
    // TestClient(). The stale target must go even though no byte of a body arrived.
    Error err = Download(HttpClient{}, m, target, {});
    EXPECT_TRUE(err.msg.starts_with("download failed: SSL certificate problem: ")) << err.msg;
    EXPECT_FALSE(targetExists());

    m.URL = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/Pelmar.exe";
    err = download(m);
    EXPECT_TRUE(err.msg.starts_with("download failed: ")) << err.msg;
    // The reason depends on the system and on libcurl, so the test asks only that some text
    // follows the prefix.
    EXPECT_GT(err.msg.size(), std::string("download failed: ").size());
    EXPECT_FALSE(targetExists());
}

TEST_F(DownloadTest, ReportsATargetThatCannotBeCreated) {
    const std::string exe = exeBytes(100);
    server.Serve("/Pelmar.exe", TestReply::Ok(exe));
    // The parent folder doesn't exist, so creating the file fails. The error names the ".part"
    // file because that is the one opened first.
    target = dir / "no-such-folder/Pelmar.exe.download";
    Error err = download(manifestFor(exe));
    EXPECT_EQ(err.msg, "create " + target + ".part: No such file or directory");
    EXPECT_FALSE(targetExists());
}

}  // namespace
