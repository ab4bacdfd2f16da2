// The UPDATES page: the version, the state of the last check or download,
// the release notes of an offered update, and the buttons for the next step.
#include <algorithm>

#include "core/num.h"
#include "gfx/color/color_ops.h"
#include "gfx/text/fonts.h"
#include "gfx/text/text.h"
#include "render/settings/settings_builder.h"

namespace {

constexpr int messageLines = 3, noteLines = 6;
constexpr double messageSize = 11.5, noteSize = 11;
constexpr double messageWidth = 400, noteWidth = 388;

// wrap leaves a word wider than the line whole; cut it here so that it stays
// inside the window (and the notes' box).
std::vector<std::string> wrapInside(const Canvas& c, const Font* font, std::string_view text, int maxLines,
                                    double size, double maxW) {
    std::vector<std::string> lines = wrap(c, font, text, maxLines, size, maxW);
    for (std::string& line : lines) line = Ellipsize(c, font, line, size, maxW);
    return lines;
}

// The notes' lines: paragraphs wrapped one by one; past six lines the sixth
// becomes "…".
std::vector<std::string> noteLinesOf(const Canvas& c, const Font* font, std::string_view notes) {
    std::string text(notes);
    std::erase(text, '\r');
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (int(lines.size()) <= noteLines) {
        const size_t end = rest.find('\n');
        for (std::string& line : wrapInside(c, font, rest.substr(0, end), noteLines, noteSize, noteWidth))
            lines.push_back(std::move(line));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (int(lines.size()) > noteLines) {
        lines.resize(noteLines);
        lines.back() = "\u2026";
    }
    return lines;
}

}  // namespace

void sp::updateMessage() {
    Color col = th.Text2;
    if (st.UpdState == "error") col = HSL(255, 4, 0.85, 0.66);
    else if (st.UpdState == "available") col = th.Accent;
    for (const std::string& line : wrapInside(c, fonts.Regular, st.UpdMsg, messageLines, messageSize, messageWidth)) {
        Text(c, fonts.Regular, line, col, 0, messageSize, left, y + 13, 0);
        y += 17;
    }
    y += 3;
}

void sp::releaseNotes() {
    const std::vector<std::string> lines = noteLinesOf(c, fonts.Regular, st.UpdNotes);
    const double n = double(lines.size());
    c.RoundRect({255, 255, 255, 12}, left, y, right - left, 12 + 16 * n, 8);
    for (size_t i = 0; i < lines.size(); ++i)
        Text(c, fonts.Regular, lines[i], th.Text2, 0, noteSize, 30, y + 18 + 16 * double(i), 0);
    y += 12 + 16 * n + 10;
}

void sp::updates() {
    section("VERSION");
    Text(c, fonts.Semi, "Pelmar " + st.Version, th.Text, 0, 14, left, y + 14, 0);
    y += 26;
    if (st.UpdState == "off") {
        note("This copy of Pelmar is updated through your system's\npackages, not by Pelmar itself.");
        return;
    }
    note("Pelmar checks only when you click the button below, and\ninstalls only if you choose to.");

    if (!st.UpdMsg.empty()) updateMessage();
    if (st.UpdState == "downloading") {
        c.RoundRect(th.Soft, left, y + 2, right - left, 4, 2);
        // Progress past 1 (or not a number) must not run off the track.
        c.RoundRect(th.Accent, left, y + 2, std::max(4.0, clampf(st.UpdProgress, 0, 1) * (right - left)), 4, 2);
        y += 14;
    }
    if (!st.UpdNotes.empty()) releaseNotes();

    const std::string& s = st.UpdState;
    if (s == "available") buttons({{"updcheck", "Check again"}, {"updinstall", "Install & restart"}}, true);
    else if (s != "checking" && s != "installing" && s != "downloading") buttons({{"updcheck", "Check for updates"}}, false);
    y += 6;
}
