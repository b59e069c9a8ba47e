/*
 * Turns the argument list into a CommandLine that holds either filled-in Options or an exit status
 * and a text to print. parseCommandLine registers the options that fit the program, parses,
 * answers a help request and then checks how the options combine; the first thing wrong ends it
 * through stop with status 2. Nothing is printed on the way: the caller looks at exitStatus and
 * hands a command line that stops to stopWith.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <array>
#include <cstdio>

#include "line/port_text.h"

namespace app {
namespace {

// The options stay at their defaults here, so they mean nothing once an exit status is set.
CommandLine stop(int status, const QString& text) {
    return {status, text.toStdString(), {}};
}

struct FaultName {
    const char* name;
    BoardFault fault;
};
// Serves the help text, the lookup and the error message of --board-fault alike, so a new fault
// needs a row here before it can be asked for. BoardFault::None has no row: it is what holds when
// the option is left out.
constexpr std::array kFaultNames{
    FaultName{"no-chip", BoardFault::NoChip},
    FaultName{"cts-not-wired", BoardFault::CtsNotWired},
    FaultName{"cts-stuck-on", BoardFault::CtsStuckOn},
    FaultName{"reset-held", BoardFault::ResetHeld},
};

}  // namespace

// Decodes from the system's 8-bit encoding. The program name stays at index 0, where
// parseCommandLine takes it for messages and the parser skips it.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(Program program, const QStringList& arguments) {
    const bool real = program == Program::RealPort;
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString name = QFileInfo(arguments.value(0)).fileName();
    const auto bad = [&name](const QString& text) {
        return stop(2, name + QStringLiteral(": ") + text);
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
    // An ordinary option, answered by hand below, so that the help text goes back to the caller
    // like any other text that stops the program.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption probe(
        QStringLiteral("probe"),
        QStringLiteral("No window: check the board step by step (port, CTS read-back, reset, "
                       "address, chip identity, line timing) and say what is wrong. Probes COM2, "
                       "else COM1, or the port named after it. Exit status 0 all passed, 1 a "
                       "check failed, 2 no port."));
    const QCommandLineOption sweep(
        QStringLiteral("sweep"),
        QStringLiteral("No window: start the receiver in BAND (FM or AM) and measure every channel "
                       "from FROM to TO, STEP apart (FM in 10 kHz units, AM in kHz): signal, SNR, "
                       "antenna capacitor and, in AM, capacitance and coil inductance. E.g. "
                       "AM:531-1602:9 or FM:8750-10800:10. Exit status 0 all channels tuned, 1 "
                       "one did not (or Ctrl+C), 2 bad arguments or no port."),
        QStringLiteral("BAND:FROM-TO:STEP"));
    const QCommandLineOption csv(
        QStringLiteral("csv"),
        QStringLiteral("With --sweep: write the table to <file> instead of "
                       "standard output."),
        QStringLiteral("file"));
    const QCommandLineOption png(
        QStringLiteral("png"),
        QStringLiteral("With --sweep: draw signal, SNR and, in AM, the coil "
                       "inductance over frequency into <file>."),
        QStringLiteral("file"));
    const QCommandLineOption vcd(QStringLiteral("vcd"),
                                 QStringLiteral("Record SCL, SDA, RST and the CTS reads of the "
                                                "session to <file> (value change dump; PulseView "
                                                "and sigrok-cli decode it)."),
                                 QStringLiteral("file"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use <device> for COMn (n = 1..4), e.g. "
                                                 "COM2=/dev/ttyUSB0. May be given for each port."),
                                  QStringLiteral("COMn=device"));
    QString faults;
    for (const FaultName& f : kFaultNames) {
        faults +=
            (faults.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromLatin1(f.name);
    }
    const QCommandLineOption fault(
        QStringLiteral("board-fault"),
        QStringLiteral("Build the board with a fault: ") + faults + QStringLiteral("."),
        QStringLiteral("fault"));
    for (const QCommandLineOption* o : {&help, &probe, &sweep, &csv, &png, &vcd}) {
        parser.addOption(*o);
    }
    // Each program knows just one of the two, so the other is refused as an unknown option. That
    // is also why the checks below test `real` before they ask the parser: it warns when asked for
    // an option it was never given.
    parser.addOption(real ? port : fault);

    // parse() rather than process(), which would print the message and end the program itself.
    if (!parser.parse(arguments)) return bad(parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Without an application object the parser has no program name and writes this placeholder
        // into the usage line.
        text.replace(QStringLiteral("<executable_name>"), name);
        return stop(0, text);
    }

    CommandLine result;
    Options& o = result.options;
    QStringList positional = parser.positionalArguments();
    if (parser.isSet(probe)) {
        o.mode = Mode::Probe;
        if (!positional.isEmpty()) {
            const auto n = line::portNumber(positional.takeFirst().toStdString());
            if (!n) return bad(QStringLiteral("--probe takes a port COM1 to COM4"));
            o.probePort = *n;
        }
    }
    // Only --probe has taken a port off the list by now, so whatever is left is one too many: COM2
    // without --probe, or the COM1 in "--probe COM2 COM1".
    if (!positional.isEmpty()) {
        return bad(QStringLiteral("unexpected argument '") + positional.constFirst() +
                   QStringLiteral("'"));
    }
    if (parser.isSet(sweep)) {
        // Relies on the probe having been handled first: o.mode still says Window unless --probe
        // was given.
        if (o.mode == Mode::Probe) return bad(QStringLiteral("--probe and --sweep: one at a time"));
        const ParsedSweep parsed = parseSweepPlan(parser.value(sweep).toStdString());
        if (!parsed.plan) return bad(QString::fromStdString(parsed.error));
        o.mode = Mode::Sweep;
        o.sweep = *parsed.plan;
        // value() is empty for an option not given, which Options takes as standard output for the
        // table and no picture.
        o.csvPath = parser.value(csv);
        o.pngPath = parser.value(png);
    } else if (parser.isSet(csv) || parser.isSet(png)) {
        return bad(QStringLiteral("--csv and --png go with --sweep"));
    }
    // Not tied to a mode, unlike --csv and --png: a trace can be asked for with the window, the
    // probe or a sweep.
    o.vcdPath = parser.value(vcd);
    // values() hands over each --port given, and the changes go on top of the default map already
    // in o.ports.
    if (real && !line::SerialLine::remapPorts(o.ports, parser.values(port))) {
        return bad(QStringLiteral("--port takes COMn=device with n from 1 to 4"));
    }
    if (!real && parser.isSet(fault)) {
        const QString wanted = parser.value(fault);
        bool known = false;
        for (const FaultName& f : kFaultNames) {
            // Names must match exactly, capitals included. If the option is repeated, value()
            // gives the last one.
            if (wanted == QString::fromLatin1(f.name)) {
                o.fault = f.fault;
                known = true;
            }
        }
        if (!known) return bad(QStringLiteral("--board-fault takes one of: ") + faults);
    }
    return result;
}

int stopWith(const CommandLine& commandLine) {
    const int status = commandLine.exitStatus.value_or(0);
    std::FILE* out = status == 0 ? stdout : stderr;
    std::fprintf(out, "%s", commandLine.text.c_str());
    // Ends the text with a line break where it has none, as the error messages here do. The test
    // for empty comes first because back() needs at least one character.
    if (!commandLine.text.empty() && commandLine.text.back() != '\n') std::fputc('\n', out);
    return status;
}

}  // namespace app
