/*
 * Writes sweep rows as comma-separated lines and reads such a table back. Both directions go by
 * the same column lists: the writer walks them in order, the reader finds a cell's place through
 * them. The header line is what tells the band on reading, so a change to a column's name or place
 * also makes tables written before unreadable. Cells without a measurement are written empty and
 * come back as no value, not as 0.
 */
#include "modes/sweep/sweep_table.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace modes {
namespace {

enum class Cell { Frequency, Rssi, Snr, AntCap, Capacitance, Inductance, Result };
struct Column {
    const char* name;
    Cell cell;
};
constexpr Column kFmColumns[] = {{"frequency_MHz", Cell::Frequency},
                                 {"rssi_dBuV", Cell::Rssi},
                                 {"snr_dB", Cell::Snr},
                                 {"antcap", Cell::AntCap},
                                 {"result", Cell::Result}};
constexpr Column kAmColumns[] = {{"frequency_kHz", Cell::Frequency},
                                 {"rssi_dBuV", Cell::Rssi},
                                 {"snr_dB", Cell::Snr},
                                 {"antcap", Cell::AntCap},
                                 {"capacitance_pF", Cell::Capacitance},
                                 {"inductance_uH", Cell::Inductance},
                                 {"result", Cell::Result}};

// A view of one band's column list; it points into the constant arrays above and owns nothing.
struct Columns {
    const Column* begin;
    const Column* end;
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
    // Where `cell` stands in a line; size() where the band has no such column.
    std::size_t at(Cell cell) const {
        for (const Column* c = begin; c != end; ++c) {
            if (c->cell == cell) return static_cast<std::size_t>(c - begin);
        }
        return size();
    }
};

Columns columnsOf(Band band) {
    if (band == Band::Fm) return {std::begin(kFmColumns), std::end(kFmColumns)};
    return {std::begin(kAmColumns), std::end(kAmColumns)};
}

// The switch has no default, so a compiler can warn when a new result is not given a text here.
const char* resultText(SweepRow::Result result) {
    switch (result) {
        case SweepRow::Result::Ok:
            return "ok";
        case SweepRow::Result::EndStop:
            return "end stop";
        case SweepRow::Result::Timeout:
            return "tune timeout";
        case SweepRow::Result::Refused:
            return "refused";
        case SweepRow::Result::NoAnswer:
            return "no answer";
    }
    return "";
}

// One cell of a row; empty where nothing was measured.
std::string cellOf(Band band, Cell cell, const SweepRow& row) {
    const bool measured =
        row.result == SweepRow::Result::Ok || row.result == SweepRow::Result::EndStop;
    const receiver::ReceiverReadings& r = row.readings;
    char text[48] = "";
    switch (cell) {
        case Cell::Frequency:
            // The frequency cell stays empty, since -1 would otherwise be printed as a channel.
            if (row.channel == SweepRow::kNoFrequency) break;
            if (band == Band::Fm) {
                // Whole numbers keep the two decimals exact: 8705 gives 87.05, where a plain %d
                // for the rest would give 87.5.
                std::snprintf(text, sizeof text, "%d.%02d", row.channel / 100, row.channel % 100);
            } else {
                std::snprintf(text, sizeof text, "%d", row.channel);
            }
            break;
        case Cell::Rssi:
            if (measured) std::snprintf(text, sizeof text, "%d", r.RSSI);
            break;
        case Cell::Snr:
            if (measured) std::snprintf(text, sizeof text, "%d", r.SNR);
            break;
        case Cell::AntCap:
            if (measured) std::snprintf(text, sizeof text, "%d", r.AntCap);
            break;
        case Cell::Capacitance:
            if (measured) std::snprintf(text, sizeof text, "%.3f", row.capacitancePf);
            break;
        case Cell::Inductance:
            // At an end stop the capacitance is what the capacitor is at; no inductance follows.
            if (row.result == SweepRow::Result::Ok) {
                std::snprintf(text, sizeof text, "%.2f", row.inductanceUh);
            }
            break;
        case Cell::Result:
            return resultText(row.result);
    }
    return text;
}

// Starts with one cell, and each comma opens another, so empty cells keep their place:
// "531,,,,,,no answer" gives seven. Quotes have no meaning here; the cells written above hold no
// commas.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char c : line) {
        if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// Takes off the carriage return that a file with Windows line ends leaves after getline, which
// would keep the header from matching. Commas stay, so no cell is lost.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// A number in a cell; nothing for an empty cell, and `wellFormed` false for one that is no
// number.
std::optional<double> number(const std::string& text, bool& wellFormed) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    // The C locale's decimal point, whatever the user's locale says.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must take up the whole cell: "12x" parses as 12 but stops early, and is refused.
    const bool ok = ec == std::errc() && end == text.data() + text.size();
    // Can only turn the flag false, so one flag may be passed through several cells and still tell
    // of a bad one among them.
    wellFormed = wellFormed && ok;
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::string fileName(const std::string& path) {
    // Both kinds of slash count; without one, the path is the name already.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string csvHeader(Band band) {
    std::string line;
    const Columns columns = columnsOf(band);
    for (const Column* c = columns.begin; c != columns.end; ++c) {
        if (c != columns.begin) line += ',';
        line += c->name;
    }
    return line;
}

std::string csvLine(Band band, const SweepRow& row) {
    std::string line;
    const Columns columns = columnsOf(band);
    for (const Column* c = columns.begin; c != columns.end; ++c) {
        if (c != columns.begin) line += ',';
        line += cellOf(band, c->cell, row);
    }
    return line;
}

// Gives the whole table or nothing: the first malformed row ends the reading, and the points
// before it are dropped with it. Cells other than frequency, signal and inductance are counted but
// their contents are not checked.
std::optional<SweepTable> readSweepTable(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    SweepTable table;
    table.name = fileName(path);
    std::string line;
    std::getline(file, line);
    line = trimmed(line);
    // The header must match in full, names and order alike, since the cells are then taken by
    // position.
    if (line == csvHeader(Band::Am)) {
        table.band = Band::Am;
    } else if (line == csvHeader(Band::Fm)) {
        table.band = Band::Fm;
    } else {
        error = path + ": not a sweep table (its first line is no --sweep header)";
        return std::nullopt;
    }
    const Columns columns = columnsOf(table.band);
    for (int lineNumber = 2; std::getline(file, line); ++lineNumber) {
        line = trimmed(line);
        if (line.empty()) continue;
        const std::vector<std::string> cells = split(line);
        // Settled before any cell is looked up: a short row would otherwise be indexed past its
        // end.
        bool wellFormed = cells.size() == columns.size();
        SweepTable::Point p;
        if (wellFormed) {
            // The frequency has a flag of its own as it may not be empty: a point needs its place
            // on the axis. A row written with kNoFrequency is therefore refused here.
            bool frequencyOk = true;
            const auto f = number(cells[columns.at(Cell::Frequency)], frequencyOk);
            wellFormed = frequencyOk && f.has_value();
            p.frequency = f.value_or(0);
            p.rssiDbuv = number(cells[columns.at(Cell::Rssi)], wellFormed);
            // In AM the column is at 5 of 7 cells. FM has none, so at() gives 5, the cell count
            // itself, and the inductance stays without a value.
            if (const std::size_t coil = columns.at(Cell::Inductance); coil < cells.size()) {
                p.inductanceUh = number(cells[coil], wellFormed);
            }
        }
        if (!wellFormed) {
            error =
                path + ": line " + std::to_string(lineNumber) + " is not a row of a sweep table";
            return std::nullopt;
        }
        table.points.push_back(p);
    }
    // A header alone is refused, so a table that is returned has at least one point.
    if (table.points.empty()) {
        error = path + ": a sweep table without a channel";
        return std::nullopt;
    }
    return table;
}

}  // namespace modes
