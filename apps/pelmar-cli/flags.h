// A small command-line flag reader: "--name value" options and positional
// arguments, with a readable error for a missing or malformed value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Flags {
public:
    explicit Flags(std::vector<std::string> args) : args_(std::move(args)), used_(args_.size(), false) {}

    // The value after `name`, or `fallback` when the flag is absent.
    std::string text(std::string_view name, std::string fallback = {});
    double number(std::string_view name, double fallback);
    // Every value of a flag that may repeat, in order.
    std::vector<std::string> all(std::string_view name);
    // True when the bare flag is present.
    bool has(std::string_view name);

    // Arguments that are not flags or flag values, once every flag was asked for.
    std::vector<std::string> positional();
    bool ok() const { return err_.empty(); }
    // "pelmar-cli: ...\n", or empty.
    const std::string& error() const { return err_; }

private:
    std::vector<std::string> args_;
    std::vector<bool> used_;
    std::string err_;
};
