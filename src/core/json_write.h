// A streaming JSON writer with a two-space indent, for files whose bytes are
// part of their format: members come out in the order they are written,
// "<", ">" and "&" are escaped, and numbers use the shortest exact form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

class JsonWriter {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view k);

    void string(std::string_view s);
    void boolean(bool b);
    void integer(int64_t v);
    // NaN and infinities have no JSON form: they set the writer's error.
    void number(double v);

    // The document, or the first error met while writing it.
    Error finish(std::string& out);

private:
    void open(char c);
    void close(char c);
    void beforeValue();
    void newline();

    std::string out_;
    std::vector<bool> nonEmpty_;  // per open container: has it a member yet
    bool afterKey_ = false;
    Error err_;
};

// Appends s as a quoted JSON string: UTF-8 kept, invalid bytes as U+FFFD,
// HTML-sensitive and line-separator characters escaped.
void AppendJsonString(std::string& out, std::string_view s);
