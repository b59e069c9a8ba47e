/*
 * Builds the options that the simulated program adds to the command line, each with its help text
 * and a check of its value. The names listed in help and in refusals are gathered once, when the
 * list is built, so both show the same words. A check returns an empty string for a good value and
 * the message to print for a bad one.
 */
#include "app/board_options.h"

#include "line/adapters.h"
#include "sim/board_faults.h"
#include "sim/sim_board.h"

namespace app {
namespace {

QString joined(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    return list.join(QStringLiteral(", "));
}

}  // namespace

std::vector<ProgramOption> boardOptions() {
    std::vector<std::string> adapters;
    for (const line::AdapterProfile& a : line::kAdapterProfiles) adapters.emplace_back(a.name);
    // Bit-bang adapters sit in a table of their own but share the one option, so both tables feed
    // the list and the check asks both.
    for (const line::BitBangAdapter& a : line::kBitBangAdapters) adapters.emplace_back(a.name);
    const QString faults = joined(sim::boardFaultNames());
    const QString adapterNames = joined(adapters);
    return {
        {"board-fault", "fault", QStringLiteral("Build the board with a fault: ") + faults + u'.',
         [faults](const QString& v) {
             // The fault goes onto a throwaway configuration: only whether its name is known
             // matters here.
             sim::BoardConfig probe;
             if (sim::applyBoardFault(v.toStdString(), probe)) return std::string();
             return "--board-fault takes one of: " + faults.toStdString();
         }},
        {"mw-coil", "uH",
         QStringLiteral("The simulated board's medium-wave coil, in uH (620 unless given)."),
         [](const QString& v) {
             // Text such as "620uH" leaves this false. Qt does parse "nan" and "inf", and the
             // range test turns both away.
             bool number = false;
             const double uh = v.toDouble(&number);
             if (number && uh >= 1 && uh <= 100000) return std::string();
             return std::string("--mw-coil takes a coil from 1 to 100000 uH");
         }},
        {"adapter", "name",
         QStringLiteral("The serial adapter between the bench and the simulated board, as its "
                        "driver behaves (line-call time, CTS read fresh, cached or never, the "
                        "break), or an FTDI chip in synchronous bit-bang (the -sync ones): ") +
             adapterNames + QStringLiteral(" (16550 unless given)."),
         [adapterNames](const QString& v) {
             const std::string name = v.toStdString();
             if (line::adapterNamed(name) || line::bitBangAdapterNamed(name)) return std::string();
             return "--adapter takes one of: " + adapterNames.toStdString();
         }},
    };
}

}  // namespace app
