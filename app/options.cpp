#include "app/options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace app {
namespace {

CommandLine stop(int status, const QString& text) {
    return {status, text.toStdString(), {}};
}

}  // namespace

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(Program program, const QStringList& arguments) {
    const bool real = program == Program::RealPort;
    const QString name = QFileInfo(arguments.value(0)).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        real ? QStringLiteral("SI4735 bench: I2C on the modem lines of a serial port "
                              "(DTR = SDA, RTS = SCL, CTS reads SDA, TXD = reset).")
             : QStringLiteral("SI4735 bench on a simulated receiver board attached to COM2."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    parser.addOption(help);
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use <device> for COMn (n = 1..4), e.g. "
                                                 "COM2=/dev/ttyUSB0. May be given for each port."),
                                  QStringLiteral("COMn=device"));
    const QCommandLineOption vcd(QStringLiteral("vcd"),
                                 QStringLiteral("Record SCL, SDA and RST of the session to <file> "
                                                "(value change dump, opens in PulseView)."),
                                 QStringLiteral("file"));
    if (real) {
        parser.addOption(port);
    } else {
        parser.addOption(vcd);
    }

    if (!parser.parse(arguments)) return stop(2, name + QStringLiteral(": ") + parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), name);
        return stop(0, text);
    }
    if (!parser.positionalArguments().isEmpty()) {
        return stop(2, name + QStringLiteral(": unexpected argument '") +
                           parser.positionalArguments().constFirst() + QStringLiteral("'"));
    }

    CommandLine result;
    if (real && !line::SerialLine::remapPorts(result.options.ports, parser.values(port))) {
        return stop(2, name + QStringLiteral(": --port takes COMn=device with n from 1 to 4"));
    }
    if (!real) result.options.vcdPath = parser.value(vcd);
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
