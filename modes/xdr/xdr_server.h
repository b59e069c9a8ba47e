#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modes/xdr/tcp.h"
#include "modes/xdr/xdr_tuner.h"

namespace modes::xdr {

struct ServerSettings {
    IpAddress address = IpAddress::loopback();
    std::uint16_t port = 7373;  // 0: any free port (serverPort() tells)
    std::string password;
    bool guests = false;   // a wrong hash gets read-only access instead of the door
    int maxClients = 10;   // connections, logged in or not; one more is closed at once
    bool fullRds = false;  // the 18-character group lines
    int loginMs = 5000;    // a client that sends no hash in this time is closed
    // A client that reads nothing: closed once this much waits to be sent to it beyond what the
    // system holds for it (`socketBuffer`), bytes.
    std::size_t mostUnsent = 256 * 1024;
    int socketBuffer = 64 * 1024;
    // Lines of a user waiting for the tuner; more are dropped.
    std::size_t mostWaiting = 32;
    std::function<std::int64_t()> nowNs;  // the line's clock
};

// The tuner server: the FM-DX tuner protocol over TCP on the one thread the bus runs on. The
// bus is stepped from the event loop, a transaction at a time between socket events: the RDS
// reader's steps, the signal when due, a user's command once the transaction in hand is whole.
// Every line from the tuner goes to every logged-in client (and guests).
class XdrServer : public QObject {
    Q_OBJECT
  public:
    XdrServer(XdrTuner& tuner, ServerSettings settings);
    ~XdrServer() override;

    // Listens; false with the reason where the address cannot be had.
    bool listen(std::string& why);
    std::uint16_t serverPort() const;
    // How many signal lines, groups and commands went out so far.
    struct Counts {
        std::int64_t signalLines = 0;
        std::int64_t groups = 0;
        std::int64_t commands = 0;
    };
    const Counts& counts() const { return counts_; }

  private:
    struct Client {
        std::unique_ptr<TcpConnection> socket;
        enum class State { Login, User, Guest } state = State::Login;
        std::string salt;
        std::string login;      // the hash as it comes
        std::string line;       // the line so far
        bool clipping = false;  // past kLongestLine: the rest of the line is dropped
        std::deque<std::string> waiting;
        QTimer loginTimer;
        bool gone = false;  // closed; taken out of the list at the next turn of the loop
    };

    void accept(std::unique_ptr<TcpConnection> socket);
    void received(Client& c, std::string_view data);
    void takeLine(Client& c, std::string line);
    void loggedIn(Client& c, bool right);
    // Closes a client: at once, or (`flush`) once what was written to it has gone out.
    void drop(Client& c, bool flush = false);
    void purge();
    void send(Client& c, const std::string& lines);
    void broadcast(const std::vector<std::string>& lines);
    void sayOnline();
    int count(Client::State state) const;

    // The bus's next step: what is due, then the timer for the one after.
    void step();
    void schedule();
    bool serveOne();
    void readSignal();
    void scanStep();
    void endScan(bool cancelled);
    void scanCommand(Client& c, const std::string& line);

    XdrTuner& tuner_;
    ServerSettings settings_;
    TcpListener listener_;
    std::vector<std::unique_ptr<Client>> clients_;
    // Connections closed once their last bytes are out (a0), until the peer has them.
    std::vector<std::unique_ptr<TcpConnection>> closing_;
    std::size_t nextServed_ = 0;  // round robin over the users' waiting lines
    QTimer stepTimer_;
    std::int64_t signalDueNs_ = 0;
    Counts counts_;
    // The spectrum scan: from, to and step in kHz; continuous; where it is now.
    struct Scan {
        int fromKhz = 87500;
        int toKhz = 108000;
        int stepKhz = 100;
        bool continuous = false;
        bool running = false;
        int atKhz = 0;
        std::string line;
    } scan_;
};

}  // namespace modes::xdr
