/*
 * Loads sweep tables in the order of their paths and stops at the first that cannot join the
 * others, so a caller gets the full set or nothing.
 */
#include "modes/compare/compare.h"

namespace modes {

const char* bandName(Band band) {
    return band == Band::Fm ? "FM" : "AM";
}

std::optional<std::vector<SweepTable>> readComparedTables(const std::vector<std::string>& paths,
                                                          std::string& error) {
    std::vector<SweepTable> tables;
    for (const std::string& path : paths) {
        auto table = readSweepTable(path, error);
        if (!table) return std::nullopt;
        // The first table sets the band; both names go into the message, since either file may be
        // the odd one.
        if (!tables.empty() && table->band != tables.front().band) {
            error = tables.front().name + " is an " + bandName(tables.front().band) + " sweep, " +
                    table->name + " an " + bandName(table->band) + " sweep: one band at a time";
            return std::nullopt;
        }
        tables.push_back(std::move(*table));
    }
    return tables;
}

}  // namespace modes
