// pelmar-cli keygen, sign and verify, run as a publisher runs them, and their
// output taken by the update library over HTTPS.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "https_server.h"
#include "services/update/client.h"
#include "temp_dir.h"
#include "update_fixture.h"

namespace {

// Code stays -1 unless the command ended with an exit code of its own.
struct CliRun {
    int Code = -1;
    std::string Out, Err;
};

// Runs the real command-line tool in a folder of its own per test. keygen() leaves NAME.key and
// NAME.keys there, and sign() finds the private key again by that name, so keygen() has to come
// first.
class UpdateCliTest : public testing::Test {
protected:
    CliRun cli(const std::vector<std::string>& args) {
        std::string cmd = "'" PELMAR_CLI "'";
        for (const std::string& a : args) {
            cmd += " '";
            // Inside single quotes the shell takes everything literally but the quote itself,
            // which has to close the string, stand escaped and open it again: it's becomes
            // 'it'\''s'. Empty arguments and line feeds thus reach the tool unchanged, which the
            // refusal tests rely on.
            for (char c : a) cmd += c == '\'' ? std::string("'\\''") : std::string(1, c);
            cmd += "'";
        }
        // `/` binds tighter than `+`, so the paths are built first. Both files are overwritten by
        // each run and must be read before the next one.
        cmd += " >'" + dir / "out" + "' 2>'" + dir / "err" + "'";
        int status = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code, so it has to be unpacked first.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir / "out"), ReadAll(dir / "err")};
    }

    // keygen into dir/NAME.key; the key-list line goes to dir/NAME.keys.
    std::string keygen(const std::string& name) {
        CliRun r = cli({"keygen", name, dir / (name + ".key")});
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns one.
        EXPECT_EQ(r.Code, 0) << r.Err;
        // The tool prints the key line and then the key id; only the first belongs in a key list.
        // Without a line feed, npos + 1 wraps to 0 and the line comes out empty.
        std::string line = r.Out.substr(0, r.Out.find('\n') + 1);
        WriteAll(dir / (name + ".keys"), "# test keys\n" + line);
        return line;
    }

    CliRun sign(const std::string& keyName, const std::string& exe, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"sign", "--key", dir / (keyName + ".key"), "--exe", exe, "--version", "1.3.0",
                                         "--url", "https://example.test/Pelmar.exe", "--out", dir / "latest.json"};
        // Appended last, so an option in `more` can repeat one given above. The refusal cases
        // depend on the later --version or --url being the one that counts.
        args.insert(args.end(), more.begin(), more.end());
        return cli(args);
    }

    TempDir dir;
};

TEST_F(UpdateCliTest, KeygenWritesAPrivateKeyFileAndPrintsTheKeyLineAndId) {
    CliRun r = cli({"keygen", "release-2025", dir / "release.key"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    std::vector<Key> keys;
    // Error results are true when something failed, so ASSERT_FALSE here and below means success.
    ASSERT_FALSE(ParseKeys(r.Out.substr(0, r.Out.find('\n')), keys)) << r.Out;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Role, "release-2025");
    // Builds the whole output again from the parsed key, so anything printed beyond these two
    // lines fails the test as well.
    EXPECT_EQ(r.Out, "release-2025 " + EncodePub(keys[0].Pub) + "\n" + KeyID(keys[0].Pub) + "\n");

    struct stat st {};
    ASSERT_EQ(stat((dir / "release.key").c_str(), &st), 0);
    // The mask strips the file type bits. What is left must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SigningKey key;
    ASSERT_FALSE(DecodeSigningKey(ReadAll(dir / "release.key"), key));
    EXPECT_EQ(key.Pub(), keys[0].Pub) << "the file holds the private half of the printed key";
}

// The two refusals differ in their exit code: 1 when the work itself fails, here because the file
// exists, and 2 when the arguments are wrong. Neither may touch the disk.
TEST_F(UpdateCliTest, KeygenNeverReplacesAKeyFileAndWantsAOneWordRole) {
    keygen("release");
    const std::string before = ReadAll(dir / "release.key");
    CliRun r = cli({"keygen", "release", dir / "release.key"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "create " + dir / "release.key" + ": File exists\n");
    EXPECT_EQ(ReadAll(dir / "release.key"), before);

    // A key line is a role, a space and a key, so a role with a space or no characters could not
    // be read back from it.
    for (const char* role : {"two words", "", "a#b"}) {
        EXPECT_EQ(cli({"keygen", role, dir / "other.key"}).Code, 2) << role;
        EXPECT_FALSE(std::filesystem::exists(dir / "other.key"));
    }
}

TEST_F(UpdateCliTest, VerifyAcceptsASignedManifestAndNothingEditedAfterwards) {
    const std::string keyLine = keygen("release");
    const std::string other = keygen("backup");
    // A 32-byte public key is 44 characters in Base64. It follows the first space, which for
    // "release " puts it at index 8, as used further down.
    const std::string otherPub = other.substr(other.find(' ') + 1, 44);
    WriteAll(dir / "Pelmar.exe", kTestExe);
    // Sets the optional fields too, so that each of the edits below has a signed value to change.
    CliRun s = sign("release", dir / "Pelmar.exe",
                 {"--notes", "Faster graphs.\nSecond line.", "--published", "2025-06-01", "--add-key", otherPub,
                  "--revoke", "0123456789ab"});
    ASSERT_EQ(s.Code, 0) << s.Err;
    Manifest signedOne;
    ASSERT_FALSE(ParseManifest(ReadAll(dir / "latest.json"), signedOne));
    // Hash and size are not passed on the command line: the tool has to take them from the
    // executable.
    EXPECT_EQ(signedOne.SHA256, HexLower(Sha256Of(kTestExe)));
    EXPECT_EQ(signedOne.Size, int64_t(kTestExe.size()));
    EXPECT_EQ(signedOne.Notes, "Faster graphs.\nSecond line.");
    EXPECT_EQ(signedOne.AddKeys, std::vector<std::string>{otherPub});

    const std::string keys = dir / "release.keys", feed = dir / "latest.json";
    struct Case {
        std::vector<std::string> Args;
        int Code;
        std::string Out, Err;
    };
    // Exit code 0 means accepted, 3 signed but no newer than --current, 1 refused and 2 wrong
    // arguments. Revoking the signer is reported as such only while another key is trusted; when
    // it was the only key, no trusted key is left and the answer is "not signed by a trusted key".
    const Case verdicts[] = {
        {{"verify", feed, "--keys", keys}, 0, "ok 1.3.0\n", ""},
        {{"verify", feed, "--key", keyLine.substr(8, 44)}, 0, "ok 1.3.0\n", ""},
        {{"verify", feed, "--keys", keys, "--current", "1.2.1"}, 0, "ok 1.3.0\n", ""},
        {{"verify", feed, "--keys", keys, "--current", "1.3.0"}, 3, "up to date\n", ""},
        {{"verify", feed, "--keys", dir / "backup.keys"}, 1, "", "update is not signed by a trusted key\n"},
        {{"verify", feed, "--keys", keys, "--keys", dir / "backup.keys", "--revoked", signedOne.KeyID}, 1, "",
         "update is signed by a revoked key\n"},
        {{"verify", feed, "--keys", keys, "--revoked", signedOne.KeyID}, 1, "", "update is not signed by a trusted key\n"},
        {{"verify", feed, "--key", "AAAA"}, 1, "", "bad public key \"AAAA\"\n"},
        {{"verify", feed}, 2, "", ""},
    };
    for (const Case& c : verdicts) {
        CliRun r = cli(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.back();
        EXPECT_EQ(r.Out, c.Out) << c.Args.back();
        // For wrong arguments the text on the error stream is left open; only the exit code and
        // the empty output are fixed.
        if (c.Code != 2) {
            EXPECT_EQ(r.Err, c.Err) << c.Args.back();
        }
    }

    struct Edit {
        std::string Field;
        std::function<void(Manifest&)> Change;
        std::string Want;
    };
    const std::string untrusted = "update is not signed by a trusted key\n";
    // The app name is checked before the signature and so has a message of its own. The other
    // edits keep their field well formed, such as a hex digit swapped for another or a
    // twelve-digit id, so that they get as far as the signature check and fail there.
    const Edit edits[] = {
        {"app", [](Manifest& m) { m.App = "pelmar-beta"; }, "update feed is for a different app\n"},
        {"version", [](Manifest& m) { m.Version = "1.3.1"; }, untrusted},
        {"url", [](Manifest& m) { m.URL = "https://example.test/Other.exe"; }, untrusted},
        {"sha256", [](Manifest& m) { m.SHA256[0] = m.SHA256[0] == '0' ? '1' : '0'; }, untrusted},
        {"size", [](Manifest& m) { m.Size += 1; }, untrusted},
        {"notes", [](Manifest& m) { m.Notes = "Faster graphs."; }, untrusted},
        {"published", [](Manifest& m) { m.Published = "2025-06-02"; }, untrusted},
        {"add_keys", [](Manifest& m) { m.AddKeys.clear(); }, untrusted},
        {"revoke_keys", [](Manifest& m) { m.Revoke.push_back("ffffffffffff"); }, untrusted},
        {"key", [](Manifest& m) { m.KeyID = "ffffffffffff"; }, untrusted},
        {"sig", [](Manifest& m) { m.Sig[5] = m.Sig[5] == 'A' ? 'B' : 'A'; }, untrusted},
    };
    for (const Edit& e : edits) {
        // A fresh copy for each edit, so that exactly one field differs from what was signed.
        Manifest m = signedOne;
        e.Change(m);
        // Encoding doesn't sign again: the edited manifest still carries the signature of the
        // original.
        WriteAll(dir / "edited.json", EncodeManifest(m));
        CliRun r = cli({"verify", dir / "edited.json", "--keys", keys});
        EXPECT_EQ(r.Code, 1) << e.Field;
        EXPECT_EQ(r.Err, e.Want) << e.Field;
    }
    // The size is text instead of a number, so the feed is refused while it is being parsed,
    // before any check of its content.
    WriteAll(dir / "edited.json", "{\"app\": \"pelmar\", \"size\": \"7\"}");
    CliRun r = cli({"verify", dir / "edited.json", "--keys", keys});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "update feed unreadable: \"size\" is not a 64-bit whole number\n");
    // A third word makes the line invalid, and one bad line fails the whole key list.
    WriteAll(dir / "bad.keys", "release " + keyLine.substr(8, 44) + " extra\n");
    r = cli({"verify", feed, "--keys", dir / "bad.keys"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "keys: bad line \"release " + keyLine.substr(8, 44) + " extra\"\n");
}

// Signing applies the checks a client would, and writes no manifest when one of them fails.
TEST_F(UpdateCliTest, SignRefusesWhatNoClientWouldAccept) {
    keygen("release");
    SigningKey key;
    ASSERT_FALSE(DecodeSigningKey(ReadAll(dir / "release.key"), key));
    WriteAll(dir / "Pelmar.exe", kTestExe);
    WriteAll(dir / "empty.exe", "");
    struct Case {
        std::string Exe;
        std::vector<std::string> More;
        std::string Err;
    };
    // The options in each case are added to the valid ones from sign(). "AAAA" is no public key
    // and fails when it is decoded, while a real key with a line feed behind it gets through
    // decoding and is refused by the manifest check. Two ids joined by a comma count as one bad
    // item, not as two revocations.
    const Case cases[] = {
        {"Pelmar.exe", {"--version", "dev"}, "refusing to sign: update has an invalid version number\n"},
        {"Pelmar.exe", {"--url", "http://example.test/Pelmar.exe"}, "refusing to sign: update manifest is incomplete\n"},
        {"empty.exe", {}, "refusing to sign: update manifest is incomplete\n"},
        {"Pelmar.exe", {"--revoke", KeyID(key.Pub())}, "refusing to sign: update tries to revoke its own signing key\n"},
        {"Pelmar.exe", {"--add-key", "AAAA"}, "bad public key \"AAAA\"\n"},
        {"Pelmar.exe", {"--published", "2025-06-01\n0123456789ab"},
         "refusing to sign: update manifest is malformed: \"published\" holds a line feed\n"},
        {"Pelmar.exe", {"--version", "1.3.0\n"},
         "refusing to sign: update manifest is malformed: \"version\" holds a line feed\n"},
        {"Pelmar.exe", {"--url", "https://example.test/a\nb"},
         "refusing to sign: update manifest is malformed: \"url\" holds a line feed\n"},
        {"Pelmar.exe", {"--revoke", "0123456789ab,182e04d7c4bc"},
         "refusing to sign: update manifest is malformed: \"revoke_keys\" item \"0123456789ab,182e04d7c4bc\" "
         "holds a comma or a line feed\n"},
        {"Pelmar.exe", {"--revoke", "0123456789AB"},
         "refusing to sign: update manifest is malformed: \"revoke_keys\" item \"0123456789AB\" is not a key id\n"},
        {"Pelmar.exe", {"--add-key", EncodePub(key.Pub()) + "\n"},
         "refusing to sign: update manifest is malformed: \"add_keys\" item \"" + EncodePub(key.Pub()) +
             "\\n\" holds a comma or a line feed\n"},
    };
    for (const Case& c : cases) {
        CliRun r = sign("release", dir / c.Exe, c.More);
        EXPECT_EQ(r.Code, 1) << c.Err;
        EXPECT_EQ(r.Err, c.Err);
        // The folder starts without a manifest and no case may create one, so a file found here
        // was written by this case or an earlier one.
        EXPECT_FALSE(std::filesystem::exists(dir / "latest.json")) << c.Err;
    }
}

TEST_F(UpdateCliTest, ARoundTripFromKeygenToAVerifiedDownload) {
    // Has to run before signing, because its address becomes part of the signed manifest.
    TestHttpsServer server;
    const HttpClient client = TestClient();
    std::string exe(150000, '\0');
    // The pattern repeats every 253 bytes, which doesn't divide the usual block sizes: a block of
    // 4096 bytes moved by its own length is off by 48 steps. Lost, repeated or swapped blocks
    // therefore change the content.
    for (size_t i = 0; i < exe.size(); ++i) exe[i] = char(i * 31 % 253);
    WriteAll(dir / "Pelmar.exe", exe);
    keygen("release");
    CliRun s = cli({"sign", "--key", dir / "release.key", "--exe", dir / "Pelmar.exe", "--version", "1.3.0", "--url",
                 server.URL("/files/Pelmar.exe"), "--notes", "Signed by the tool.", "--out", dir / "latest.json"});
    ASSERT_EQ(s.Code, 0) << s.Err;
    server.Serve("/pelmar/latest.json", TestReply::Ok(ReadAll(dir / "latest.json"), "application/json"));
    server.Serve("/files/Pelmar.exe", TestReply::Ok(exe));

    std::vector<Key> keys;
    ASSERT_FALSE(ParseKeys(ReadAll(dir / "release.keys"), keys));
    // The trust is built from the key list keygen() saved, so the printed key line is tested along
    // with the signature.
    const Trust trust = NewTrust(keys, {}, {});
    CheckResult found = Check(client, server.URL("/pelmar/latest.json"), "1.2.1", "", trust);
    // 1.3.0 is newer than 1.2.1, so there must be an offer and not just the absence of an error.
    ASSERT_FALSE(found.Err) << found.Err.msg;
    ASSERT_TRUE(found.Offer);
    EXPECT_EQ(found.Offer->Notes, "Signed by the tool.");

    const std::string target = dir / "Pelmar.exe.download";
    ASSERT_FALSE(Download(client, *found.Offer, target, {}));
    EXPECT_EQ(ReadAll(target), exe);

    // Flips one bit and keeps the length, so the size still fits and only the checksum can tell
    // the difference.
    exe[exe.size() / 2] ^= 0x40;
    server.Serve("/files/Pelmar.exe", TestReply::Ok(exe));
    EXPECT_EQ(Download(client, *found.Offer, target, {}).msg, "download doesn't match the signed checksum");
    // The good download from before had the same target, so a failed download must not leave that
    // older file behind either.
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
