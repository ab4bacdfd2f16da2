// The settings window's sliders: which value each one shows and the range
// its track maps onto. Drawing only reads them; a drag stores through
// SliderSet in the application (app/sliders.h).
#pragma once

#include <span>
#include <string_view>

struct Config;
struct PieceCfg;

struct SliderRange {
    std::string_view ID;  // "s:hue" ...
    double Min, Max;      // the track's start and end map linearly onto these
};

// Every slider, fixed for the run.
std::span<const SliderRange> SliderRanges();
// The range of the slider with this id; null for an id that is no slider.
const SliderRange* sliderRange(std::string_view id);

// The value the slider shows for the configuration and the selected piece
// (null for none); 0 for an unknown id.
double SliderGet(const Config& cfg, const PieceCfg* piece, std::string_view id);
