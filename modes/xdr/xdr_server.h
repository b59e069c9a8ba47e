#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modes/xdr/login_guard.h"
#include "modes/xdr/tcp.h"
#include "modes/xdr/tuner_bus.h"
#include "modes/xdr/xdr_tuner.h"

namespace modes::xdr {

struct ServerSettings {
    IpAddress address = IpAddress::loopback();
    std::uint16_t port = 7373;  // 0: any free port (serverPort() tells)
    std::string password;
    bool guests = false;   // a wrong hash gets read-only access instead of the door
    int maxClients = 10;   // logged in, users and guests; one slot always for a right password
    bool fullRds = false;  // the 18-character group lines
    int loginMs = 5000;    // a client that sends no hash in this time is closed
    // Connections not logged in (waiting for a hash or a verdict, or closing after a0), from
    // one address and in all; past these the oldest of that address (or of the address with the
    // most) is closed, so that nobody is kept out by connections that never log in.
    int mostPendingPerAddress = 3;
    int mostPending = 16;
    // A client that reads nothing: closed once this much waits to be sent to it beyond what the
    // system holds for it (`socketBuffer`), bytes.
    std::size_t mostUnsent = 256 * 1024;
    int socketBuffer = 64 * 1024;
    // Messages of a user waiting for the tuner; more are dropped.
    std::size_t mostWaiting = 32;
    // A line for the person running the server (standard error).
    std::function<void(const std::string&)> log = [](const std::string&) {};
};

// The tuner server: the FM-DX tuner protocol over TCP on the one thread the bus runs on. The bus
// is the tuner's TunerBus, stepped from the event loop between socket events. Every line from
// the tuner goes to every logged-in client (and guests).
class XdrServer : public QObject {
    Q_OBJECT
  public:
    XdrServer(XdrTuner& tuner, ServerSettings settings);
    ~XdrServer() override;

    // Listens; false with the reason where the address cannot be had.
    bool listen(std::string& why);
    std::uint16_t serverPort() const;
    const TunerBus::Counts& counts() const { return bus_.counts(); }
    // Connections held now, logged in or not, closing ones included.
    std::size_t connections() const;

  private:
    struct Client {
        int id = 0;
        std::unique_ptr<TcpConnection> socket;
        std::string owner;  // of its address (IpAddress::owner)
        // Login: waiting for its hash; Verdict: its hash came, its verdict waits (LoginGuard);
        // Closing: its last bytes go out, then it is closed (at the peer's end or a grace time).
        enum class State { Login, Verdict, User, Guest, Closing } state = State::Login;
        std::string salt;
        std::string login;  // the hash's line so far
        bool right = false;
        std::string held;     // what came after the hash, before the verdict
        std::string message;  // the message so far (each ends in "\n")
        QTimer timer;      // the login's time, then the verdict's
        bool gone = false;  // closed; taken out of the list at the next turn of the loop
    };
    bool pending(const Client& c) const {
        return !c.gone && (c.state == Client::State::Login || c.state == Client::State::Verdict ||
                           c.state == Client::State::Closing);
    }

    void accept(std::unique_ptr<TcpConnection> socket);
    // Room for one more connection not logged in from `owner`: the oldest closed where a limit is
    // reached. False where there was nothing to close.
    bool makeRoom(const std::string& owner);
    void received(Client& c, std::string_view data);
    void hashLine(Client& c);
    void verdict(Client& c);
    void takeMessage(Client& c, std::string message);
    // Closes a client: at once, or (`flush`) once what was written to it has gone out.
    void drop(Client& c, bool flush = false);
    void purge();
    void send(Client& c, const std::string& text);
    void broadcast(const std::vector<std::string>& messages);
    void sayOnline();
    int count(Client::State state) const;
    std::int64_t nowNs() const;

    // The bus's next turn, then the timer for the one after.
    void step();
    void schedule();

    XdrTuner& tuner_;
    ServerSettings settings_;
    TunerBus bus_;
    LoginGuard guard_;
    TcpListener listener_;
    std::vector<std::unique_ptr<Client>> clients_;  // oldest first
    int nextId_ = 0;
    QTimer stepTimer_;
};

}  // namespace modes::xdr
