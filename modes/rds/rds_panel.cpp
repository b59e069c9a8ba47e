/*
 * Turns the decoded station and the reception counts into text: four panel lines for a terminal
 * and a one-line summary. Both take their rate and block error share from the same RdsReading,
 * with zero time or zero blocks giving 0 instead of a division by zero. Panel lines are built in
 * full first, then made printable and cut to the width in one last pass.
 */
#include "modes/rds/rds_panel.h"

#include <cstdio>

#include "rds/decoder.h"
#include "rds/text.h"

namespace modes {
namespace {

// A pattern with one conversion may leave b out: printf ignores arguments the pattern does not
// use. Both values must match floating-point conversions, so whole counts go through
// std::to_string instead, and the result is cut at 159 characters.
std::string panelText(const char* pattern, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// 3 bad blocks of 800 give 0.375, shown as 0.4 %.
double errorPercent(const RdsReading& r) {
    return r.blocks > 0 ? 100.0 * static_cast<double>(r.badBlocks) / static_cast<double>(r.blocks)
                        : 0.0;
}

// A line cut to the terminal's width less one, counted in characters (UTF-8 kept whole).
std::string fitted(const std::string& line, int columns) {
    // A width of 1 or less leaves no room to cut to, so the line stays whole.
    if (columns <= 1) return line;
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // UTF-8 continuation bytes have the top bits 10 and are not counted, so a cut falls only
        // before a character's first byte. With 80 columns the 80th character ends the loop and 79
        // remain; a line that filled the row could wrap and upset the panel's count of rows to
        // move up.
        if ((c & 0xC0) != 0x80 && ++shown >= columns) break;
        out += line[i];
    }
    return out;
}

}  // namespace

std::vector<std::string> rdsPanel(const rds::Station& st, const RdsReading& r, int columns) {
    std::vector<std::string> lines;
    std::string station = "PI ";
    station += st.pi >= 0 ? rds::piText(st.pi) : std::string("------");
    station += "  PS \"";
    // Eight spaces stand in for a name not yet received, so the fields after it do not jump when
    // an eight-character one arrives.
    station += st.ps.empty() ? std::string(8, ' ') : st.ps;
    station += "\"  PTY ";
    station += st.ptyName.empty() ? std::string("-") : st.ptyName;
    station += st.tp ? "  TP on" : "  TP off";
    station += st.ta ? "  TA on" : "  TA off";
    lines.push_back(station);
    std::string text = "RT ";
    text += st.radiotext.empty() ? std::string("-") : st.radiotext;
    lines.push_back(text);
    std::string clock = "CT ";
    clock += st.clockTime.empty() ? std::string("-") : st.clockTime;
    clock += "  AF";
    for (const auto khz : st.alternatives)
        clock += panelText(" %.1f", static_cast<double>(khz) / 1000.0);
    clock += st.alternatives.empty() ? " -" : " MHz";
    lines.push_back(clock);
    const double rate = r.seconds > 0 ? static_cast<double>(r.groups) / r.seconds : 0.0;
    std::string reception = panelText("groups %.1f a second, ", rate);
    reception += std::to_string(r.overflows);
    reception += " overflows, block errors ";
    reception += panelText("%.1f %%", errorPercent(r));
    reception += r.sync ? ", sync" : ", no sync";
    lines.push_back(reception);
    // A station's texts reach the terminal as characters, never as control sequences.
    for (std::string& line : lines) line = fitted(rds::printable(line), columns);
    return lines;
}

std::string rdsSummary(const RdsReading& r) {
    const double rate = r.seconds > 0 ? static_cast<double>(r.groups) / r.seconds : 0.0;
    std::string text = std::to_string(r.groups);
    text += panelText(" groups in %.1f s (%.1f a second), ", r.seconds, rate);
    text += std::to_string(r.overflows);
    text += " overflows, block errors ";
    text += panelText("%.1f %%", errorPercent(r));
    return text;
}

}  // namespace modes
