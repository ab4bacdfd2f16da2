// Metrics ready to draw: every source becomes a title, a sub-title and a list
// of `series`, each with its value scaled to 0..1, its formatted number and
// unit, and its colour. All number formatting and scaling lives here.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/data.h"
#include "gfx/color/color.h"

struct PTheme;

struct series {
    double cur = 0;                // newest value on the series' scale, 0..1
    std::vector<double> hist;      // whole history on the same scale, oldest first
    std::string num = "\u2013";    // newest value without unit, "–" when none
    std::string unit;              // "%", "ms", "KB/s" ...
    std::string tag;               // "DN", "UP", "CPU", "C:" ...
    std::string scale;             // what the top of the scale means
    Color col;
    bool warn = false;     // the top of the range (from 0.85) is a warning zone
    bool overlay = false;  // with exactly two series: both in one line-graph area

    bool operator==(const series&) const = default;
};

struct SourceInfo {
    std::string title, sub;
    std::vector<series> ser;

    bool operator==(const SourceInfo&) const = default;
};

SourceInfo sourceInfo(std::string_view source, const Data& d, const PTheme& th);
// The drives and latency sources; `found` is false for any other source.
SourceInfo extraSourceInfo(std::string_view source, const Data& d, const PTheme& th, bool& found);

series pctSeries(std::span<const double> hist, const PTheme& th);
series rateSeries(std::span<const double> hist, bool bits, Color col, std::string tag);
series msSeries(std::span<const double> hist, Color col, std::string tag, double scaleMax);
std::vector<series> driveSeries(const Data& d, const PTheme& th);

// (number, unit) of a rate given in bytes per second.
std::pair<std::string, std::string> FmtRate(bool bits, double bytesPerSecond);
std::string FmtScale(bool bits, double bytesPerSecond);
double niceCeil(bool bits, double value);
double maxOf(std::span<const double> values);
std::string FmtBytes(double count);
std::string FmtUptime(std::chrono::milliseconds d);
std::string CleanName(std::string_view name);
