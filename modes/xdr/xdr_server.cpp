#include "modes/xdr/xdr_server.h"

#include <algorithm>
#include <cmath>

#include "line/time_units.h"
#include "modes/xdr/xdr_lines.h"

namespace modes::xdr {
namespace {

// What a login is: the 40 hex digits of the hash and its "\n".
constexpr std::size_t kLoginBytes = 41;
// The longest the signal's beat grows on a slow bus, ms: 8.7 lines a second.
constexpr double kLongestBeatMs = 115;
// The most channels one sweep of the spectrum scan takes.
constexpr int kMostScanChannels = 5000;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + '\n';
    return text;
}

}  // namespace

XdrServer::XdrServer(XdrTuner& tuner, ServerSettings settings)
    : tuner_(tuner), settings_(std::move(settings)) {
    listener_.onConnection = [this](std::unique_ptr<TcpConnection> s) { accept(std::move(s)); };
    stepTimer_.setSingleShot(true);
    stepTimer_.setTimerType(Qt::PreciseTimer);
    connect(&stepTimer_, &QTimer::timeout, this, &XdrServer::step);
    tuner_.rds().onGroup = [this](const receiver::RdsGroupRead& g) {
        std::vector<std::string> lines;
        if (std::optional<std::string> pi = piLine(g.group)) lines.push_back(*pi);
        lines.push_back(groupLine(g.group, settings_.fullRds));
        ++counts_.groups;
        broadcast(lines);
    };
}

XdrServer::~XdrServer() {
    tuner_.rds().onGroup = [](const receiver::RdsGroupRead&) {};
    for (auto& c : clients_) c->socket->close();
}

bool XdrServer::listen(std::string& why) {
    if (!listener_.listen(settings_.address, settings_.port, why)) return false;
    signalDueNs_ = settings_.nowNs();
    stepTimer_.start(0);
    return true;
}

std::uint16_t XdrServer::serverPort() const {
    return listener_.port();
}

int XdrServer::count(Client::State state) const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [state](const auto& c) {
        return !c->gone && c->state == state;
    }));
}

void XdrServer::accept(std::unique_ptr<TcpConnection> socket) {
    const auto open =
        std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->gone; });
    if (open >= settings_.maxClients) return;  // closed as it goes, nothing sent
    auto client = std::make_unique<Client>();
    Client& c = *client;
    c.socket = std::move(socket);
    c.socket->setSendBuffer(settings_.socketBuffer);
    c.salt = newSalt();
    clients_.push_back(std::move(client));
    c.socket->onData = [this, &c](std::string_view data) { received(c, data); };
    c.socket->onClosed = [this, &c] { drop(c); };
    c.loginTimer.setSingleShot(true);
    connect(&c.loginTimer, &QTimer::timeout, this, [this, &c] { drop(c); });
    c.loginTimer.start(settings_.loginMs);
    send(c, c.salt + '\n');
}

void XdrServer::received(Client& c, std::string_view data) {
    if (c.gone) return;
    if (c.state == Client::State::Login) {
        const std::size_t take = std::min(kLoginBytes - c.login.size(), data.size());
        c.login.append(data.substr(0, take));
        data.remove_prefix(take);
        if (c.login.size() < kLoginBytes) return;
        const std::string expected = loginHash(c.salt, settings_.password);
        loggedIn(c, sameHash(c.login.substr(0, 40), expected));
        if (c.gone) return;
    }
    for (const char byte : data) {
        if (byte == '\n') {
            std::string line = std::move(c.line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            c.line.clear();
            takeLine(c, std::move(line));
            if (c.gone) return;
        } else if (c.line.size() < kLongestLine) {
            c.line += byte;
        }
    }
}

void XdrServer::loggedIn(Client& c, bool right) {
    c.loginTimer.stop();
    if (!right && !settings_.guests) {
        send(c, "a0\n");
        drop(c, true);
        return;
    }
    const bool othersOnline = count(Client::State::User) > 0;
    c.state = right ? Client::State::User : Client::State::Guest;
    if (!right) {
        send(c, "a1\n");
    } else if (othersOnline) {
        send(c, joined(tuner_.stateLines()));
    }
    sayOnline();
}

void XdrServer::sayOnline() {
    broadcast({"o" + std::to_string(count(Client::State::User)) + "," +
               std::to_string(count(Client::State::Guest))});
}

void XdrServer::takeLine(Client& c, std::string line) {
    if (c.state != Client::State::User) return;  // a guest's lines go nowhere
    if (line == "X") {
        drop(c);
        return;
    }
    if (line == "x") {
        send(c, "\nOK\n");
        return;
    }
    if (line.empty() || line[0] == 'S') {
        scanCommand(c, line);
        return;
    }
    // The web server's lock switches, and a filter index with no value: not the tuner's.
    if (line[0] == 'w' || line[0] == 'F' || line[0] == 'N') return;
    if (c.waiting.size() >= settings_.mostWaiting) return;
    c.waiting.push_back(std::move(line));
    schedule();
}

void XdrServer::scanCommand(Client&, const std::string& text) {
    if (text.empty()) {
        if (scan_.running) endScan(true);
        return;
    }
    // XDR-GTK's "Sa87500 Sb108000 Sc100 Sf3 Sw108000 Sz0 S" may come as one line.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.size() < 1 || word[0] != 'S') continue;
        const std::optional<int> n = numberAfter(word, 2);
        const char what = word.size() > 1 ? word[1] : '\0';
        if (what == 'a' && n) scan_.fromKhz = *n;
        if (what == 'b' && n) scan_.toKhz = *n;
        if (what == 'c' && n && *n > 0) scan_.stepKhz = *n;
        if (word == "S" || word == "Sm") {
            const BandKhz band = bandKhz(tuner_.state().mode);
            const int step = std::max(band.step, scan_.stepKhz / band.step * band.step);
            if (!band.holds(scan_.fromKhz) || !band.holds(scan_.toKhz) ||
                scan_.fromKhz > scan_.toKhz ||
                (scan_.toKhz - scan_.fromKhz) / step > kMostScanChannels) {
                continue;
            }
            scan_.stepKhz = step;
            scan_.continuous = word == "Sm";
            scan_.running = true;
            scan_.atKhz = scan_.fromKhz;
            scan_.line = "U";
            schedule();
        }
    }
}

void XdrServer::scanStep() {
    if (scan_.atKhz > scan_.toKhz) {
        broadcast({scan_.line});
        if (!scan_.continuous) {
            endScan(false);
            return;
        }
        scan_.atKhz = scan_.fromKhz;
        scan_.line = "U";
    }
    if (const std::optional<double> dbf = tuner_.scanChannel(scan_.atKhz)) {
        scan_.line += std::to_string(scan_.atKhz) + "=" + numberText(*dbf) + ",";
    }
    scan_.atKhz += scan_.stepKhz;
}

void XdrServer::endScan(bool cancelled) {
    scan_.running = false;
    if (cancelled) broadcast({""});
    tuner_.retune();
    signalDueNs_ = settings_.nowNs();
}

void XdrServer::drop(Client& c, bool flush) {
    if (c.gone) return;
    c.gone = true;
    const bool wasOnline = c.state != Client::State::Login;
    c.loginTimer.stop();
    if (flush) {
        c.socket->closeWhenSent();  // kept in closing_ from the purge on, until it is closed
    } else {
        c.socket->close();
    }
    QTimer::singleShot(0, this, &XdrServer::purge);
    if (wasOnline) sayOnline();
}

void XdrServer::purge() {
    for (auto& c : clients_) {
        if (!c->gone || !c->socket->isOpen()) continue;
        c->socket->onData = nullptr;
        c->socket->onClosed = [this] { QTimer::singleShot(0, this, &XdrServer::purge); };
        closing_.push_back(std::move(c->socket));
    }
    std::erase_if(clients_, [](const auto& c) { return c->gone; });
    std::erase_if(closing_, [](const auto& s) { return !s->isOpen(); });
}

void XdrServer::send(Client& c, const std::string& lines) {
    if (c.gone) return;
    c.socket->write(lines);
    if (c.socket->unsent() > settings_.mostUnsent) drop(c);
}

void XdrServer::broadcast(const std::vector<std::string>& lines) {
    const std::string text = joined(lines);
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& c = *clients_[i];
        if (!c.gone && c.state != Client::State::Login) send(c, text);
    }
}

bool XdrServer::serveOne() {
    const std::size_t n = clients_.size();
    for (std::size_t k = 0; k < n; ++k) {
        Client& c = *clients_[(nextServed_ + k) % n];
        if (c.gone || c.waiting.empty()) continue;
        nextServed_ = (nextServed_ + k + 1) % n;
        const std::string line = std::move(c.waiting.front());
        c.waiting.pop_front();
        ++counts_.commands;
        const std::vector<std::string> reply = tuner_.command(line);
        if (!reply.empty()) broadcast(reply);
        return true;
    }
    return false;
}

void XdrServer::readSignal() {
    const std::int64_t startNs = settings_.nowNs();
    const SignalReading s = tuner_.readSignal();
    const std::int64_t endNs = settings_.nowNs();
    // As often as asked, but the signal takes no more than two thirds of the bus (RDS and the
    // users' commands have the rest) as long as that still gives 8.7 lines a second. Due on a
    // fixed beat, so that a signal held back by an
    // RDS exchange is made up at once (never more than one).
    const std::int64_t periodNs =
        std::max(line::nsOfMs(tuner_.state().intervalMs),
                 std::min((endNs - startNs) * 3 / 2, line::nsOfMs(kLongestBeatMs)));
    signalDueNs_ = std::max(signalDueNs_ + periodNs, endNs - periodNs);
    if (!s.read) return;
    ++counts_.signalLines;
    broadcast({signalLine(s.rssiDbuv, s.stereo, tuner_.state().forcedMono)});
}

void XdrServer::step() {
    receiver::RdsReader& rds = tuner_.rds();
    if (!tuner_.receiver().line().isOpen()) return;
    if (rds.inTransaction() || rds.awaitingReply()) {
        // The reader's exchange is finished first: a reply read after another's transaction
        // would be the other's.
        if (rds.waitNs() == 0) rds.step();
    } else if (scan_.running) {
        // A user's command between two channels: a continuous scan holds no one up.
        if (!serveOne()) scanStep();
    } else if (settings_.nowNs() >= signalDueNs_) {
        readSignal();
    } else if (!serveOne() && rds.running() && rds.waitNs() == 0) {
        rds.step();
    }
    schedule();
}

void XdrServer::schedule() {
    receiver::RdsReader& rds = tuner_.rds();
    const bool waiting = std::any_of(clients_.begin(), clients_.end(),
                                     [](const auto& c) { return !c->gone && !c->waiting.empty(); });
    if (rds.inTransaction() || scan_.running || (waiting && !rds.awaitingReply())) {
        stepTimer_.start(0);
        return;
    }
    std::int64_t waitNs = signalDueNs_ - settings_.nowNs();
    if (rds.awaitingReply()) waitNs = rds.waitNs();
    if (rds.running()) waitNs = std::min(waitNs, rds.waitNs());
    const double ms = std::ceil(line::msOfNs(std::max<std::int64_t>(waitNs, 0)));
    stepTimer_.start(static_cast<int>(ms));
}

}  // namespace modes::xdr
