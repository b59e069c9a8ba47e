#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// TCP for the tuner server and its clients, on the system's sockets (POSIX and Winsock) and
// the event loop's socket notifiers: the same code on Linux and Windows, whose Qt may come
// without a network module. Non-blocking throughout; nothing here waits but a client's connect
// on loopback.
namespace modes::xdr {

// A numeric IPv4 or IPv6 address ("127.0.0.1", "::1"); names are not looked up.
class IpAddress {
  public:
    static IpAddress loopback() { return *parse("127.0.0.1"); }
    static std::optional<IpAddress> parse(const std::string& text);
    // As written in a URL: "127.0.0.1", "[::1]".
    std::string text() const;
    bool isV6() const { return v6_; }
    const unsigned char* bytes() const { return bytes_; }
    // Who is behind the address, as far as one can tell: an IPv4 address itself (an IPv6-mapped
    // one too), an IPv6 address's /64 network (one host may have all of it).
    std::string owner() const;
    // From the system's address structure (sockaddr_in or sockaddr_in6).
    static IpAddress of(const void* sockaddr);

  private:
    bool v6_ = false;
    unsigned char bytes_[16] = {};
};

// A socket handle: a file descriptor or a Winsock SOCKET.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// One connection. Bytes a write cannot hand to the system at once wait here (`unsent`) and go
// as the socket takes them. The callbacks run from the event loop; none of them may destroy
// the connection (the owner lets go of it at a later turn of the loop).
class TcpConnection : public QObject {
  public:
    // Connects to a listening socket (a client's side), from `from` where given.
    static std::unique_ptr<TcpConnection> connectTo(const IpAddress& address, std::uint16_t port,
                                                    std::string& why,
                                                    const std::optional<IpAddress>& from = {});
    explicit TcpConnection(SocketHandle socket, IpAddress peer = IpAddress::loopback());
    const IpAddress& peer() const { return peer_; }
    ~TcpConnection() override;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    std::function<void(std::string_view)> onData;
    std::function<void()> onClosed;  // the peer closed, the connection failed or ended

    bool isOpen() const { return socket_ != kNoSocket; }
    void write(std::string_view bytes);
    std::size_t unsent() const { return unsent_.size() - sentFrom_; }
    // Closes once every byte written has gone out: the end of sending is signalled, what the
    // peer still sends is read and dropped, and the socket closed at the peer's end or after
    // a grace time.
    void closeWhenSent();
    // Closes now; nothing more is sent or read and onClosed does not run. The callbacks stay
    // (close may come from one of them).
    void close();
    // Stops or resumes reading (a client that reads nothing leaves it to the system's buffer).
    void setReading(bool on);
    // The system's buffers for this socket, bytes.
    void setSendBuffer(int bytes);
    void setReceiveBuffer(int bytes);

  private:
    // Where the connection stands. Open: both ways. Draining: closeWhenSent, the last bytes
    // going out, no more written. Ending: the end of sending signalled, the peer's end awaited.
    // Closed: by the owner (onClosed not said); Failed: by itself or the peer (said once).
    enum class State { Open, Draining, Ending, Closed, Failed };
    bool closing() const { return state_ == State::Draining || state_ == State::Ending; }
    void readable();
    void writable();
    void sendSome();
    void failed();  // closes and says so once the loop comes round
    void closeSocket();
    void finishClosing();

    SocketHandle socket_;
    IpAddress peer_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    std::string unsent_;
    std::size_t sentFrom_ = 0;
    State state_ = State::Open;
    bool reading_ = true;  // false: left to the system's buffer (setReading)
};

// A listening socket; each connection it accepts goes to onConnection, which owns it.
class TcpListener : public QObject {
  public:
    TcpListener();
    ~TcpListener() override;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds and listens; false with the system's reason.
    bool listen(const IpAddress& address, std::uint16_t port, std::string& why);
    std::uint16_t port() const { return port_; }
    std::function<void(std::unique_ptr<TcpConnection>)> onConnection;
    // The process has no descriptor left for a new connection: the owner may close one of its
    // own and say so (true), and the newcomer is taken; else it is refused (closed at once).
    std::function<bool()> onNoRoom = [] { return false; };

    // Connections the system holds for it until it accepts them.
    static constexpr int kBacklog = 16;

  private:
    void acceptAll();
    // No descriptor left: the one kept in reserve makes room to take the newcomer and close it.
    void refuseOne();

    SocketHandle socket_ = kNoSocket;
    std::uint16_t port_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    int reserve_ = -1;  // a descriptor kept for refuseOne (POSIX): -1 none
};

}  // namespace modes::xdr
