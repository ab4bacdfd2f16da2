// A file written from scratch under a name of our choosing (a temporary
// file, a download in progress), which must never be something else that
// happens to be at that name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

struct NewFile {
    NewFile() = default;
    ~NewFile();  // closes the file if still open; it stays on disk
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Removes a file or link at `path` (what an interrupted run left there;
    // a folder is left alone and makes this fail), then creates the file
    // exclusively: when anything is at the name by then, even a link
    // planted in between, this fails instead of writing through it. New
    // files get the permission bits 644 less the process's mask, or exactly
    // `perms` when given (where the system has such bits).
    Error Create(const std::string& path, std::optional<std::filesystem::perms> perms = std::nullopt);
    // Writes all of `bytes`.
    Error Write(std::string_view bytes);
    // Closes the file; an error the system reports only now is returned.
    Error Close();
    bool IsOpen() const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
