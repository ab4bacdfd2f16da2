#include "services/config_file.h"

#include "services/save_file.h"

Error SaveConfig(const Config& cfg, const std::string& path) {
    std::string bytes;
    if (Error err = cfg.Encode(bytes)) return err;
    return WriteFileAtomic(path, bytes);
}
