/*
 * Reads the configuration into a usable Config whatever state the file is in, and writes it back
 * atomically. A file that was read but is no configuration document is renamed first, so that a
 * later SaveConfig to the same path doesn't overwrite it.
 */
#include "services/config_file.h"

#include "core/files.h"
#include "platform/platform.h"
#include "services/save_file.h"

LoadedConfig LoadConfigFile(const std::string& path) {
    std::string bytes;
    // An Error tests true on failure, so this is true when the file was read. An unreadable file
    // is neither moved nor noted.
    const bool read = !ReadFile(path, bytes);
    LoadedConfig out{ConfigFromBytes(bytes, read), {}};
    if (read && !IsConfigDocument(bytes)) {
        const std::string file = SaveTarget(path);
        const std::string aside = file + ".bad";
        if (std::string err = plat::replaceFile(file, aside); err.empty()) {
            out.Note = path + " is not a valid configuration: kept as " + aside + ", using the defaults";
        } else {
            out.Note = path + " is not a valid configuration, using the defaults; it could not be kept aside (" + err +
                       ") and the next save replaces it";
        }
    }
    return out;
}

Error SaveConfig(const Config& cfg, const std::string& path) {
    std::string bytes;
    // Encoding comes first, so a failure here leaves the file on disk untouched.
    if (Error err = cfg.Encode(bytes)) return err;
    return WriteFileAtomic(path, bytes);
}
