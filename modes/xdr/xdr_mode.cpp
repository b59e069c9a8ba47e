/*
 * Runs the receiver as a network tuner from the command line, from option checks to exit code. The
 * row at the end ties the option to its check and to the run function, which gathers the settings,
 * opens the bus, starts the tuner and then listens. After that the work happens in timer and
 * socket callbacks inside a local event loop, until a stop is requested or the port is gone. A
 * failure on the way is reported with its reason and ends the run early.
 */
#include "modes/xdr/xdr_mode.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "modes/xdr/private_file.h"
#include "modes/xdr/xdr_server.h"
#include "modes/xdr/xdr_tuner.h"

namespace modes {
namespace {

// The environment variable a password may come from, where no file is named.
constexpr const char* kPasswordVariable = "XDR_PASSWORD";
// How often the server looks at Ctrl+C and the port, ms.
constexpr int kLookMs = 100;

// The result of parsing: host and port count only while error is empty. The host starts as
// loopback, so a value without an address listens on this machine alone.
struct Address {
    xdr::IpAddress host = xdr::IpAddress::loopback();
    int port = -1;
    std::string error;
};

// "7373", "0.0.0.0:7373", "[::1]:7373".
Address parseAddress(const QString& value) {
    Address a;
    QString host;
    QString port = value;
    // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:7373"
    // gives "[::1]" and "7373", and the brackets are then taken off. Without a colon the whole
    // value is the port.
    if (const qsizetype colon = value.lastIndexOf(':'); colon >= 0) {
        host = value.left(colon);
        port = value.mid(colon + 1);
        if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    a.port = port.toInt(&ok);
    // Port 0 is allowed and leaves the choice to the system, which is why runServer prints the
    // port the server reports, not the one asked for.
    if (!ok || a.port < 0 || a.port > 65535) {
        a.error = "--xdr-server takes [ADDR:]PORT with a port from 0 to 65535, not '" +
                  value.toStdString() + "'";
        return a;
    }
    // Both "7373" and ":7373" end here with loopback kept.
    if (host.isEmpty()) return a;
    if (const auto ip = xdr::IpAddress::parse(host.toStdString())) {
        a.host = *ip;
    } else {
        a.error = "--xdr-server: '" + host.toStdString() + "' is no IP address";
    }
    return a;
}

// Parses only for the message, and an empty one means the value is good; runServer parses the same
// text again for its result.
std::string checkAddress(const QString& value) {
    return parseAddress(value).error;
}

std::string checkClients(const QString& value) {
    bool ok = false;
    const int n = value.toInt(&ok);
    // The ends count: 1 and 100 pass, while 0, 101 and "ten" are refused.
    if (ok && n >= 1 && n <= 100) return {};
    return "--xdr-clients takes a number of clients from 1 to 100, not '" + value.toStdString() +
           "'";
}

std::string checkRdsForm(const QString& value) {
    if (value == "legacy" || value == "full") return {};
    return "--xdr-rds takes legacy or full, not '" + value.toStdString() + "'";
}

// The password: the first line of the file named (which only its owner may read), else the
// environment's. Empty with the reason in `why` where there is none to be had.
std::string passwordOf(const ModeContext& c, std::string& why) {
    const QString path = c.options.value("xdr-password-file");
    if (path.isEmpty()) {
        const char* value = std::getenv(kPasswordVariable);
        // A variable that is set but empty counts as no password, the same as one that is not set.
        if (value == nullptr || *value == '\0') {
            why = "no password: name a file with --xdr-password-file FILE or set " +
                  std::string(kPasswordVariable) + "; the server does not run without one";
        }
        return value != nullptr ? value : "";
    }
    if (const std::string fault = xdr::privateFileFault(path); !fault.empty()) {
        why = "--xdr-password-file: " + fault;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = "--xdr-password-file: cannot read " + path.toStdString();
        return {};
    }
    // Reads the first line only, so further lines in the file have no effect on the password.
    std::string password = file.readLine().toStdString();
    // Takes off "\n" and "\r\n" alike, so that the hash does not depend on the line ends of the
    // editor used. Spaces stay part of the password.
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
        password.pop_back();
    }
    // A file whose first line is blank ends here too. The caller goes by why, not by the returned
    // text, so the reason has to be set.
    if (password.empty()) why = "--xdr-password-file: " + path.toStdString() + " is empty";
    return password;
}

int runServer(ModeContext& c) {
    const Address address = parseAddress(c.options.value("xdr-server"));
    xdr::ServerSettings settings;
    std::string why;
    // Comes before the bus is opened, so that a missing password ends the run without touching the
    // receiver.
    settings.password = passwordOf(c, why);
    if (!why.empty()) {
        c.err << c.program << ": " << why << '\n';
        return kNoPort;
    }
    settings.address = address.host;
    settings.port = static_cast<std::uint16_t>(address.port);
    settings.guests = c.options.values.count("xdr-guests") != 0;
    // Without the option, maxClients keeps the default from ServerSettings.
    if (const QString n = c.options.value("xdr-clients"); !n.isEmpty()) {
        settings.maxClients = n.toInt();
    }
    settings.fullRds = c.options.value("xdr-rds") == "full";
    // Holds c by reference, which is sound because the server is a local of this function and is
    // gone before c is.
    settings.log = [&c](const std::string& text) { c.err << c.program << ": " << text << '\n'; };

    BusOutcome outcome;
    // The order of bus, tuner and server matters: the later ones hold references to the earlier,
    // and destruction in reverse order takes the server down first.
    BusPort bus = openBusPort(c.line, busSetupOf(c));
    if (bus.refuses(outcome)) return reportOutcome(c, outcome);
    xdr::XdrTuner tuner(bus.session);
    // The receiver is started before the server listens, so that no client is let in while there
    // is no tuner to answer it.
    if (!tuner.start(why)) {
        outcome = {kFailed, why};
        return reportOutcome(c, outcome);
    }
    xdr::XdrServer server(tuner, settings);
    if (!server.listen(why)) {
        outcome = {kNoPort,
                   "cannot listen on " + c.options.value("xdr-server").toStdString() + ": " + why};
        return reportOutcome(c, outcome);
    }
    // Printed once the port is bound, and std::endl flushes it, so a program reading the output
    // through a pipe sees at once that the server is ready.
    c.out << "tuner server on " << settings.address.text() << ':' << server.serverPort() << ", FM "
          << QString::number(tuner.state().freqKhz / 1000.0, 'f', 2).toStdString()
          << " MHz; Ctrl+C ends it" << std::endl;

    // The server's timer and sockets are served by this loop; before exec() no turn is run and no
    // client is answered.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        // Both conditions are polled, so the loop ends up to about kLookMs after either comes
        // true, later if a callback is still at work.
        if (c.stopRequested() || !bus.session.portThere()) loop.quit();
    });
    look.start(kLookMs);
    loop.exec();
    const xdr::TunerBus::Counts& n = server.counts();
    c.err << c.program << ": served " << n.signalLines << " signal lines, " << n.groups
          << " RDS groups, " << n.commands << " commands\n";
    // Tells the two ways out of the loop apart: a port that went away gives its own outcome, a
    // requested stop gives kDone.
    if (bus.wentAway(outcome)) return reportOutcome(c, outcome);
    return kDone;
}

}  // namespace

const ModeRow& xdrServerMode() {
    // A function-local static, built on the first call, so the returned reference stays valid
    // until the program ends.
    static const ModeRow row{
        .option = "xdr-server",
        .valueName = "[ADDR:]PORT",
        .help =
            "No window: the receiver as a tuner for FM-DX clients (XDR-GTK, FM-DX-Webserver): "
            "the xdrd protocol over TCP on PORT (7373 as xdrd), on 127.0.0.1 unless ADDR is "
            "given. Starts the receiver in FM, streams the signal and every RDS group, takes "
            "tune, band, volume, bandwidth, de-emphasis, AGC, mono, squelch and the spectrum "
            "scan from logged-in clients. The password from --xdr-password-file or the "
            "XDR_PASSWORD environment variable. Ctrl+C or SIGTERM ends it.",
        .check = checkAddress,
        .run = runServer,
        .own = {{.name = "xdr-password-file",
                 .valueName = "FILE",
                 .help = "With --xdr-server: the password, the file's first line; only its "
                         "owner may read the file."},
                {.name = "xdr-guests",
                 .help = "With --xdr-server: a wrong password gets read-only access (a1) "
                         "instead of the door (a0)."},
                {.name = "xdr-clients",
                 .valueName = "N",
                 .help = "With --xdr-server: at most N clients logged in at once, users and "
                         "guests (10); a right password takes a guest's place. Connections "
                         "that have not logged in are held apart: 3 from one address, 16 in "
                         "all, the oldest closed first.",
                 .check = checkClients},
                {.name = "xdr-rds",
                 .valueName = "FORM",
                 .help = "With --xdr-server: legacy (14 characters a group, the default) or "
                         "full (18, with block A).",
                 .check = checkRdsForm}}};
    return row;
}

}  // namespace modes
