// pelmar-cli subcommands. Each takes its own arguments (after the command
// name) and returns the process exit code.
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int cmdConfig(const Args& args);
int cmdPieces(const Args& args);
int cmdKeygen(const Args& args);
int cmdSign(const Args& args);
int cmdVerify(const Args& args);
int cmdFonts(const Args& args);
int cmdSettings(const Args& args);
int cmdIcon(const Args& args);
int cmdWatchlist(const Args& args);
int cmdGeo(const Args& args);
int cmdRender(const Args& args);
int cmdGallery(const Args& args);
