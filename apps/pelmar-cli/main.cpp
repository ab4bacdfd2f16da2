// pelmar-cli: the developer's and publisher's tool. It previews what the
// program draws and repairs, and signs and checks releases.
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// One entry serves both dispatch and help: Name is compared with the first argument, and Usage is
// its line in the command list.
struct Command {
    std::string_view Name;
    int (*Run)(const Args&);
    std::string_view Usage;
};

// A subcommand can be reached only through its entry here, and the help lists them in this order.
constexpr Command commands[] = {
    {"config", cmdConfig, "config IN OUT                 load, repair and save a configuration file"},
    {"pieces", cmdPieces, "pieces CONFIG [--dpi N]       list each piece with its style, visual and size"},
    {"keygen", cmdKeygen, "keygen ROLE KEYFILE           make a release signing key; print its key-list line and id"},
    {"sign", cmdSign, "sign --key KEYFILE ...        write the signed update manifest of a release"},
    {"verify", cmdVerify, "verify FEED.json --keys ...   check an update manifest as the program does"},
    {"fonts", cmdFonts, "fonts OUT.png                 specimen sheet of every face, plain and with shadow"},
    {"settings", cmdSettings, "settings --config C.json ... --out P.png  settings window image; prints its hit list"},
    {"geo", cmdGeo, "geo DB.mmdb ADDR...           look addresses up in a location database: label, latitude, longitude"},
    {"watchlist", cmdWatchlist, "watchlist [--file F] NAME...  the watchlist category and domain each name matches; --default prints the built-in file"},
    {"icon", cmdIcon, "icon [--config C.json] (--px N --out P.png | --ico P.ico)  tray icon picture, or the program's icon file"},
    {"render", cmdRender, "render --config C.json --data D.json --piece ID ... --out P.png  one piece to PNG; prints its rectangles"},
    {"gallery", cmdGallery, "gallery OUT.png [--scale S]   every source in every style on one sheet"},
};

int usage() {
    std::fputs("usage: pelmar-cli COMMAND ARGS...\n\ncommands:\n", stderr);
    // The views are printed by length, since a string_view promises no terminating zero.
    for (const Command& c : commands) std::fprintf(stderr, "  %.*s\n", int(c.Usage.size()), c.Usage.data());
    return 2;
}

// Element 0 is the program's name and element 1 the command, so "pelmar-cli icon --px 16" hands
// cmdIcon just "--px" and "16". The size test also keeps begin() + 2 within the list; with exactly
// two elements the command gets an empty one.
int run(const Args& argv) {
    if (argv.size() < 2) return usage();
    for (const Command& c : commands)
        if (argv[1] == c.Name) return c.Run(Args(argv.begin() + 2, argv.end()));
    std::fprintf(stderr, "pelmar-cli: unknown command %s\n", argv[1].c_str());
    return usage();
}

}  // namespace

#ifdef _WIN32
// The first call only measures, and its count includes the terminating zero: "ab" gives 3, so the
// string gets 2 characters. The second call writes its zero over the string's own terminator. An
// empty argument gives 1 and a failed conversion 0, and both return an empty string.
static std::string utf8FromWide(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

int wmain(int argc, wchar_t** argv) {
    // Output is UTF-8 bytes with "\n" line ends, the same as the Linux build.
    _setmode(_fileno(stdout), _O_BINARY);
    // Converted up front, so the commands get UTF-8 arguments and need no wide strings.
    Args args;
    for (int i = 0; i < argc; ++i) args.push_back(utf8FromWide(argv[i]));
    return run(args);
}
#else
// Here the arguments are passed on as the bytes they came in.
int main(int argc, char** argv) { return run(Args(argv, argv + argc)); }
#endif
