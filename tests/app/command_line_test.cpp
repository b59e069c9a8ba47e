// The command line of both programs, read in-process: help, version and every argument error, with
// the status and the words each must print.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/board_options.h"

namespace {

// What one parse came to, with the optionals of the parser's result flattened into plain values
// that an assertion can compare.
struct Parsed {
    int status = 0;  // the exit status of a command line that stops; 0 one that runs a mode
    std::string text;
    const char* mode = nullptr;  // the option of the mode it runs; nullptr for the window
};

// Parses as one of the two programs would. The simulated one brings its board options along and
// the real one an empty list, so an option such as --adapter is known to the first and refused by
// the second. The program's name goes in front of the arguments, as in argv, because the parser
// takes the whole list.
Parsed parse(bool simulated, const QStringList& arguments) {
    const app::ProgramInfo program =
        simulated ? app::ProgramInfo{app::Program::Simulated, app::boardOptions()}
                  : app::ProgramInfo{app::Program::RealPort, {}};
    const QString name = simulated ? QStringLiteral("i2c-bench-sim") : QStringLiteral("i2c-bench");
    const app::CommandLine line = app::parseCommandLine(program, QStringList{name} + arguments);
    // An empty exitStatus means the line goes on to run something. It becomes 0 here, the same
    // number --help gives, so status alone does not tell a help text from a mode that runs.
    Parsed p{line.exitStatus.value_or(0), line.text, nullptr};
    // The window is a mode too, but its option is null, so a null `mode` can mean the window as
    // well as a line that stopped.
    if (line.mode) p.mode = line.mode->option;
    return p;
}

// Each command line stops with its status and says the words given; a refused one says where
// help is.
struct Says {
    bool simulated;
    QStringList arguments;
    int status;
    // Looked for as a substring, so a row can end before the part that may change: "i2c-bench 1."
    // leaves the rest of the version open, and "takes one of: 16550" the names that follow.
    const char* says;  // in the text of that status
};

// These two names fill the first column of the tables, so that a row shows which program it is for
// instead of a bare true or false.
constexpr bool real = false;
constexpr bool sim = true;

// Runs each row through parse and compares status and text. The checks are EXPECT and not ASSERT,
// so one failing row does not hide those after it. All rows fail at the same source lines, which
// is why the joined arguments are printed with each failure.
void expectEachSays(const std::vector<Says>& cases) {
    for (const Says& c : cases) {
        const Parsed p = parse(c.simulated, c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(p.status, c.status) << what;
        EXPECT_NE(p.text.find(c.says), std::string::npos) << what << ": " << p.text;
        // Status 2 is a refused command line, and there the text must also point to help. The help
        // and version rows have status 0 and skip this.
        if (c.status == 2) {
            EXPECT_NE(p.text.find("Try '"), std::string::npos) << what << ": where help is";
        }
    }
}

// Help depends on the program: the real one must list its port mapping, the simulated one its own
// title and the --adapter option that comes with the board options.
TEST(CommandLine, HelpAndVersionSayWhatTheProgramTakes) {
    expectEachSays({
        {real, {QStringLiteral("--help")}, 0, "--port <COMn=device>"},
        {sim, {QStringLiteral("--help")}, 0, "SI4735 bench on a simulated receiver board"},
        {sim, {QStringLiteral("--help")}, 0, "--adapter <name>"},
        {real, {QStringLiteral("--version")}, 0, "i2c-bench 1."},
    });
}

TEST(CommandLine, PortsAreCom1ToCom4AndNothingElse) {
    // A port is given in two forms here: the real program's COMn=device mapping, and a bare word
    // for the window or a mode. COM7=/x has the right shape but a number above 4, ttyUSB0 has no
    // COMn= at all, and both get the same answer. COM2:115200 shows that a good beginning is not
    // enough, the whole word must be a port. --list-ports takes no port, so even a good one is a
    // surplus argument.
    expectEachSays({
        {real,
         {QStringLiteral("--port"), QStringLiteral("COM7=/x")},
         2,
         "--port takes COMn=device"},
        {real,
         {QStringLiteral("--port"), QStringLiteral("ttyUSB0")},
         2,
         "--port takes COMn=device"},
        {sim, {QStringLiteral("stray")}, 2, "the window takes a port COM1 to COM4, not 'stray'"},
        {sim,
         {QStringLiteral("--list-ports"), QStringLiteral("COM2")},
         2,
         "unexpected argument 'COM2'"},
        {sim,
         {QStringLiteral("--probe"), QStringLiteral("COM2:115200")},
         2,
         "--probe takes a port COM1 to COM4, not 'COM2:115200'"},
        {sim,
         {QStringLiteral("--probe"), QStringLiteral("COM9")},
         2,
         "--probe takes a port COM1 to COM4"},
    });
}

TEST(CommandLine, OneModeAtATimeEachOptionOnceAndWithItsMode) {
    // Some rows hold two errors, and the one named shows the order of the checks: "--sweep 0" and
    // "--board-fault bogus" have bad values, yet the repeat is what gets reported. Where a message
    // names two modes, it need not follow the command line: --set-property before --scan is
    // answered with "--scan and --set-property". --band may come once only, although the property
    // options it goes with can be repeated.
    expectEachSays({
        {sim,
         {QStringLiteral("--compare"), QStringLiteral("a.csv"), QStringLiteral("--png"),
          QStringLiteral("x.png"), QStringLiteral("--list-ports")},
         2,
         "--list-ports and --compare: one at a time"},
        {sim,
         {QStringLiteral("--sweep"), QStringLiteral("0"), QStringLiteral("--sweep"),
          QStringLiteral("FM:8750-10800:10")},
         2,
         "--sweep is given more than once"},
        {sim,
         {QStringLiteral("--board-fault"), QStringLiteral("bogus"), QStringLiteral("--board-fault"),
          QStringLiteral("no-chip")},
         2,
         "--board-fault is given more than once"},
        {sim,
         {QStringLiteral("--csv"), QStringLiteral("x.csv")},
         2,
         "--csv goes with --sweep or --watch"},
        {sim, {QStringLiteral("--chart")}, 2, "--chart goes with --watch"},
        {sim,
         {QStringLiteral("--probe"), QStringLiteral("--rds-line")},
         2,
         "--rds-line goes with the window"},
        {sim,
         {QStringLiteral("--probe"), QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9")},
         2,
         "one at a time"},
        {sim, {QStringLiteral("--compare")}, 2, "--compare takes the files to read"},
        {sim,
         {QStringLiteral("--scan"), QStringLiteral("--reply"), QStringLiteral("2")},
         2,
         "--reply goes with --command"},
        {sim,
         {QStringLiteral("--band"), QStringLiteral("FM")},
         2,
         "--band goes with --get-property or --set-property"},
        {sim,
         {QStringLiteral("--get-property"), QStringLiteral("1"), QStringLiteral("--band"),
          QStringLiteral("AM"), QStringLiteral("--band"), QStringLiteral("FM")},
         2,
         "--band is given more than once"},
        {sim,
         {QStringLiteral("--set-property"), QStringLiteral("1=2"), QStringLiteral("--scan")},
         2,
         "--scan and --set-property: one at a time"},
    });
}

// Pairs that make no sense are refused as the command line is read, never dropped in silence.
TEST(CommandLine, WhatCannotGoTogetherIsRefusedAsItIsRead) {
    // Lets a row be written with plain literals. fromLatin1 keeps them exact because each word
    // here is ASCII.
    const auto words = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* w : list) out << QString::fromLatin1(w);
        return out;
    };
    // --compare, --list-ports and --rds-decode do not use the bus, so options that record or time
    // it are refused with them. --json and --seconds belong to --rds alone, while --rbds also goes
    // with --rds-decode. A device of one blank counts as no device, and since the message repeats
    // the argument as typed, it has two spaces before "names".
    expectEachSays({
        {sim, words({"--rds", "FM:91.4", "--rds-decode", "x.txt"}), 2,
         "--rds and --rds-decode: one at a time"},
        {sim, words({"--rds-decode", "x.txt", "--json"}), 2, "--json goes with --rds"},
        {sim, words({"--rds-decode", "x.txt", "--seconds", "5"}), 2, "--seconds goes with --rds"},
        {sim, words({"--sweep", "AM:531-540:9", "--rbds"}), 2,
         "--rbds goes with --rds or --rds-decode"},
        {sim, words({"--rds", "FM:91.4", "--hex", "--json"}), 2, "--hex and --json: one at a time"},
        {sim, words({"--rds", "FM:91.4", "--seconds", "0"}), 2,
         "--seconds takes a time over 0 s, up to 86400 s, not '0'"},
        {sim, words({"--compare", "a.csv", "--png", "a.png", "--vcd", "t.vcd"}), 2,
         "--vcd goes with the window and the modes that use the bus, not --compare"},
        {sim, words({"--list-ports", "--log", "-"}), 2,
         "--log goes with the window and the modes that use the bus, not --list-ports"},
        {sim, words({"--rds-decode", "x.txt", "--bus-step", "0.01"}), 2,
         "--bus-step goes with the window and the modes that use the bus, not --rds-decode"},
        {real, words({"--port", "COM2="}), 2, "--port COM2= names no device"},
        {real, words({"--port", "COM2= "}), 2, "--port COM2=  names no device"},
        {real, words({"--port", "COM2=/dev/x", "--port", "COM2=/dev/y"}), 2,
         "--port names COM2 twice"},
        {real, words({"--port", "COM9=/dev/x"}), 2,
         "--port takes COMn=device with n from 1 to 4, not 'COM9=/dev/x'"},
    });
    // The accepted side of the --rbds row above: with --rds-decode it must pass. Without this
    // check, a parser that refused --rbds everywhere would still satisfy the table.
    EXPECT_EQ(parse(sim, words({"--rds-decode", "x.txt", "--rbds"})).status, 0);
}

TEST(CommandLine, ValuesAreCheckedBeforeAnythingRuns) {
    // "nan" and "inf" are words that number parsers commonly accept, so the range check has to
    // catch them. A NaN is neither below 1 nor above 100000, and a check that asks only those two
    // questions would let it through. 0.5 uH is an ordinary number just under the range. The sweep
    // step 0.105 MHz is finer than the 0.01 MHz grid. For --bus-step, "fast" is no number, and 0.5
    // is one but above 0.2 ms.
    expectEachSays({
        {sim,
         {QStringLiteral("--mw-coil"), QStringLiteral("nan")},
         2,
         "--mw-coil takes a coil from 1 to 100000 uH"},
        {sim,
         {QStringLiteral("--mw-coil"), QStringLiteral("inf")},
         2,
         "--mw-coil takes a coil from 1 to 100000 uH"},
        {sim,
         {QStringLiteral("--sweep"), QStringLiteral("FM:87.5-108:0.105")},
         2,
         "FM in MHz with a decimal point to 0.01 MHz"},
        {sim,
         {QStringLiteral("--sweep"), QStringLiteral("XM:1-2:1")},
         2,
         "unknown band 'XM': FM or AM"},
        {sim,
         {QStringLiteral("--board-fault"), QStringLiteral("bogus")},
         2,
         "--board-fault takes one of: no-chip"},
        {sim,
         {QStringLiteral("--mw-coil"), QStringLiteral("0.5")},
         2,
         "--mw-coil takes a coil from 1 to 100000 uH"},
        {sim,
         {QStringLiteral("--adapter"), QStringLiteral("bogus")},
         2,
         "--adapter takes one of: 16550"},
        {sim,
         {QStringLiteral("--bus-step"), QStringLiteral("fast")},
         2,
         "--bus-step takes a step from 0.001 ms to 0.2 ms (in ms), 'auto'"},
        {sim,
         {QStringLiteral("--bus-step"), QStringLiteral("0.5"), QStringLiteral("--sweep"),
          QStringLiteral("AM:531-540:9")},
         2,
         "--bus-step takes a step from 0.001 ms to 0.2 ms"},
    });
    // A value option given an empty value would silently mean "not given".
    for (const char* option : {"--csv", "--vcd", "--log", "--png"}) {
        // The empty string is an argument of its own, as `--csv ""` gives from a shell. The option
        // therefore does have something after it, and the parser must look at the text to see that
        // it is empty.
        const Parsed p = parse(sim, {QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9"),
                                     QString::fromLatin1(option), QString()});
        EXPECT_EQ(p.status, 2) << option;
        EXPECT_NE(p.text.find(std::string(option) + " needs a value"), std::string::npos) << p.text;
    }
}

TEST(CommandLine, BusToolsCheckWhatTheyTakeBeforeAPortOpens) {
    // Several values sit one past a limit: 0x80 after the last 7-bit address 0x7f, and 65536 or
    // 0x10000 after the 16-bit maximum 65535. "100" has three hex digits, more than a byte holds.
    // The -1 after --reply must be read as its value and refused for its range, not taken for an
    // unknown option. "--transfer COM2" has a port but no messages, so it gets the same complaint
    // as --transfer alone.
    expectEachSays({
        // The bus tools: what they take is checked before a port is opened.
        {sim,
         {QStringLiteral("--transfer"), QStringLiteral("w1@0x80"), QStringLiteral("1")},
         2,
         "the address 0x80 is above 0x7f"},
        {sim, {QStringLiteral("--transfer")}, 2, "--transfer takes the messages to send"},
        {sim, {QStringLiteral("--transfer"), QStringLiteral("COM2")}, 2, "takes the messages"},
        {sim, {QStringLiteral("--command")}, 2, "--command takes the command's bytes in hex"},
        {sim, {QStringLiteral("--command"), QStringLiteral("100")}, 2, "'100' is not a hex byte"},
        {sim,
         {QStringLiteral("--command"), QStringLiteral("10"), QStringLiteral("--reply"),
          QStringLiteral("-1")},
         2,
         "--reply takes how many bytes follow the status, 0 to 15"},
        {sim,
         {QStringLiteral("--get-property"), QStringLiteral("65536")},
         2,
         "the property 65536 is out of range"},
        {sim,
         {QStringLiteral("--set-property"), QStringLiteral("0x4000=0x10000")},
         2,
         "the value 0x10000 is out of range"},
        {sim,
         {QStringLiteral("--set-property"), QStringLiteral("0x4000:5")},
         2,
         "--set-property takes P=V"},
        {sim,
         {QStringLiteral("--get-property"), QStringLiteral("1"), QStringLiteral("--band"),
          QStringLiteral("LW")},
         2,
         "--band takes FM or AM, not 'LW'"},
    });
}

// Every option is in the list of the nearest: the modes, the options of one mode, the program's
// own.
TEST(CommandLine, ASlipNamesTheNearestOptionAModesOwnIncluded) {
    // The slips are a letter left out, as in "swep", or two letters swapped, as in "scna". The
    // values after them must not draw a complaint of their own first. --adapter is spelt correctly
    // but unknown to the real program, which was given no board options.
    expectEachSays({
        {sim, {QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {sim,
         {QStringLiteral("--swep"), QStringLiteral("AM:531-540:9")},
         2,
         "Did you mean --sweep?"},
        {real,
         {QStringLiteral("--adapter"), QStringLiteral("ch340")},
         2,
         "Unknown option 'adapter'"},
        {sim, {QStringLiteral("--scna")}, 2, "Did you mean --scan?"},
        {sim,
         {QStringLiteral("--set-propery"), QStringLiteral("0x4000=1")},
         2,
         "Did you mean --set-property?"},
        {sim, {QStringLiteral("--bnad"), QStringLiteral("FM")}, 2, "Did you mean --band?"},
        {sim, {QStringLiteral("--repyl"), QStringLiteral("2")}, 2, "Did you mean --reply?"},
        {sim,
         {QStringLiteral("--bord-fault"), QStringLiteral("no-chip")},
         2,
         "Did you mean --board-fault?"},
    });
}

// The simulated board's program's command line.
app::CommandLine simulatedLine(const QStringList& arguments) {
    // Built on the first call and kept until the program ends, so it outlives each CommandLine
    // returned from here, should one refer to it.
    static const app::ProgramInfo simulated{app::Program::Simulated, app::boardOptions()};
    return app::parseCommandLine(simulated, QStringList{QStringLiteral("i2c-bench-sim")} + arguments);
}

// The accepted side of the refusals above: exitStatus stays empty, `mode` tells what will run, and
// `options` holds what came with it.
TEST(CommandLine, EachModeTakesItsValueItsPortOrItsFiles) {
    const auto line = simulatedLine;
    // ASSERT and not EXPECT, because the next line reads through `mode`, which must not be done
    // when it is empty.
    ASSERT_TRUE(line({}).mode);
    EXPECT_EQ(line({}).mode->option, nullptr) << "the window";
    // Every mode that opens a port takes one.
    for (const char* mode : {"--probe", "--sweep", "--watch", "--scan"}) {
        QStringList arguments{QString::fromLatin1(mode)};
        // These two modes need a value before the port. Without it COM3 would come right after
        // --sweep or --watch, in the place of that value.
        if (QString::fromLatin1(mode) == QStringLiteral("--sweep")) {
            arguments << QStringLiteral("FM:87.5-108:0.1");
        } else if (QString::fromLatin1(mode) == QStringLiteral("--watch")) {
            arguments << QStringLiteral("FM:91.4");
        }
        const app::CommandLine c = line(arguments + QStringList{QStringLiteral("COM3")});
        EXPECT_FALSE(c.exitStatus) << mode << ": " << c.text;
        ASSERT_TRUE(c.mode) << mode << ": " << c.text;
        // `mode + 2` steps over the two dashes: "--probe" is compared as "probe", the form in
        // which options are named once parsed.
        EXPECT_STREQ(c.mode->option, mode + 2);
        EXPECT_EQ(c.options.port, 3) << mode;
    }
    // With no mode option on the line, a lone port word still belongs to the window.
    EXPECT_EQ(line({QStringLiteral("COM4")}).options.port, 4) << "the window";
    EXPECT_FALSE(line({}).options.rdsLine);
    EXPECT_TRUE(line({QStringLiteral("--rds-line")}).options.rdsLine) << "the window reads RDS";
    // One line with three kinds of option: the mode with its value, an option of that mode, and
    // one of the board. The values are expected back as the text typed, the sweep's range
    // included.
    const app::CommandLine sweep =
        line({QStringLiteral("--sweep"), QStringLiteral("FM:8750-8800:10"), QStringLiteral("--csv"),
              QStringLiteral("fm.csv"), QStringLiteral("--adapter"), QStringLiteral("ch340")});
    ASSERT_TRUE(sweep.mode) << sweep.text;
    EXPECT_STREQ(sweep.mode->option, "sweep");
    EXPECT_EQ(sweep.options.value("sweep"), QStringLiteral("FM:8750-8800:10"));
    EXPECT_EQ(sweep.options.csvPath, QStringLiteral("fm.csv"));
    EXPECT_EQ(sweep.options.value("adapter"), QStringLiteral("ch340"));
    const app::CommandLine compare =
        line({QStringLiteral("--compare"), QStringLiteral("a.csv"), QStringLiteral("b.csv"),
              QStringLiteral("--png"), QStringLiteral("ab.png")});
    // The files are the words after --compare up to the next option, in the order given. ab.png is
    // the value of --png and must not turn up among them.
    EXPECT_EQ(compare.options.files,
              (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv")}));
}

TEST(CommandLine, PortMappingsWordsAndPropertyStepsKeepTheirOrder) {
    const auto line = simulatedLine;
    // --port may be repeated as long as each one maps another COMn; the same one twice is refused
    // in an earlier test. "default" is kept as a plain word in the place of a device.
    const app::CommandLine ports = app::parseCommandLine(
        {app::Program::RealPort, {}},
        {QStringLiteral("i2c-bench"), QStringLiteral("--port"), QStringLiteral("COM2=/dev/ttyUSB0"),
         QStringLiteral("--port"), QStringLiteral("COM4=default")});
    // Words first, then perhaps the port; property steps in the order given, repeats kept.
    const app::CommandLine transfer =
        line({QStringLiteral("--transfer"), QStringLiteral("w2@0x50"), QStringLiteral("0x10"),
              QStringLiteral("0x42"), QStringLiteral("r1"), QStringLiteral("COM3")});
    // The last word, COM3, reads as a port and goes to `port`. The four before it stay in `words`
    // exactly as typed, so 0x10 is still text here and not yet a number.
    ASSERT_TRUE(transfer.mode) << transfer.text;
    EXPECT_STREQ(transfer.mode->option, "transfer") << transfer.text;
    EXPECT_EQ(transfer.options.words,
              (QStringList{QStringLiteral("w2@0x50"), QStringLiteral("0x10"),
                           QStringLiteral("0x42"), QStringLiteral("r1")}));
    EXPECT_EQ(transfer.options.port, 3);
    const app::CommandLine command = line({QStringLiteral("--command"), QStringLiteral("10"),
                                           QStringLiteral("--reply"), QStringLiteral("8")});
    EXPECT_EQ(command.options.words, QStringList{QStringLiteral("10")});
    EXPECT_EQ(command.options.value("reply"), QStringLiteral("8"));
    // No port was given, and the parser leaves it empty instead of filling in a number. The 10
    // stays a command byte and the 8 belongs to --reply.
    EXPECT_FALSE(command.options.port);
    const app::CommandLine properties =
        line({QStringLiteral("--set-property"), QStringLiteral("0x4000=48"),
              QStringLiteral("--get-property"), QStringLiteral("0x4000"), QStringLiteral("--band"),
              QStringLiteral("FM"), QStringLiteral("--set-property"), QStringLiteral("0x4000=0"),
              QStringLiteral("--get-property"), QStringLiteral("0x1100"), QStringLiteral("COM1")});
    ASSERT_TRUE(properties.mode) << properties.text;
    // Setting and getting properties can share a line and then count as one mode. It goes by the
    // name get-property even though this line begins with --set-property.
    EXPECT_STREQ(properties.mode->option, "get-property") << properties.text;
    // A list of pairs and not a map, since both the order and the repeats matter: 0x4000 is set to
    // 48, read, then set to 0. Keyed by option name, the second set-property would collide with
    // the first. --band keeps its place among the steps, while the closing COM1 is not a step and
    // is checked on its own.
    const std::vector<std::pair<std::string, QString>> given{
        {"set-property", QStringLiteral("0x4000=48")},
        {"get-property", QStringLiteral("0x4000")},
        {"band", QStringLiteral("FM")},
        {"set-property", QStringLiteral("0x4000=0")},
        {"get-property", QStringLiteral("0x1100")},
    };
    EXPECT_EQ(properties.options.given, given);
    EXPECT_EQ(properties.options.port, 1);
    // ASSERT, because the lines below index the list and reading past its end is undefined.
    ASSERT_EQ(ports.options.portAssignments.size(), 2u);
    EXPECT_EQ(ports.options.portAssignments[0].port, 2);
    EXPECT_EQ(ports.options.portAssignments[0].device, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ports.options.portAssignments[1].port, 4);
    EXPECT_EQ(ports.options.portAssignments[1].device, QStringLiteral("default"));
}

}  // namespace
