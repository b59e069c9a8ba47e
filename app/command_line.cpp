/*
 * Turns the arguments into a CommandLine: either a mode with its options, or a text and status to
 * stop with. parseCommandLine registers the options with a QCommandLineParser, lets it split the
 * arguments, then runs a chain of checks over the result: repeats, the mode, options of other
 * modes, positional arguments, and last the shared and program options. Each step returns an empty
 * string when content, and the first message ends the chain. Later steps lean on earlier ones,
 * above all on the mode already being chosen. Parser keeps the option objects alive while the
 * steps query them.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <memory>

#include "app/mode_table.h"
#include "app/nearest_word.h"
#include "line/port_text.h"

#ifndef BENCH_VERSION
// Has to be a string literal, since it is pasted onto another literal where the version is
// printed.
#define BENCH_VERSION "0"
#endif

namespace app {
namespace {

using modes::ModeRow;

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// A null valueName makes a flag. With a name, Qt expects a value, either after '=' or as the next
// argument.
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
    // Filled in table order. Rows without an option have no entry here.
    std::vector<std::pair<const ModeRow*, std::unique_ptr<QCommandLineOption>>> modes;
    struct OwnOption {
        const ModeRow* row;
        const modes::ModeOption* option;
        std::unique_ptr<QCommandLineOption> parsed;
    };
    std::vector<OwnOption> modeOwn;  // the options of one mode beyond its own
    // Points into ProgramInfo::own, so the program's description has to outlive this Parser.
    std::vector<std::pair<const ProgramOption*, std::unique_ptr<QCommandLineOption>>> own;
    std::vector<std::unique_ptr<QCommandLineOption>> shared;  // modes::sharedOptions()
    // Stays null for the simulated program. There --port is not registered, so the parser refuses
    // it as unknown.
    std::unique_ptr<QCommandLineOption> port;
};

void addSharedOptions(Parser& p, bool real) {
    for (const modes::SharedOption& o : modes::sharedOptions()) {
        p.shared.emplace_back(optionOf(o.name, latin(o.help), o.valueName));
        p.parser.addOption(*p.shared.back());
    }
    if (!real) return;
    p.port =
        optionOf("port",
                 QStringLiteral("Use <device> for COMn (n = 1..4), e.g. COM2=/dev/ttyUSB0, or "
                                "COM2=ftdi:SERIAL for an FTDI chip in bit-bang, and remember it "
                                "(by /dev/serial/by-id where it can); COMn=default forgets it. "
                                "May be given for each port."),
                 "COMn=device");
    p.parser.addOption(*p.port);
}

// "the window, --probe, --sweep and --watch": every mode that takes a port after its options.
QString modesThatOpenAPort() {
    QStringList names;
    for (const ModeRow* row : modeTable()) {
        // Modes that take words count too, because takePositionals accepts a port after the words.
        if (row->positional != ModeRow::Positional::Port &&
            row->positional != ModeRow::Positional::Words) {
            continue;
        }
        names << (row->option ? QStringLiteral("--") + latin(row->option)
                              : QStringLiteral("the window"));
    }
    // The last name is split off to be joined with "and". takeLast needs a non-empty list, which
    // holds as long as some row takes a port or words.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

void buildParser(Parser& p, const ProgramInfo& program) {
    const bool real = program.kind == Program::RealPort;
    p.parser.setApplicationDescription(
        (real ? QStringLiteral("SI4735 bench: I2C on the modem lines of a serial port "
                               "(DTR = SDA, RTS = SCL, CTS reads SDA, TXD = reset).")
              : QStringLiteral("SI4735 bench on a simulated receiver board attached to COM2.")) +
        QStringLiteral("\nWithout a mode it shows the bench's window."));
    p.parser.addPositionalArgument(QStringLiteral("COMn"),
                                   QStringLiteral("The port to open (COM1 to COM4) instead of "
                                                  "COM2, else COM1: for ") +
                                       modesThatOpenAPort() + u'.',
                                   QStringLiteral("[COMn]"));
    p.parser.addOption(p.help);
    p.parser.addOption(p.version);
    for (const ModeRow* row : modeTable()) {
        // A row without an option is reached by giving no mode at all, so there is nothing to
        // register, and its own list is passed over as well.
        if (!row->option) continue;
        p.modes.emplace_back(row, optionOf(row->option, latin(row->help), row->valueName));
        p.parser.addOption(*p.modes.back().second);
        for (const modes::ModeOption& own : row->own) {
            p.modeOwn.push_back({row, &own, optionOf(own.name, latin(own.help), own.valueName)});
            p.parser.addOption(*p.modeOwn.back().parsed);
        }
    }
    addSharedOptions(p, real);
    // The loop variable must stay a reference: its address is stored, and a copy would be gone
    // after the pass.
    for (const ProgramOption& o : program.own) {
        p.own.emplace_back(&o, optionOf(o.name, o.help, o.valueName));
        p.parser.addOption(*p.own.back().second);
    }
}

// The option given that asks for `row`, if any: its own, or one of its options that choose it.
QString askingOption(const Parser& p, const ModeRow* row) {
    for (const auto& [r, option] : p.modes) {
        if (r == row && p.parser.isSet(*option)) return latin(row->option);
    }
    // An own option marked choosesMode selects its mode without the mode's main option being
    // given. Other own options never do, and are left to checkCompanions.
    for (const Parser::OwnOption& o : p.modeOwn) {
        if (o.row == row && o.option->choosesMode && p.parser.isSet(*o.parsed)) {
            return latin(o.option->name);
        }
    }
    return {};
}

// Every value given to `name`, each checked by `check` where there is one.
QString checkValues(const Parser& p, const QString& name,
                    std::string (*check)(const QString& value)) {
    // A mode without a check takes any value. An option that was not given has no values, so it
    // passes the loop below untouched.
    if (!check) return {};
    for (const QString& value : p.parser.values(name)) {
        if (const std::string error = check(value); !error.empty()) {
            return QString::fromStdString(error);
        }
    }
    return {};
}

// The chosen mode's option and its own options, in the order given, into `given`; the last
// value of each into `values`.
void takeModeValues(const Parser& p, const ModeRow* row, modes::Options& o) {
    QStringList names;
    if (row->option) names << latin(row->option);
    for (const modes::ModeOption& own : row->own) names << latin(own.name);
    // Counts how many values of each name have been used up. Qt lists a name once per occurrence,
    // but hands over all its values together, so the two have to be paired again. For "--a 1 --b 2
    // --a 3" the passes take a's value 0, b's value 0, then a's value 1, and `given` becomes a=1,
    // b=2, a=3.
    std::map<QString, qsizetype> taken;
    for (const QString& name : p.parser.optionNames()) {
        if (!names.contains(name)) continue;
        const QStringList values = p.parser.values(name);
        // A flag has no values; value() then gives an empty string instead of reading past the
        // end.
        const QString value = values.value(taken[name]++);
        o.given.emplace_back(name.toStdString(), value);
        // Overwrites on each pass, so the last value given is the one that stays.
        o.values[name.toStdString()] = value;
    }
}

// The mode asked for (one at most), its values checked. Empty, or what is wrong.
QString chooseMode(const Parser& p, CommandLine& result) {
    // The first row of the table is the mode used when no other is asked for.
    result.mode = modeTable().front();
    QString chosenBy;
    for (const ModeRow* row : modeTable()) {
        // Each row is asked once, so a mode's main option and its own choosing option may be given
        // together; only two different rows clash.
        const QString asking = row->option ? askingOption(p, row) : QString();
        if (asking.isEmpty()) continue;
        if (!chosenBy.isEmpty()) {
            return QStringLiteral("--") + chosenBy + QStringLiteral(" and --") + asking +
                   QStringLiteral(": one at a time");
        }
        chosenBy = asking;
        result.mode = row;
    }
    const ModeRow* row = result.mode;
    // The mode without an option has no values to check or take, so result.options stays as it
    // was.
    if (!row->option) return {};
    QString error = checkValues(p, latin(row->option), row->check);
    for (const modes::ModeOption& own : row->own) {
        if (error.isEmpty()) error = checkValues(p, latin(own.name), own.check);
    }
    // Values are taken only after every check has passed. A later error still discards them, since
    // the caller then returns a fresh CommandLine.
    if (error.isEmpty()) takeModeValues(p, row, result.options);
    // Pairs of options within this one mode that exclude each other.
    for (const auto& [a, b] : row->oneOf) {
        if (error.isEmpty() && p.parser.isSet(latin(a)) && p.parser.isSet(latin(b))) {
            error = QStringLiteral("--%1 and --%2: one at a time").arg(latin(a), latin(b));
        }
    }
    return error;
}

// Options that belong to other modes than the chosen one.
QString checkCompanions(const Parser& p, const ModeRow* chosen) {
    for (const QString& given : p.parser.optionNames()) {
        QStringList owners;
        bool ownedByChosen = false;
        for (const ModeRow* r : modeTable()) {
            // A copy, because the mode's own options are appended to its companions for this test
            // alone.
            std::vector<const char*> taken = r->companions;
            for (const modes::ModeOption& own : r->own) {
                // Options that choose a mode are left out: chooseMode has already settled them,
                // either by picking their mode or by reporting a clash.
                if (!own.choosesMode) taken.push_back(own.name);
            }
            for (const char* own : taken) {
                if (latin(own) != given) continue;
                owners << (r->option ? QStringLiteral("--") + latin(r->option)
                                     : QStringLiteral("the window"));
                // An option that chooses the mode would also make the given one valid, so the
                // message offers it next to the mode's main option.
                for (const modes::ModeOption& asking : r->own) {
                    if (asking.choosesMode) owners << QStringLiteral("--") + latin(asking.name);
                }
                // An option may belong to several modes, and one match with the chosen mode is
                // enough. Pointers can be compared because both come from the same table.
                ownedByChosen |= r == chosen;
            }
        }
        // No owners means a mode's main option, a shared option or one of the program's own, which
        // are not judged here. Otherwise, an option owned by --sweep and --watch but given with a
        // third mode yields "goes with --sweep or --watch".
        if (!owners.isEmpty() && !ownedByChosen) {
            return QStringLiteral("--") + given + QStringLiteral(" goes with ") +
                   owners.join(QStringLiteral(" or "));
        }
    }
    // The options of the bus go with what drives it: elsewhere they would record nothing.
    for (const modes::SharedOption& o : modes::sharedOptions()) {
        if (o.bus && !chosen->onBus && p.parser.isSet(latin(o.name))) {
            return QStringLiteral(
                       "--%1 goes with the window and the modes that use the bus, not "
                       "--%2")
                .arg(latin(o.name), latin(chosen->option));
        }
    }
    return {};
}

std::optional<int> portOf(const QString& word) {
    return line::portOfName(word.toStdString());
}

// The arguments after the options: the chosen mode's port, files or words, nothing else.
QString takePositionals(const Parser& p, const ModeRow* chosen, modes::Options& o) {
    // Each kind of mode removes what it accepts from this list, and whatever remains at the end is
    // reported as unexpected.
    QStringList positional = p.parser.positionalArguments();
    if (chosen->positional == ModeRow::Positional::Files) {
        if (positional.isEmpty()) {
            return QStringLiteral("--") + latin(chosen->option) +
                   QStringLiteral(" takes the files to read");
        }
        o.files = positional;
        positional.clear();
    }
    if (chosen->positional == ModeRow::Positional::Words) {
        // The words, then perhaps the port: a word is never COMn.
        if (!positional.isEmpty() && portOf(positional.constLast())) {
            // Taken off before the test for emptiness, so that a lone "COM2" counts as a port
            // without words and is refused. With "a b COM2" the port is 2 and the words are a and
            // b.
            o.port = portOf(positional.takeLast());
        }
        if (positional.isEmpty()) {
            return QStringLiteral("--") + latin(chosen->option) + QStringLiteral(" takes ") +
                   latin(chosen->wordsAre);
        }
        if (chosen->checkWords) {
            if (const std::string error = chosen->checkWords(positional); !error.empty()) {
                return QString::fromStdString(error);
            }
        }
        o.words = positional;
        positional.clear();
    }
    if (chosen->positional == ModeRow::Positional::Port && !positional.isEmpty()) {
        // Only the first argument can be the port; a second one stays in the list and is refused
        // below.
        const QString named = positional.takeFirst();
        const auto n = portOf(named);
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
    for (const modes::SharedOption& shared : modes::sharedOptions()) {
        const QString name = latin(shared.name);
        // The table names the member of Options to fill. An option that was not given stores an
        // empty string.
        if (shared.value) o.*shared.value = p.parser.value(name);
        // The check reads the value back through shared.value, so it has to run after the store
        // above, and a row with a check needs a value member too.
        if (const std::string e = shared.check && p.parser.isSet(name)
                                      ? shared.check(o.*shared.value)
                                      : std::string();
            !e.empty())
            return QString::fromStdString(e);
        if (shared.flag) o.*shared.flag = p.parser.isSet(name);
    }
    // Without a registered --port the list is empty and the loop does nothing.
    for (const QString& a : p.port ? p.parser.values(*p.port) : QStringList{}) {
        const qsizetype eq = a.indexOf(u'=');
        // 0 stands for both a missing '=' and a name that is not a port, so one message covers the
        // two. The split is at the first '=': "COM2=/dev/ttyUSB0" has eq 4, giving port 2 and the
        // device after it. A device name may therefore contain '=' itself.
        const int n = eq < 0 ? 0 : line::portOfName(a.left(eq).toStdString()).value_or(0);
        const QString device = a.mid(eq + 1).trimmed();
        if (n == 0)
            return QStringLiteral("--port takes COMn=device with n from 1 to 4, not '%1'").arg(a);
        if (device.isEmpty()) return QStringLiteral("--port %1 names no device").arg(a);
        // --port may repeat, but only for different ports: two devices for one COMn would leave it
        // unclear which is meant.
        for (const modes::PortAssignment& before : o.portAssignments) {
            if (before.port == n) return QStringLiteral("--port names COM%1 twice").arg(n);
        }
        o.portAssignments.push_back({n, device});
    }
    for (const auto& [own, option] : p.own) {
        if (!p.parser.isSet(*option)) continue;
        const QString value = p.parser.value(*option);
        // Called without a test for an empty function, so each ProgramOption has to bring a check.
        if (const std::string error = own->check(value); !error.empty()) {
            return QString::fromStdString(error);
        }
        // Goes into the same map as the mode's values, so a name must not be used by both.
        o.values[own->name] = value;
    }
    return {};
}

// Every option's names, for "did you mean ...?".
QStringList knownOptions(const Parser& p) {
    QStringList names;
    for (const QCommandLineOption* o : {&p.help, &p.version}) names += o->names();
    for (const auto& m : p.modes) names += m.second->names();
    for (const auto& m : p.modeOwn) names += m.parsed->names();
    for (const auto& o : p.own) names += o.second->names();
    for (const auto& o : p.shared) names += o->names();
    if (p.port) names += p.port->names();
    return names;
}

// What the parser refused, with the option meant where a slip made an unknown one.
QString parseError(const Parser& p) {
    QString text = p.parser.errorText();
    const QStringList unknown = p.parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // Only the first unknown option gets a suggestion; an empty result means there is none to
        // offer.
        const QString meant = nearestWord(unknown.constFirst(), knownOptions(p));
        if (!meant.isEmpty()) {
            text += QStringLiteral(" Did you mean --") + meant + QStringLiteral("?");
        }
    }
    return text;
}

// A value given twice would leave one of the two unchecked or unread: only --port and the
// options of a mode that keeps every value repeat.
QString repeatedOption(const Parser& p) {
    // Names not in this list may be given once, flags included.
    QStringList repeatable{QStringLiteral("port")};
    for (const auto& [row, option] : p.modes) {
        if (row->repeats) repeatable += option->names();
    }
    for (const auto& m : p.modeOwn) {
        // names() brings in every spelling of the option, since optionNames reports the one that
        // was typed.
        if (m.option->repeatable) repeatable += m.parsed->names();
    }
    const QStringList given = p.parser.optionNames();
    for (const QString& name : given) {
        // optionNames holds one entry per occurrence, so a count of 2 means the option was given
        // twice.
        if (!repeatable.contains(name) && given.count(name) > 1) {
            return QStringLiteral("--") + name + QStringLiteral(" is given more than once");
        }
    }
    return {};
}

}  // namespace

// Keeps the program name at index 0, where the parser expects it and parseCommandLine takes the
// name for its messages.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const ProgramInfo& program, const QStringList& arguments) {
    // value(0) gives an empty string for an empty list, where indexing would be out of bounds.
    const QString name = QFileInfo(arguments.value(0)).fileName();
    const auto stop = [](int status, const QString& text) {
        CommandLine line;
        line.exitStatus = status;
        line.text = text.toStdString();
        return line;
    };
    // For refused arguments: status 2, which stopWith sends to standard error.
    const auto bad = [&](const QString& text) {
        return stop(2, name + QStringLiteral(": ") + text + QStringLiteral("\nTry '") + name +
                           QStringLiteral(" --help' for more information."));
    };
    Parser p;
    buildParser(p, program);
    // parse() only reports failure, whereas Qt's process() would print and exit by itself.
    if (!p.parser.parse(arguments)) return bad(parseError(p));
    // Help and version come before the checks below, so "--help" still works beside two clashing
    // modes. An unknown option is refused earlier.
    if (p.parser.isSet(p.help)) {
        // Qt writes this placeholder into the usage line when there is no application object to
        // ask for the name.
        return stop(0, p.parser.helpText().replace(QStringLiteral("<executable_name>"), name));
    }
    if (p.parser.isSet(p.version)) return stop(0, name + QStringLiteral(" " BENCH_VERSION));
    // A value option given an empty value would silently mean "not given".
    for (const QString& o : p.parser.optionNames()) {
        // Flags have no values, so the loop passes them by.
        for (const QString& value : p.parser.values(o)) {
            if (value.isEmpty())
                return bad(QStringLiteral("--") + o + QStringLiteral(" needs a value"));
        }
    }
    CommandLine result;
    // The order matters. Repeats go first because later steps read a single value where only one
    // is allowed, and the mode is chosen before the two steps that are given result.mode.
    QString error = repeatedOption(p);
    if (error.isEmpty()) error = chooseMode(p, result);
    if (error.isEmpty()) error = checkCompanions(p, result.mode);
    if (error.isEmpty()) error = takePositionals(p, result.mode, result.options);
    if (error.isEmpty()) error = readOptions(p, result.options);
    if (!error.isEmpty()) return bad(error);
    // exitStatus is still unset here, which tells the caller to run the mode instead of stopping.
    return result;
}

int stopWith(const CommandLine& commandLine) {
    const int status = commandLine.exitStatus.value_or(0);
    std::FILE* out = status == 0 ? stdout : stderr;
    std::fprintf(out, "%s", commandLine.text.c_str());
    // Adds the closing newline only where the text lacks one. The test for empty text comes first
    // because back() on an empty string is undefined.
    if (!commandLine.text.empty() && commandLine.text.back() != '\n') std::fputc('\n', out);
    return status;
}

}  // namespace app
