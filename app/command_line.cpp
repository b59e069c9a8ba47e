#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "app/mode_table.h"
#include "app/nearest_word.h"
#include "line/port_text.h"

#ifndef BENCH_VERSION
#define BENCH_VERSION "0"
#endif

namespace app {
namespace {

using modes::ModeRow;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

std::unique_ptr<QCommandLineOption> optionOf(const char* name, const QString& help,
                                             const char* valueName) {
    if (!valueName) return std::make_unique<QCommandLineOption>(latin(name), help);
    return std::make_unique<QCommandLineOption>(latin(name), help, latin(valueName));
}

// Every option the program knows: its own help and version, one per mode, those several modes
// share, and the program's own.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the program's version and exit.")};
    std::vector<std::pair<const ModeRow*, std::unique_ptr<QCommandLineOption>>> modes;
    std::vector<std::pair<const ProgramOption*, std::unique_ptr<QCommandLineOption>>> own;
    std::unique_ptr<QCommandLineOption> csv, png, chart, vcd, log, port;
};

void addSharedOptions(Parser& p, bool real) {
    p.csv = optionOf("csv",
                     QStringLiteral("With --sweep: write the table to <file> instead of standard "
                                    "output; with --watch: log every reading with its time. An "
                                    "earlier file of that name is replaced only once there is a "
                                    "row to keep."),
                     "file");
    p.png = optionOf("png",
                     QStringLiteral("With --sweep: draw signal, SNR and, in AM, the coil "
                                    "inductance over frequency into <file>; with --compare: the "
                                    "picture of the tables."),
                     "file");
    p.chart = optionOf("chart",
                       QStringLiteral("With --watch: show signal, SNR and coil inductance of the "
                                      "last minute in a live window (needs a display)."),
                       nullptr);
    p.vcd = optionOf("vcd",
                     QStringLiteral("Record SCL, SDA, RST and the CTS reads of the session to "
                                    "<file> (value change dump; PulseView and sigrok-cli decode "
                                    "it)."),
                     "file");
    p.log = optionOf("log",
                     QStringLiteral("Write each I2C frame of the session as one line to <file> (- "
                                    "for standard error): time, write or read, each byte with the "
                                    "ACK (A) or NAK (N) that followed it."),
                     "file");
    for (const auto* o : {&p.csv, &p.png, &p.chart, &p.vcd, &p.log}) p.parser.addOption(**o);
    if (!real) return;
    p.port =
        optionOf("port",
                 QStringLiteral("Use <device> for COMn (n = 1..4), e.g. COM2=/dev/ttyUSB0, and "
                                "remember it for later starts (its stable /dev/serial/by-id "
                                "name where there is one); COMn=default forgets it. May be "
                                "given for each port."),
                 "COMn=device");
    p.parser.addOption(*p.port);
}

void buildParser(Parser& p, const ProgramInfo& program) {
    const bool real = program.kind == Program::RealPort;
    p.parser.setApplicationDescription(
        (real ? QStringLiteral("SI4735 bench: I2C on the modem lines of a serial port "
                               "(DTR = SDA, RTS = SCL, CTS reads SDA, TXD = reset).")
              : QStringLiteral("SI4735 bench on a simulated receiver board attached to COM2.")) +
        QStringLiteral("\nWithout a mode it shows the bench's window."));
    p.parser.addPositionalArgument(
        QStringLiteral("COMn"),
        QStringLiteral("The port to open (COM1 to COM4) instead of COM2, else COM1: for the "
                       "window, --probe, --sweep and --watch."),
        QStringLiteral("[COMn]"));
    p.parser.addOption(p.help);
    p.parser.addOption(p.version);
    for (const ModeRow* row : modeTable()) {
        if (!row->option) continue;
        p.modes.emplace_back(row, optionOf(row->option, latin(row->help), row->valueName));
        p.parser.addOption(*p.modes.back().second);
    }
    addSharedOptions(p, real);
    for (const ProgramOption& o : program.own) {
        p.own.emplace_back(&o, optionOf(o.name, o.help, o.valueName));
        p.parser.addOption(*p.own.back().second);
    }
}

// The mode asked for (one at most), its value checked by its row. Empty, or what is wrong.
QString chooseMode(const Parser& p, CommandLine& result) {
    result.mode = modeTable().front();
    for (const auto& [row, option] : p.modes) {
        if (!p.parser.isSet(*option)) continue;
        if (result.mode->option) {
            return QStringLiteral("--") + latin(result.mode->option) + QStringLiteral(" and --") +
                   latin(row->option) + QStringLiteral(": one at a time");
        }
        result.mode = row;
        const QString value = p.parser.value(*option);
        if (const std::string error = row->check(value); !error.empty()) {
            return QString::fromStdString(error);
        }
        result.options.values[row->option] = value;
    }
    return {};
}

// Options that belong to other modes than the chosen one.
QString checkCompanions(const Parser& p, const ModeRow* chosen) {
    for (const QString& given : p.parser.optionNames()) {
        QStringList owners;
        bool ownedByChosen = false;
        for (const ModeRow* r : modeTable()) {
            for (const char* own : r->companions) {
                if (latin(own) != given) continue;
                owners << QStringLiteral("--") + latin(r->option);
                ownedByChosen |= r == chosen;
            }
        }
        if (!owners.isEmpty() && !ownedByChosen) {
            return QStringLiteral("--") + given + QStringLiteral(" goes with ") +
                   owners.join(QStringLiteral(" or "));
        }
    }
    return {};
}

// The arguments after the options: the chosen mode's port or files, nothing else.
QString takePositionals(const Parser& p, const ModeRow* chosen, modes::Options& o) {
    QStringList positional = p.parser.positionalArguments();
    if (chosen->positional == ModeRow::Positional::Files) {
        if (positional.isEmpty()) {
            return QStringLiteral("--") + latin(chosen->option) +
                   QStringLiteral(" takes the files to read");
        }
        o.files = positional;
        positional.clear();
    }
    if (chosen->positional == ModeRow::Positional::Port && !positional.isEmpty()) {
        // COMn and nothing more: a mode text ("COM2:115200") is no port's name here.
        const QString named = positional.takeFirst();
        const auto n = named.size() == 4 ? line::portNumber(named.toStdString()) : std::nullopt;
        if (!n) {
            return (chosen->option ? QStringLiteral("--") + latin(chosen->option)
                                   : QStringLiteral("the window")) +
                   QStringLiteral(" takes a port COM1 to COM4, not '") + named + u'\'';
        }
        o.port = *n;
    }
    if (!positional.isEmpty()) {
        return QStringLiteral("unexpected argument '") + positional.constFirst() +
               QStringLiteral("'");
    }
    return {};
}

// The options several modes share, --port read once into port and device, and the program's own.
QString readOptions(const Parser& p, modes::Options& o) {
    o.csvPath = p.parser.value(*p.csv);
    o.pngPath = p.parser.value(*p.png);
    o.vcdPath = p.parser.value(*p.vcd);
    o.logPath = p.parser.value(*p.log);
    o.chart = p.parser.isSet(*p.chart);
    for (const QString& a : p.port ? p.parser.values(*p.port) : QStringList{}) {
        const qsizetype eq = a.indexOf(u'=');
        const auto n = eq == 4 ? line::portNumber(a.left(eq).toStdString()) : std::nullopt;
        if (!n || eq + 1 >= a.size()) {
            return QStringLiteral("--port takes COMn=device with n from 1 to 4");
        }
        o.portAssignments.push_back({*n, a.mid(eq + 1)});
    }
    for (const auto& [own, option] : p.own) {
        if (!p.parser.isSet(*option)) continue;
        const QString value = p.parser.value(*option);
        if (const std::string error = own->check(value); !error.empty()) {
            return QString::fromStdString(error);
        }
        o.values[own->name] = value;
    }
    return {};
}

// Every option's names, for "did you mean ...?".
QStringList knownOptions(const Parser& p) {
    QStringList names;
    for (const QCommandLineOption* o : {&p.help, &p.version}) names += o->names();
    for (const auto& m : p.modes) names += m.second->names();
    for (const auto& o : p.own) names += o.second->names();
    for (const auto* o : {&p.csv, &p.png, &p.chart, &p.vcd, &p.log, &p.port}) {
        if (*o) names += (*o)->names();
    }
    return names;
}

// What the parser refused, with the option meant where a slip made an unknown one.
QString parseError(const Parser& p) {
    QString text = p.parser.errorText();
    const QStringList unknown = p.parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString meant = nearestWord(unknown.constFirst(), knownOptions(p));
        if (!meant.isEmpty()) {
            text += QStringLiteral(" Did you mean --") + meant + QStringLiteral("?");
        }
    }
    return text;
}

// A value given twice would leave one of the two unchecked or unread: only --port repeats.
QString repeatedOption(const Parser& p) {
    const QStringList given = p.parser.optionNames();
    for (const QString& name : given) {
        if (name != QStringLiteral("port") && given.count(name) > 1) {
            return QStringLiteral("--") + name + QStringLiteral(" is given more than once");
        }
    }
    return {};
}

}  // namespace

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const ProgramInfo& program, const QStringList& arguments) {
    const QString name = QFileInfo(arguments.value(0)).fileName();
    const auto stop = [](int status, const QString& text) {
        CommandLine line;
        line.exitStatus = status;
        line.text = text.toStdString();
        return line;
    };
    const auto bad = [&](const QString& text) {
        return stop(2, name + QStringLiteral(": ") + text + QStringLiteral("\nTry '") + name +
                           QStringLiteral(" --help' for more information."));
    };
    Parser p;
    buildParser(p, program);
    if (!p.parser.parse(arguments)) return bad(parseError(p));
    if (p.parser.isSet(p.help)) {
        return stop(0, p.parser.helpText().replace(QStringLiteral("<executable_name>"), name));
    }
    if (p.parser.isSet(p.version)) return stop(0, name + QStringLiteral(" " BENCH_VERSION));
    // A value option given an empty value would silently mean "not given".
    for (const QString& o : p.parser.optionNames()) {
        for (const QString& value : p.parser.values(o)) {
            if (value.isEmpty())
                return bad(QStringLiteral("--") + o + QStringLiteral(" needs a value"));
        }
    }
    CommandLine result;
    QString error = repeatedOption(p);
    if (error.isEmpty()) error = chooseMode(p, result);
    if (error.isEmpty()) error = checkCompanions(p, result.mode);
    if (error.isEmpty()) error = takePositionals(p, result.mode, result.options);
    if (error.isEmpty()) error = readOptions(p, result.options);
    if (!error.isEmpty()) return bad(error);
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
