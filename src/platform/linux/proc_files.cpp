// Small-file reading for the Linux readers: open, read to the end, close;
// no streams, no locale.
#include "platform/linux/proc_files.h"

#include <algorithm>
#include <charconv>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::lnx {

// Reads until read() returns 0 and never asks for the size. An error midway discards what was
// gathered, so a caller gets no half text.
std::optional<std::string> readText(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    close(fd);
    return text;
}

KeptFile::~KeptFile() {
    if (fd_ >= 0) close(fd_);
}

// Needs an open fd_. The buffer keeps its capacity between calls, so once it has grown to fit the
// file, later reads seldom allocate.
bool KeptFile::readAll() {
    text_.clear();
    for (;;) {
        if (text_.capacity() - text_.size() < 4096) text_.reserve(text_.capacity() * 2 + 4096);
        const size_t at = text_.size();
        text_.resize(text_.capacity());
        // The explicit offset leaves the descriptor's own position alone, so each call starts
        // again at byte 0 without a seek.
        const ssize_t n = pread(fd_, text_.data() + at, text_.size() - at, off_t(at));
        // Cuts off the unfilled tail; a result of -1 is taken as 0 so that the size cannot wrap.
        text_.resize(at + size_t(std::max<ssize_t>(n, 0)));
        if (n < 0) return false;
        if (n == 0) return true;
    }
}

std::optional<std::string_view> KeptFile::read() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (fd_ < 0) fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return std::nullopt;
        if (readAll()) return std::string_view(text_);
        close(fd_);
        // Marks it closed, so the second attempt opens the file anew and the destructor does not
        // close the old number again.
        fd_ = -1;
    }
    return std::nullopt;
}

std::optional<std::string> readLine(const std::string& path) {
    std::optional<std::string> text = readText(path);
    if (!text) return std::nullopt;
    // Without a line end find gives npos, the largest size_t, and min then keeps the whole text.
    text->resize(std::min(text->size(), text->find('\n')));
    return text;
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> out;
    DIR* d = opendir(path.c_str());
    if (!d) return out;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") out.emplace_back(name);
    }
    closedir(d);
    return out;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The views point into the caller's text, which must outlive them. Empty lines are kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line; this test keeps them from adding an
        // empty field.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<uint64_t> number(std::string_view s, int base) {
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The parse must end exactly at the last character, so "12kB" is refused; from_chars also
    // takes no leading blank, plus sign or "0x".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace plat::lnx
