// The failure of an operation that can fail: empty on success, else a
// sentence for the user or the caller's log.
#pragma once

#include <string>

struct Error {
    std::string msg;
    explicit operator bool() const { return !msg.empty(); }
};
