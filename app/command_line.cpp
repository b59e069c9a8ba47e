#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "line/port_text.h"
#include "modes/common/mode.h"

#ifndef BENCH_VERSION
#define BENCH_VERSION "0"
#endif

namespace app {
namespace {

CommandLine stop(int status, const QString& text) {
    return {status, text.toStdString(), {}};
}

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

QString joined(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    return list.join(QStringLiteral(", "));
}

}  // namespace

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const ProgramInfo& program, const QStringList& arguments) {
    const bool real = program.kind == Program::RealPort;
    const QString name = QFileInfo(arguments.value(0)).fileName();
    const auto bad = [&name](const QString& text) {
        return stop(2, name + QStringLiteral(": ") + text + QStringLiteral("\nTry '") + name +
                           QStringLiteral(" --help' for more information."));
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(
        (real ? QStringLiteral("SI4735 bench: I2C on the modem lines of a serial port "
                               "(DTR = SDA, RTS = SCL, CTS reads SDA, TXD = reset).")
              : QStringLiteral("SI4735 bench on a simulated receiver board attached to COM2.")) +
        QStringLiteral("\nWithout a mode it shows the bench's window."));
    parser.addPositionalArgument(QStringLiteral("COMn"),
                                 QStringLiteral("With --probe: the port to probe."),
                                 QStringLiteral("[COMn]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the program's version and exit."));
    parser.addOption(help);
    parser.addOption(version);

    // One option per mode, from the table.
    std::vector<std::pair<const ModeRow*, std::unique_ptr<QCommandLineOption>>> modes;
    for (const ModeRow& row : modeTable()) {
        if (!row.option) continue;
        auto o = row.valueName
                     ? std::make_unique<QCommandLineOption>(latin(row.option), latin(row.help),
                                                            latin(row.valueName))
                     : std::make_unique<QCommandLineOption>(latin(row.option), latin(row.help));
        parser.addOption(*o);
        modes.emplace_back(&row, std::move(o));
    }
    const QCommandLineOption csv(
        QStringLiteral("csv"),
        QStringLiteral("With --sweep: write the table to <file> instead of standard output; with "
                       "--watch: log every reading with its time. An earlier file of that name "
                       "is replaced only once there is a row to keep."),
        QStringLiteral("file"));
    const QCommandLineOption png(
        QStringLiteral("png"),
        QStringLiteral("With --sweep: draw signal, SNR and, in AM, the coil inductance over "
                       "frequency into <file>; with --compare: the picture of the tables."),
        QStringLiteral("file"));
    const QCommandLineOption chart(
        QStringLiteral("chart"),
        QStringLiteral("With --watch: show signal, SNR and coil inductance of the last minute in "
                       "a live window (needs a display)."));
    const QCommandLineOption coil(
        QStringLiteral("mw-coil"),
        QStringLiteral("The simulated board's medium-wave coil, in uH (620 unless given)."),
        QStringLiteral("uH"));
    const QCommandLineOption vcd(QStringLiteral("vcd"),
                                 QStringLiteral("Record SCL, SDA, RST and the CTS reads of the "
                                                "session to <file> (value change dump; PulseView "
                                                "and sigrok-cli decode it)."),
                                 QStringLiteral("file"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Write each I2C frame of the session as one line to <file> (- for "
                       "standard error): time, write or read, each byte with the ACK (A) or NAK "
                       "(N) that followed it."),
        QStringLiteral("file"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Use <device> for COMn (n = 1..4), e.g. COM2=/dev/ttyUSB0, and remember "
                       "it for later starts (its stable /dev/serial/by-id name where there is "
                       "one); COMn=default forgets it. May be given for each port."),
        QStringLiteral("COMn=device"));
    const QCommandLineOption adapter(
        QStringLiteral("adapter"),
        QStringLiteral("The serial adapter between the bench and the simulated board, as its "
                       "driver behaves (line-call time, CTS read fresh, cached or never, the "
                       "break): ") +
            joined(program.adapters) + QStringLiteral(" (16550 unless given)."),
        QStringLiteral("name"));
    const QCommandLineOption fault(QStringLiteral("board-fault"),
                                   QStringLiteral("Build the board with a fault: ") +
                                       joined(program.boardFaults) + QStringLiteral("."),
                                   QStringLiteral("fault"));
    for (const QCommandLineOption* o : {&csv, &png, &chart, &vcd, &log}) parser.addOption(*o);
    if (real) {
        parser.addOption(port);
    } else {
        parser.addOption(fault);
        parser.addOption(coil);
        parser.addOption(adapter);
    }

    if (!parser.parse(arguments)) return bad(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), name);
        return stop(0, text);
    }
    if (parser.isSet(version)) return stop(0, name + QStringLiteral(" " BENCH_VERSION));

    // A value option given an empty value would silently mean "not given".
    for (const QString& o : parser.optionNames()) {
        for (const QString& value : parser.values(o)) {
            if (value.isEmpty()) {
                return bad(QStringLiteral("--") + o + QStringLiteral(" needs a value"));
            }
        }
    }

    CommandLine result;
    Options& o = result.options;
    const ModeRow* chosen = &modeRow(Mode::Window);
    for (const auto& [row, option] : modes) {
        if (!parser.isSet(*option)) continue;
        if (chosen->option) {
            return bad(QStringLiteral("--") + latin(chosen->option) + QStringLiteral(" and --") +
                       latin(row->option) + QStringLiteral(": one at a time"));
        }
        chosen = row;
        const std::string error = row->parse(parser.value(*option), o);
        if (!error.empty()) return bad(QString::fromStdString(error));
    }
    o.mode = chosen->mode;
    // Options that belong to other modes than the chosen one.
    for (const QString& given : parser.optionNames()) {
        QStringList owners;
        bool ownedByChosen = false;
        for (const ModeRow& r : modeTable()) {
            for (const char* own : r.companions) {
                if (latin(own) != given) continue;
                owners << QStringLiteral("--") + latin(r.option);
                ownedByChosen |= &r == chosen;
            }
        }
        if (!owners.isEmpty() && !ownedByChosen) {
            return bad(QStringLiteral("--") + given + QStringLiteral(" goes with ") +
                       owners.join(QStringLiteral(" or ")));
        }
    }
    o.chart = parser.isSet(chart);

    QStringList positional = parser.positionalArguments();
    if (chosen->positional == ModeRow::Positional::Files) {
        if (positional.isEmpty()) {
            return bad(QStringLiteral("--") + latin(chosen->option) +
                       QStringLiteral(" takes the files to read"));
        }
        o.compareFiles = positional;
        positional.clear();
    }
    if (chosen->positional == ModeRow::Positional::Port && !positional.isEmpty()) {
        const auto n = line::portNumber(positional.takeFirst().toStdString());
        if (!n)
            return bad(QStringLiteral("--") + latin(chosen->option) +
                       QStringLiteral(" takes a port COM1 to COM4"));
        o.probePort = *n;
    }
    if (!positional.isEmpty()) {
        return bad(QStringLiteral("unexpected argument '") + positional.constFirst() +
                   QStringLiteral("'"));
    }
    o.csvPath = parser.value(csv);
    o.pngPath = parser.value(png);
    o.vcdPath = parser.value(vcd);
    o.logPath = parser.value(log);
    if (real) {
        o.portAssignments = parser.values(port);
        for (const QString& a : o.portAssignments) {
            const qsizetype eq = a.indexOf(u'=');
            if (eq != 4 || eq + 1 >= a.size() || !line::portNumber(a.left(eq).toStdString())) {
                return bad(QStringLiteral("--port takes COMn=device with n from 1 to 4"));
            }
        }
    } else {
        if (parser.isSet(fault)) {
            o.boardFault = parser.value(fault);
            bool known = false;
            for (const std::string& f : program.boardFaults) {
                known |= o.boardFault.toStdString() == f;
            }
            if (!known) {
                return bad(QStringLiteral("--board-fault takes one of: ") +
                           joined(program.boardFaults));
            }
        }
        if (parser.isSet(adapter)) {
            o.adapter = parser.value(adapter);
            bool known = false;
            for (const std::string& a : program.adapters) known |= o.adapter.toStdString() == a;
            if (!known) {
                return bad(QStringLiteral("--adapter takes one of: ") + joined(program.adapters));
            }
        }
        if (parser.isSet(coil)) {
            bool number = false;
            o.mwCoilUh = parser.value(coil).toDouble(&number);
            if (!number || o.mwCoilUh < 1 || o.mwCoilUh > 100000) {
                return bad(QStringLiteral("--mw-coil takes a coil from 1 to 100000 uH"));
            }
        }
    }
    return result;
}

int stopWith(const CommandLine& commandLine) {
    const int status = commandLine.exitStatus.value_or(0);
    std::FILE* out = status == 0 ? stdout : stderr;
    std::fprintf(out, "%s", commandLine.text.c_str());
    if (!commandLine.text.empty() && commandLine.text.back() != '\n') std::fputc('\n', out);
    return status;
}

}  // namespace app
