// The vocabulary of pieces: sources, parts, visuals, their user-facing names,
// and the default size of a piece.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Config;
struct PieceCfg;
struct StyleDef;

struct SourceDef {
    std::string_view ID;
    std::string_view Title;
    bool InDefaultSet;  // a new configuration starts with a piece of it
};

// Every source, in catalogue order (migration, "Add widget" menu, settings).
std::span<const SourceDef> Sources();
// The source's title, empty for an unknown id.
std::string_view SourceTitle(std::string_view source);

// "label", "value", "graph": the canonical order of parts.
std::span<const std::string_view> PartOrder();
std::vector<std::string> defaultParts(std::string_view source);
std::string_view PartName(std::string_view part, bool clock);

std::string_view VisualName(std::string_view visual, bool clock);
std::span<const std::string_view> AllowedVisuals(std::string_view source);

// "CPU", or "CPU · Graph" when the piece shows exactly one part.
std::string PieceTitle(const PieceCfg& p);

struct SizeWH {
    double W, H;
};
SizeWH DefaultSize(std::string_view source, std::string_view visual,
                   const std::vector<std::string>& parts, const StyleDef& style);

// The piece's layout size: W and H when both are positive, else its default.
SizeWH layoutSize(const PieceCfg& p, const Config& cfg);

struct SizePx {
    int W, H;
};
// Window size in whole pixels at `dpi`, with the global Scale and the piece's zoom.
SizePx sizePx(const PieceCfg& p, double dpi, const Config& cfg);
// The renderer's scale for the piece at `dpi`.
double scaleFor(const PieceCfg& p, double dpi, const Config& cfg);
