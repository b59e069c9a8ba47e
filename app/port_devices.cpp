/*
 * Works out which device stands behind each COMn and keeps the user's choices for later starts.
 * resolvePorts lays the remembered mappings over the platform's defaults, then applies the
 * assignments in order, so a later one for the same port wins. Each device but "default" passes
 * through resolveDevice, which tries the FTDI names first and then the rules of the system built
 * for. A refused device adds an error and leaves the map and the settings as they were.
 */
#include "app/port_devices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "app/nearest_word.h"
#include "line/port_text.h"
#include "serial/ftdi_devices.h"
#include "serial/port_list.h"

namespace app {
namespace {

#if defined(_WIN32)
// Judges the form of the name alone: COM7 and com7 pass and are remembered whether or not the port
// is there now.
ResolvedDevice resolveOnThisSystem(const QString& given, const serial::DevicePlaces&) {
    // Windows names its ports COMn (\\.\COMn for the native path).
    static const QRegularExpression com(QStringLiteral(R"re(^(\\\.\\)?COM[0-9]+$)re"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (com.match(given).hasMatch()) return {given, true, {}, {}};
    std::string error(1, '\'');
    error += given.toStdString();
    error += "' is no Windows serial port: COMn, as the Device Manager or --list-ports names it";
    if (const QString meant = nearestWord(given, {QStringLiteral("default")}); !meant.isEmpty()) {
        error += "; did you mean '" + meant.toStdString() + "'?";
    }
    return {{}, false, {}, error};
}
#else
// The names in `dev` a slip may have been meant for: "default" and the terminals.
QStringList namesMeant(const QString& dev) {
    QStringList names{QStringLiteral("default")};
    // QDir::System lets device files into the list; QDir::Files alone would leave the terminals
    // out.
    names += QDir(dev).entryList({QStringLiteral("tty*")}, QDir::System | QDir::Files);
    return names;
}

ResolvedDevice resolveOnThisSystem(const QString& given, const serial::DevicePlaces& places) {
    QString path = given;
    // A bare name that is missing is refused as a likely slip, while a missing path with a slash
    // goes on to the stat below and is used for this run.
    if (!given.contains(u'/')) {
        path = places.dev + u'/' + given;
        if (!QFileInfo::exists(path)) {
            std::string error =
                "no device '" + given.toStdString() + "' in " + places.dev.toStdString();
            const QString meant = nearestWord(given, namesMeant(places.dev));
            error += meant.isEmpty() ? "; --list-ports shows the serial ports there are"
                                     : "; did you mean '" + meant.toStdString() + "'?";
            return {{}, false, {}, error};
        }
    }
    // Made absolute before it can be remembered, since a relative path would point elsewhere at a
    // start from another folder.
    path = QFileInfo(path).absoluteFilePath();
    const std::string shown = path.toStdString();
    struct stat st {};
    // stat follows links, so a link is judged by the device it leads to, and one that leads
    // nowhere counts as not there.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {path, false, shown + " is not there now: used for this run, not remembered", {}};
    }
    if (S_ISDIR(st.st_mode)) return {{}, false, {}, shown + " is a folder, not a serial device"};
    if (!S_ISCHR(st.st_mode)) return {{}, false, {}, shown + " is no device: not a serial port"};
    // A serial port has a device behind its terminal (a UART, a USB adapter).
    const QString name = QFileInfo(QFileInfo(path).canonicalFilePath()).fileName();
    // The link is followed first because the system lists terminals by their own names: a link to
    // ttyUSB0 is looked up as ttyUSB0/device under places.ttys.
    if (!QFileInfo::exists(places.ttys + u'/' + name + QStringLiteral("/device"))) {
        return {path,
                false,
                shown +
                    " is not a serial port the system lists (a pseudo-terminal?): used for "
                    "this run, not remembered",
                {}};
    }
    return {serial::stableDeviceName(path, places.byId), true, {}, {}};
}
#endif

}  // namespace

ResolvedDevice resolveDevice(const QString& given, const serial::DevicePlaces& places) {
    // A result here is final, even a refusal; without one the name goes on to the system's own
    // rules. An FTDI device is remembered only if it is there.
    if (auto f = serial::checkFtdiName(given.toStdString()))
        return {f->error.empty() ? given : QString(), f->there, f->note, f->error};
    return resolveOnThisSystem(given, places);
}

PortMapping resolvePorts(const std::vector<modes::PortAssignment>& assignments,
                         PortSettings& settings, const serial::DevicePlaces& places) {
    PortMapping m;
    for (int port = 1; port <= line::kPortCount; ++port) {
        const QString device = settings.device(port);
        // The map starts out with the defaults, so a port with nothing remembered keeps its own.
        if (device.isEmpty()) continue;
        m.map[static_cast<std::size_t>(port - 1)] = device;
        m.origin[static_cast<std::size_t>(port - 1)] = PortOrigin::Remembered;
    }
    const auto defaults = serial::SerialLine::defaultPortMap();
    for (const modes::PortAssignment& a : assignments) {
        // The port number must be from 1 to line::kPortCount: it is used as an index without a
        // further check.
        const auto i = static_cast<std::size_t>(a.port - 1);
        const std::string com = line::portName(a.port);
        // Caught before resolveDevice, which would take the word for a device name.
        if (a.device == QStringLiteral("default")) {
            settings.forgetDevice(a.port);
            m.map[i] = defaults[i];
            m.origin[i] = PortOrigin::Default;
            m.notes.push_back("forgot " + com + "'s mapping: back to " + defaults[i].toStdString());
            continue;
        }
        const ResolvedDevice d = resolveDevice(a.device, places);
        if (!d.error.empty()) {
            m.errors.push_back("--port " + com + "=" + a.device.toStdString() + ": " + d.error);
            continue;
        }
        m.map[i] = d.device;
        // The settings are not touched, so a mapping remembered earlier comes back at the next
        // start.
        if (!d.remember) {
            m.origin[i] = PortOrigin::ThisRun;
            m.notes.push_back(com + " = " + d.note);
            continue;
        }
        settings.rememberDevice(a.port, d.device);
        m.origin[i] = PortOrigin::Given;
        std::string note = "remembered " + com + " = " + d.device.toStdString();
        // Says nothing of a stable name where the device is what was given or merely its absolute
        // path.
        if (d.device != QFileInfo(a.device).absoluteFilePath() && d.device != a.device) {
            note += " (the stable name of " + a.device.toStdString() + ")";
        }
        m.notes.push_back(note + " in " + settings.fileName().toStdString() +
                          " for later starts; " + com + "=default forgets it");
    }
    return m;
}

const char* originText(PortOrigin origin) {
    // In the order of PortOrigin, whose value is the index: a new origin needs its text at the
    // same place.
    static constexpr const char* texts[] = {"", "remembered", "given", "this run"};
    return texts[static_cast<std::size_t>(origin)];
}

std::string describePorts(const PortMapping& m) {
    std::string text = "ports:";
    for (std::size_t i = 0; i < m.map.size(); ++i) {
        text += (i == 0 ? " COM" : ", COM") + std::to_string(i + 1) + " " + m.map[i].toStdString();
        if (m.origin[i] != PortOrigin::Default)
            text += std::string(" (") + originText(m.origin[i]) + ")";
    }
    return text;
}

}  // namespace app
