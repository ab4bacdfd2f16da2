// The page builder of the settings window: the controls stack downwards from
// a cursor y, each drawing itself and recording its hit region. Used only by
// the settings renderer and its pages.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config.h"
#include "gfx/canvas/canvas.h"
#include "gfx/color/theme.h"
#include "render/settings/settings.h"

// One entry of a chip row: its id, its label and whether it is on.
struct chip {
    std::string id;
    std::string label;
    bool on = false;
};

// One button of a row: (id, label).
using Button = std::pair<std::string, std::string>;

// Slider track kinds.
enum SliderKind { plainTrack = 0, hueTrack = 1, satTrack = 2 };

// The settings page builder: draws one page's controls from the cursor y
// downwards and collects their hit regions.
struct sp {
    // Logical geometry of the window, in units of 1/96 inch.
    static constexpr double width = 440;
    static constexpr double left = 20, right = 420;  // content margins
    static constexpr Color ink{12, 10, 8, 255};       // text on accent fills

    Canvas c;
    const Fonts& fonts;
    const Config& cfg;
    Theme th;
    UIState st;
    double scale = 1;
    double y = 0;
    std::vector<Hit> hits;

    sp(Canvas canvas, const Fonts& f, const Config& config, const Theme& theme, const UIState& state, double s)
        : c(std::move(canvas)), fonts(f), cfg(config), th(theme), st(state), scale(s) {}

    // Records a hit whose box is given in units.
    void hit(std::string id, double x0, double y0, double x1, double y1, double t0 = 0, double t1 = 0);
    // Drawn highlighted: under the mouse, or the slider being dragged.
    bool hot(std::string_view id) const { return id == st.Hover || id == st.Active; }

    // ---- Controls ----
    void section(std::string_view title);
    void note(std::string_view text);
    void toggle(std::string id, std::string_view label, bool on, bool enabled = true);
    void slider(std::string id, std::string_view label, std::string_view value, SliderKind kind, double hue,
                bool dimmed);
    void chips(const std::vector<chip>& list);
    void buttons(const std::vector<Button>& list, bool primaryLast);
    // The faint band behind a hovered row.
    void rowHighlight();

    // ---- Pages ----
    void tabLook();
    void tabWidget();
    void tabAdd();
    void tabSystem();
    void updates();

private:
    void layerRow();
    void adapterRow();
    void updateMessage();
    void releaseNotes();
};

// Value texts of the sliders: "%.0f%%" of a fraction and "%.0f°" of degrees.
std::string percentText(double fraction);
std::string degreesText(double degrees);
