/*
 * Looks each address up in a location database and prints one tab-separated line for it, in
 * argument order.
 */
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/num.h"
#include "services/traffic/geo_db.h"

int cmdGeo(const Args& args) {
    if (args.empty()) {
        std::fputs("usage: pelmar-cli geo DB.mmdb ADDR...\n", stderr);
        return 2;
    }
    Error err;
    std::unique_ptr<GeoDB> db = GeoDB::Open(args[0], err);
    if (!db) {
        std::fprintf(stderr, "pelmar-cli: %s\n", err.msg.c_str());
        return 1;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& addr = args[i];
        std::optional<IPAddr> ip = ParseIP(addr);
        // An address that does not parse and one without an entry end the same way: a dash, with
        // the loop going on and the exit code still 0.
        std::optional<GeoPoint> p = ip ? db->Lookup(*ip) : std::nullopt;
        if (!p) {
            std::printf("%s\t-\n", addr.c_str());
            continue;
        }
        std::printf("%s\t%s\t%s\t%s\n", addr.c_str(), p->Label.c_str(), FormatFloat(p->Lat).c_str(),
                    FormatFloat(p->Lon).c_str());
    }
    return 0;
}
