/*
 * Builds the document in one string, with a stack holding one flag per open container. Keys and
 * values pass through beforeValue, which puts the comma and line break in front of an item, so
 * nothing has to be removed at a close. The caller keeps the order: each open has its close, and
 * inside an object each value follows a key.
 */
#include "core/json_write.h"

#include <cmath>

#include "core/num.h"
#include "core/utf8.h"

void JsonWriter::newline() {
    out_ += '\n';
    out_.append(nonEmpty_.size() * 2, ' ');
}

void JsonWriter::beforeValue() {
    // A value right after its key stays on the key's line; the key already wrote the comma and
    // indent.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (nonEmpty_.empty()) return;
    if (nonEmpty_.back()) out_ += ',';
    nonEmpty_.back() = true;
    newline();
}

void JsonWriter::open(char c) {
    beforeValue();
    out_ += c;
    nonEmpty_.push_back(false);
}

void JsonWriter::close(char c) {
    bool any = nonEmpty_.back();
    // Popped before newline() so that the closing bracket lines up with the line that opened it;
    // an empty container stays as {} or [].
    nonEmpty_.pop_back();
    if (any) newline();
    out_ += c;
}

void JsonWriter::key(std::string_view k) {
    beforeValue();
    AppendJsonString(out_, k);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view s) {
    beforeValue();
    AppendJsonString(out_, s);
}

void JsonWriter::boolean(bool b) {
    beforeValue();
    out_ += b ? "true" : "false";
}

void JsonWriter::integer(int64_t v) {
    beforeValue();
    out_ += FormatInt(v);
}

void JsonWriter::number(double v) {
    beforeValue();
    if (!std::isfinite(v)) {
        if (!err_) err_.msg = "json: unsupported value: " + std::string(std::isnan(v) ? "NaN" : v < 0 ? "-Inf" : "+Inf");
        // Writing goes on with a 0, so callers need not check each call; finish then returns the
        // first error and leaves its argument untouched.
        out_ += '0';
        return;
    }
    out_ += FormatFloat(v);
}

Error JsonWriter::finish(std::string& out) {
    if (err_) return err_;
    // Moves the text away, so a writer yields one document.
    out = std::move(out_);
    return {};
}

void AppendJsonString(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += char(c);
                    }
            }
            ++i;
            continue;
        }
        size_t n = Utf8SeqLen(s, i);
        if (n == 0) {
            out += "\\ufffd";
            // Skips a single byte, so that a valid character right after a bad byte is still kept.
            ++i;
            continue;
        }
        uint32_t cp = Utf8Decode(s.substr(i, n));
        if (cp == 0x2028 || cp == 0x2029) {
            out += cp == 0x2028 ? "\\u2028" : "\\u2029";
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    out += '"';
}
