/*
 * Loads a configuration and either saves the loaded result to a second path or prints one
 * tab-separated line for each piece. The listing writes nothing back to the file. Both commands
 * answer wrong usage with 2, and only a failed save returns 1.
 */
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/catalogue.h"
#include "core/config.h"
#include "core/num.h"
#include "core/styles.h"
#include "flags.h"
#include "services/config_file.h"

int cmdConfig(const Args& args) {
    if (args.size() != 2) {
        std::fputs("usage: pelmar-cli config IN OUT\n", stderr);
        return 2;
    }
    // As the program loads it: a file that does not parse is kept aside.
    LoadedConfig in = LoadConfigFile(args[0]);
    // A note does not stop the command: whatever loading produced is still saved, and the exit
    // code stays 0.
    if (!in.Note.empty()) std::fprintf(stderr, "%s\n", in.Note.c_str());
    if (Error err = SaveConfig(in.Cfg, args[1])) {
        std::fprintf(stderr, "%s\n", err.msg.c_str());
        return 1;
    }
    return 0;
}

int cmdPieces(const Args& args) {
    Flags f(args);
    double dpi = f.number("--dpi", 96);
    // Read after --dpi, so that the flag and its value are already marked used.
    std::vector<std::string> pos = f.positional();
    if (!f.ok() || pos.size() != 1 || !(dpi > 0)) {
        std::fprintf(stderr, "%susage: pelmar-cli pieces CONFIG [--dpi N]\n", f.error().c_str());
        return 2;
    }
    Config cfg = LoadConfig(pos[0]);
    for (const auto& p : *cfg.Pieces) {
        PieceCfg::Resolved r = p->Resolve(cfg.Style);
        SizeWH logical = layoutSize(*p, cfg);
        SizePx px = sizePx(*p, dpi, cfg);
        std::printf("%s\t%s\t%.*s\t%s\t%s\t%s\t%d\t%d\n", FormatInt(p->ID).c_str(), p->Source.c_str(),
                    int(r.Style->ID.size()), r.Style->ID.data(), r.Visual.c_str(),
                    FormatFloat(logical.W).c_str(), FormatFloat(logical.H).c_str(), px.W, px.H);
    }
    return 0;
}
