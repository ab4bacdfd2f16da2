// The ADD page: one chip per source, grouped by kind.
#include <span>

#include "core/catalogue.h"
#include "render/settings/settings_builder.h"

namespace {

// Walks three fixed tables of source ids: tabAdd heads each group with its title and turns the
// group's ids into one chips() call, with labels looked up through SourceTitle.
struct AddGroup {
    std::string_view title;
    std::span<const std::string_view> sources;
};

constexpr std::string_view systemSources[] = {"sys", "cpu", "ram", "gpu", "disk"};
constexpr std::string_view networkSources[] = {"net", "ping", "geo"};
constexpr std::string_view timeSources[] = {"clock", "cal", "uptime"};
constexpr AddGroup groups[] = {{"SYSTEM", systemSources}, {"NETWORK", networkSources}, {"TIME", timeSources}};

}  // namespace

void sp::tabAdd() {
    section("ADD A WIDGET");
    note("It appears next to the mouse in the default style; drag it\nwhere you want it. Add as many of each as you like.");
    for (const AddGroup& g : groups) {
        section(g.title);
        std::vector<chip> row;
        // No chip is ever on, since adding can be repeated; "cpu" becomes the id "add:cpu", which
        // its hit carries.
        for (std::string_view src : g.sources)
            row.push_back({"add:" + std::string(src), "+ " + std::string(SourceTitle(src)), false});
        chips(row);
    }
}
