/*
 * Serves the tuner to TCP clients and drives the shared bus from a single-shot timer. A connection
 * gets a salt, sends its hash, may wait for a verdict and then becomes a user or a guest; users'
 * lines go to the bus, and what the bus says is broadcast to both. It all runs in callbacks of one
 * event loop, without locks. Clients are marked gone first and erased later, because callbacks and
 * loops further up the stack may still hold them.
 */
#include "modes/xdr/xdr_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "os/time_units.h"
#include "modes/xdr/xdr_lines.h"
#include "modes/xdr/xdr_login.h"

namespace modes::xdr {
namespace {

// A login is the 40 hex digits of the hash and its end of line ("\n", or "\r\n"); a longer line
// is a wrong one.
constexpr std::size_t kHashDigits = 40;
constexpr std::size_t kLongestLogin = 64;
// What a client may send after its hash before the verdict on it, bytes.
constexpr std::size_t kMostHeld = 4096;

// Messages as they go over TCP: each ends in "\n".
std::string joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& m : messages) text += m + '\n';
    return text;
}

// Rounds to the nearest second: 1.4 s gives "1 s", 1.5 s gives "2 s".
std::string secondsText(std::int64_t ns) {
    return std::to_string((ns + 500'000'000) / 1'000'000'000) + " s";
}

}  // namespace

XdrServer::XdrServer(XdrTuner& tuner, ServerSettings settings)
    : tuner_(tuner), settings_(std::move(settings)), bus_(tuner) {
    bus_.fullRds = settings_.fullRds;
    bus_.mostWaiting = settings_.mostWaiting;
    bus_.onMessages = [this](const std::vector<std::string>& messages) { broadcast(messages); };
    listener_.onConnection = [this](std::unique_ptr<TcpConnection> s) { accept(std::move(s)); };
    // The empty owner stands for no particular newcomer: makeRoom then takes from the addresses
    // holding the most, whatever the total.
    listener_.onNoRoom = [this] { return makeRoom(""); };
    // One shot at a time: step() runs a turn and schedule() sets the next from the bus's own due
    // time.
    stepTimer_.setSingleShot(true);
    stepTimer_.setTimerType(Qt::PreciseTimer);
    connect(&stepTimer_, &QTimer::timeout, this, &XdrServer::step);
}

XdrServer::~XdrServer() {
    for (auto& c : clients_) c->socket->close();
}

bool XdrServer::listen(std::string& why) {
    if (!listener_.listen(settings_.address, settings_.port, why)) return false;
    // Sets off the chain of turns; the first runs from the event loop, not from within this call.
    stepTimer_.start(0);
    return true;
}

std::uint16_t XdrServer::serverPort() const {
    return listener_.port();
}

std::size_t XdrServer::connections() const {
    return static_cast<std::size_t>(std::count_if(
        clients_.begin(), clients_.end(), [](const auto& c) { return c->socket->isOpen(); }));
}

std::int64_t XdrServer::nowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clients marked gone stay in the list until purge() and must not be counted meanwhile.
int XdrServer::count(Client::State state) const {
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [state](const auto& c) {
        return !c->gone && c->state == state;
    }));
}

// Drops at most one client that has not logged in, and returns whether it did.
bool XdrServer::makeRoom(const std::string& owner) {
    std::map<std::string, int> perOwner;
    int all = 0;
    for (const auto& c : clients_) {
        if (!pending(*c)) continue;
        ++perOwner[c->owner];
        ++all;
    }
    // Who gives up one: the newcomer's own address where it has its fill; else, where all are
    // taken (or no descriptor is left), the addresses with the most.
    int most = 0;
    for (const auto& [o, n] : perOwner) most = std::max(most, n);
    // This lookup adds a zero entry for a new address. That does no harm, as most is already
    // worked out.
    const bool ownFull = !owner.empty() && perOwner[owner] >= settings_.mostPendingPerAddress;
    if (!ownFull && !owner.empty() && all < settings_.mostPending) return false;
    for (auto& c : clients_) {  // oldest first
        if (!pending(*c)) continue;
        // With address A holding 3 and B holding 1, a newcomer from C that finds all places taken
        // costs A its oldest. A newcomer from A with its own limit at 3 costs A one even while
        // places are free.
        if (ownFull ? c->owner == owner : perOwner[c->owner] == most) {
            drop(*c);
            return true;
        }
    }
    return false;
}

void XdrServer::accept(std::unique_ptr<TcpConnection> socket) {
    const std::string owner = socket->peer().owner();
    // Runs before the newcomer joins the list, so that it is neither counted nor chosen itself.
    makeRoom(owner);
    auto client = std::make_unique<Client>();
    Client& c = *client;
    c.id = nextId_++;
    c.socket = std::move(socket);
    c.owner = owner;
    c.socket->setSendBuffer(settings_.socketBuffer);
    c.salt = newSalt();
    clients_.push_back(std::move(client));
    // The callbacks keep a reference to the client. It stays good when the list grows, because the
    // list holds pointers and the Client itself does not move.
    c.socket->onData = [this, &c](std::string_view data) { received(c, data); };
    c.socket->onClosed = [this, &c] { drop(c); };
    c.timer.setSingleShot(true);
    // One timer with two uses, told apart by the state: the deadline for logging in, and the wait
    // before a verdict.
    connect(&c.timer, &QTimer::timeout, this, [this, &c] {
        if (c.state == Client::State::Verdict) {
            verdict(c);
        } else {
            drop(c);
        }
    });
    c.timer.start(settings_.loginMs);
    send(c, c.salt + '\n');
}

void XdrServer::received(Client& c, std::string_view data) {
    if (c.gone) return;
    if (c.state == Client::State::Verdict) {
        // A user's first lines may come with the hash: kept for the verdict, within reason.
        c.held.append(data.substr(0, kMostHeld - std::min(c.held.size(), kMostHeld)));
        return;
    }
    if (c.state == Client::State::Login) {
        const std::size_t end = data.find('\n');
        // Keeps at most 65 bytes, one over the limit, so that the test below can tell a line that
        // is too long from one of just 64. A hash may arrive in several pieces.
        c.login.append(data.substr(0, end).substr(0, kLongestLogin + 1 - c.login.size()));
        if (end == std::string_view::npos) {
            if (c.login.size() > kLongestLogin) hashLine(c);  // no end of line in sight: wrong
            return;
        }
        // Stored before hashLine(), which may reach the verdict at once, and the verdict is what
        // consumes these lines.
        c.held.assign(data.substr(end + 1).substr(0, kMostHeld));
        hashLine(c);
        return;
    }
    for (const char byte : data) {
        if (byte == '\n') {
            std::string message = std::move(c.message);
            if (!message.empty() && message.back() == '\r') message.pop_back();
            c.message.clear();
            takeMessage(c, std::move(message));
            // The message may have dropped the client, by "X" for one; the rest of the data is
            // then void.
            if (c.gone) return;
        } else if (c.message.size() < kLongestMessage) {
            c.message += byte;
        }
    }
}

// The hash's line has come: right or wrong now, said when the address's delay is over.
void XdrServer::hashLine(Client& c) {
    std::string sent = c.login;
    if (!sent.empty() && sent.back() == '\r') sent.pop_back();
    c.right =
        sent.size() == kHashDigits && sameHash(sent, loginHash(c.salt, settings_.password));
    const std::int64_t now = nowNs();
    // Asked for before this attempt is recorded, so the wait follows from earlier attempts. A
    // right password waits as well, or a quick answer would give it away.
    const std::int64_t delay = guard_.delayNs(c.owner, now);
    if (c.right) {
        guard_.right(c.owner);
    } else if (guard_.wrong(c.owner, now)) {
        settings_.log("tuner server: " + c.owner +
                      " gave wrong passwords again and again: its logins are answered only after "
                      "a wait from now on (1 s, doubling to " +
                      secondsText(LoginGuard::kLongestDelayNs) + ")");
    }
    // Stops the login deadline, as the same timer may now be needed for the wait.
    c.timer.stop();
    if (delay <= 0) {
        verdict(c);
        return;
    }
    c.state = Client::State::Verdict;
    // Nanoseconds to the timer's milliseconds: 2,000,000,000 becomes 2000.
    c.timer.start(static_cast<int>(delay / 1'000'000));
}

void XdrServer::verdict(Client& c) {
    c.timer.stop();
    if (!c.right && !settings_.guests) {
        send(c, "a0\n");
        // Closed with flush, so that the "a0" just written reaches the client first.
        drop(c, true);
        return;
    }
    // The client in question is still in Login or Verdict and so is in neither number.
    const int users = count(Client::State::User);
    const int guests = count(Client::State::Guest);
    if (users + guests >= settings_.maxClients) {
        // Full: a right password takes a guest's place; a guest gets none.
        auto guest = std::find_if(clients_.begin(), clients_.end(), [](const auto& g) {
            return !g->gone && g->state == Client::State::Guest;
        });
        if (!c.right || guest == clients_.end()) {
            // Closed without a line, unlike a wrong password, which is answered with "a0".
            drop(c);
            return;
        }
        drop(**guest);
    }
    c.state = c.right ? Client::State::User : Client::State::Guest;
    if (!c.right) {
        send(c, "a1\n");
    } else if (users > 0) {
        // The number was taken before this client joined, so the state lines go only to a user who
        // finds another one online.
        send(c, joined(tuner_.stateLines()));
    }
    sayOnline();
    // Lines that came with the hash.
    const std::string early = std::exchange(c.held, {});
    // Now handled under the new state: a user's lines are carried out, a guest's are ignored. If a
    // send above dropped the client, received() returns at once.
    if (!early.empty()) received(c, early);
}

void XdrServer::sayOnline() {
    broadcast({"o" + std::to_string(count(Client::State::User)) + "," +
               std::to_string(count(Client::State::Guest))});
}

void XdrServer::takeMessage(Client& c, std::string message) {
    if (c.state != Client::State::User) return;  // a guest's messages go nowhere
    if (message == "X") {
        drop(c);
        return;
    }
    if (message == "x") {
        send(c, "\nOK\n");
        return;
    }
    if (message.empty()) {
        bus_.cancelScan();
    } else if (message[0] == 'S') {
        bus_.scanWords(message);
    } else if (message[0] == 'w' || message[0] == 'F' || message[0] == 'N') {
        // The web server's lock switches, and a filter index with no value: not the tuner's.
        return;
    } else {
        bus_.submit(c.id, std::move(message));
    }
    // What was just handed over may make a turn due sooner than the one the timer is set for.
    schedule();
}

// Ends a connection at once or, with flush, after its last bytes are out. Calling it again for a
// client already gone does nothing.
void XdrServer::drop(Client& c, bool flush) {
    if (c.gone) return;
    const bool wasOnline = c.state == Client::State::User || c.state == Client::State::Guest;
    c.timer.stop();
    // Takes back lines still waiting for the bus, so that a departed user costs no more bus time.
    bus_.forget(c.id);
    if (flush && c.socket->isOpen()) {
        // Kept, and counted, until the peer has its last bytes or the grace time is over.
        c.state = Client::State::Closing;
        c.socket->onData = nullptr;
        c.socket->onClosed = [this, &c] {
            c.gone = true;
            QTimer::singleShot(0, this, &XdrServer::purge);
        };
        c.socket->closeWhenSent();
    } else {
        c.gone = true;
        c.socket->close();
        // Erasing is put off to the event loop, since this may run inside the client's own socket
        // or timer callback, or within a loop over the list.
        QTimer::singleShot(0, this, &XdrServer::purge);
    }
    // Said after the state or the gone mark has changed, so that the numbers leave this client
    // out.
    if (wasOnline) sayOnline();
}

void XdrServer::purge() {
    std::erase_if(clients_, [](const auto& c) { return c->gone; });
}

void XdrServer::send(Client& c, const std::string& text) {
    if (c.gone || c.state == Client::State::Closing) return;
    c.socket->write(text);
    // A peer that does not read would let its unsent bytes grow without end; past the limit it is
    // dropped.
    if (c.socket->unsent() > settings_.mostUnsent) drop(c);
}

void XdrServer::broadcast(const std::vector<std::string>& messages) {
    const std::string text = joined(messages);
    // Sending may drop a client, which starts another broadcast from within this loop. The index
    // stays good because drop() does not erase.
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& c = *clients_[i];
        if (!c.gone && (c.state == Client::State::User || c.state == Client::State::Guest)) {
            send(c, text);
        }
    }
}

void XdrServer::step() {
    // No new turn is scheduled once the port is closed, so the chain ends here.
    if (!tuner_.receiver().line().isOpen()) return;
    bus_.turn();
    schedule();
}

void XdrServer::schedule() {
    const std::int64_t waitNs = bus_.nextTurnNs() - tuner_.receiver().line().nowNs();  // the port's clock
    // Rounded up, as a timer set for 0 ms when 0.2 ms remain would fire before the turn is due. A
    // turn overdue gives 0.
    const double ms = std::ceil(os::msOfNs(std::max<std::int64_t>(waitNs, 0)));
    // A shot already set for the same time or earlier stays; only an earlier need moves it.
    if (stepTimer_.isActive() && stepTimer_.remainingTime() <= ms) return;
    stepTimer_.start(static_cast<int>(ms));
}

}  // namespace modes::xdr
