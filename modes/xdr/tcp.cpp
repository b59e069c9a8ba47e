#include "modes/xdr/tcp.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <QMetaObject>
#include <QTimer>
#include <cstring>

namespace modes::xdr {
namespace {

// What one turn of the loop reads from a connection at most, so that one client that floods
// does not hold the others up; the rest comes at the next turn.
constexpr int kReadChunk = 16 * 1024;
constexpr int kChunksPerTurn = 4;
// How long a connection that closes once its bytes are out waits for the peer's end, ms.
constexpr int kClosingGraceMs = 2000;

#if defined(_WIN32)
#ifndef WSA_FLAG_NO_HANDLE_INHERIT
#define WSA_FLAG_NO_HANDLE_INHERIT 0x80
#endif
using Length = int;
constexpr int kSendFlags = 0;

bool started() {
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}
int lastError() {
    return WSAGetLastError();
}
bool wouldBlock(int e) {
    return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS;
}
bool interrupted(int e) {
    return e == WSAEINTR;
}
bool gone(int e) {
    return e == WSAECONNRESET || e == WSAECONNABORTED;
}
std::string errorText(int e) {
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(e), 0, text, sizeof text, nullptr);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return s.empty() ? "Winsock error " + std::to_string(e) : s;
}
void closeHandle(SocketHandle s) {
    closesocket(static_cast<SOCKET>(s));
}
SOCKET native(SocketHandle s) {
    return static_cast<SOCKET>(s);
}
bool setNonBlocking(SocketHandle s) {
    u_long on = 1;
    return ioctlsocket(native(s), FIONBIO, &on) == 0;
}
// A socket no child process inherits (a program the user starts must not hold the port).
SocketHandle newSocket(int family) {
    if (!started()) return kNoSocket;
    SOCKET s = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                          WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) s = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<SocketHandle>(s);
}
bool noRoom(int e) {
    return e == WSAEMFILE || e == WSAENOBUFS;
}
SocketHandle acceptOne(SocketHandle listener, sockaddr_storage& peer) {
    int length = sizeof peer;
    const SOCKET s = accept(native(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    if (s == INVALID_SOCKET) return kNoSocket;
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    setNonBlocking(static_cast<SocketHandle>(s));
    return static_cast<SocketHandle>(s);
}
void endSending(SocketHandle s) {
    shutdown(native(s), SD_SEND);
}
void reuseAddress(SocketHandle s) {
    // Exclusive, so that no other program may bind the same port beside the server.
    BOOL on = TRUE;
    setsockopt(native(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
               sizeof on);
}
#else
using Length = std::size_t;
constexpr int kSendFlags = MSG_NOSIGNAL;  // a peer gone is an error, not SIGPIPE

int lastError() {
    return errno;
}
bool wouldBlock(int e) {
    return e == EAGAIN || e == EWOULDBLOCK || e == EINPROGRESS;
}
bool interrupted(int e) {
    return e == EINTR;
}
bool gone(int e) {
    return e == ECONNABORTED || e == EPROTO;
}
std::string errorText(int e) {
    return std::strerror(e);
}
void closeHandle(SocketHandle s) {
    ::close(static_cast<int>(s));
}
int native(SocketHandle s) {
    return static_cast<int>(s);
}
SocketHandle newSocket(int family) {
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
bool setNonBlocking(SocketHandle s) {
    return ::fcntl(native(s), F_SETFL, ::fcntl(native(s), F_GETFL) | O_NONBLOCK) == 0;
}
bool noRoom(int e) {
    return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}
SocketHandle acceptOne(SocketHandle listener, sockaddr_storage& peer) {
    socklen_t length = sizeof peer;
    return ::accept4(native(listener), reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_CLOEXEC | SOCK_NONBLOCK);
}
void endSending(SocketHandle s) {
    ::shutdown(native(s), SHUT_WR);
}
void reuseAddress(SocketHandle s) {
    // A server started again at once finds its port free of the last run's closing connections.
    int on = 1;
    ::setsockopt(native(s), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}
#endif

// The address and port as the system takes them.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

SocketAddress socketAddress(const IpAddress& a, std::uint16_t port) {
    SocketAddress s;
    if (a.isV6()) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&s.storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        std::memcpy(&in6->sin6_addr, a.bytes(), 16);
        s.length = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&s.storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        std::memcpy(&in4->sin_addr, a.bytes(), 4);
        s.length = sizeof *in4;
    }
    return s;
}

void setBuffer(SocketHandle s, int option, int bytes) {
    setsockopt(native(s), SOL_SOCKET, option, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

}  // namespace

std::optional<IpAddress> IpAddress::parse(const std::string& text) {
#if defined(_WIN32)
    if (!started()) return std::nullopt;
#endif
    IpAddress a;
    if (inet_pton(AF_INET, text.c_str(), a.bytes_) == 1) return a;
    a.v6_ = true;
    if (inet_pton(AF_INET6, text.c_str(), a.bytes_) == 1) return a;
    return std::nullopt;
}

IpAddress IpAddress::of(const void* address) {
    IpAddress a;
    const auto* storage = static_cast<const sockaddr_storage*>(address);
    if (storage->ss_family == AF_INET6) {
        a.v6_ = true;
        std::memcpy(a.bytes_, &reinterpret_cast<const sockaddr_in6*>(storage)->sin6_addr, 16);
    } else {
        std::memcpy(a.bytes_, &reinterpret_cast<const sockaddr_in*>(storage)->sin_addr, 4);
    }
    return a;
}

std::string IpAddress::owner() const {
    static constexpr unsigned char kMappedV4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (v6_ && std::memcmp(bytes_, kMappedV4, sizeof kMappedV4) == 0) {
        IpAddress v4;
        std::memcpy(v4.bytes_, bytes_ + 12, 4);
        return v4.text();
    }
    if (!v6_) return text();
    IpAddress network = *this;
    std::memset(network.bytes_ + 8, 0, 8);
    return network.text() + "/64";
}

std::string IpAddress::text() const {
    char out[64] = {};
    inet_ntop(v6_ ? AF_INET6 : AF_INET, bytes_, out, sizeof out);
    return v6_ ? "[" + std::string(out) + "]" : std::string(out);
}

std::unique_ptr<TcpConnection> TcpConnection::connectTo(const IpAddress& address,
                                                        std::uint16_t port, std::string& why,
                                                        const std::optional<IpAddress>& from) {
    const SocketHandle s = newSocket(address.isV6() ? AF_INET6 : AF_INET);
    if (s == kNoSocket) {
        why = errorText(lastError());
        return nullptr;
    }
    const SocketAddress to = socketAddress(address, port);
    const SocketAddress source = socketAddress(from.value_or(address), 0);
    if ((from && ::bind(native(s), source.get(), source.length) != 0) ||
        ::connect(native(s), to.get(), to.length) != 0) {
        why = errorText(lastError());
        closeHandle(s);
        return nullptr;
    }
    setNonBlocking(s);
    return std::make_unique<TcpConnection>(s, address);
}

TcpConnection::TcpConnection(SocketHandle socket, IpAddress peer)
    : socket_(socket),
      peer_(peer),
      readNotifier_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read)),
      writeNotifier_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write)) {
    writeNotifier_->setEnabled(false);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &TcpConnection::readable);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &TcpConnection::writable);
    // Bytes that came before the notifier was made are read at the loop's next turn, once the
    // owner has set the callbacks (Windows tells a notifier only of what comes after).
    QMetaObject::invokeMethod(this, &TcpConnection::readable, Qt::QueuedConnection);
}

TcpConnection::~TcpConnection() {
    close();
}

void TcpConnection::close() {
    state_ = State::Closed;
    closeSocket();
}

void TcpConnection::closeSocket() {
    if (socket_ == kNoSocket) return;
    // The notifiers let go of the socket before it is closed: its number may come back at once
    // for the next connection.
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    closeHandle(socket_);
    socket_ = kNoSocket;
}

void TcpConnection::failed() {
    if (state_ != State::Closed) state_ = State::Failed;
    closeSocket();
    // Said from the loop: the owner may be in the middle of a write to this connection.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (state_ == State::Failed && onClosed) onClosed();
        },
        Qt::QueuedConnection);
}

void TcpConnection::setReading(bool on) {
    reading_ = on;
    if (!isOpen()) return;
    readNotifier_->setEnabled(on);
    // What came meanwhile is read at the loop's next turn: on Windows a notifier enabled again
    // hears only of bytes that come after (a read re-arms it).
    if (on) QMetaObject::invokeMethod(this, &TcpConnection::readable, Qt::QueuedConnection);
}

void TcpConnection::setSendBuffer(int bytes) {
    if (isOpen()) setBuffer(socket_, SO_SNDBUF, bytes);
}

void TcpConnection::setReceiveBuffer(int bytes) {
    if (isOpen()) setBuffer(socket_, SO_RCVBUF, bytes);
}

void TcpConnection::readable() {
    char chunk[kReadChunk];
    for (int turn = 0; turn < kChunksPerTurn && isOpen() && reading_; ++turn) {
        const auto n = ::recv(native(socket_), chunk, kReadChunk, 0);
        if (n > 0) {
            // Once closing, what the peer still sends is of no interest.
            if (!closing() && onData) {
                onData(std::string_view(chunk, static_cast<std::size_t>(n)));
            }
            continue;
        }
        if (n < 0 && interrupted(lastError())) continue;
        if (n < 0 && wouldBlock(lastError())) return;
        failed();  // 0: the peer's end; else an error
        return;
    }
}

void TcpConnection::write(std::string_view bytes) {
    if (!isOpen() || closing() || bytes.empty()) return;
    unsent_.append(bytes);
    if (!writeNotifier_->isEnabled()) sendSome();
}

void TcpConnection::writable() {
    sendSome();
}

void TcpConnection::sendSome() {
    while (isOpen() && sentFrom_ < unsent_.size()) {
        const auto n = ::send(native(socket_), unsent_.data() + sentFrom_,
                              static_cast<Length>(unsent_.size() - sentFrom_), kSendFlags);
        if (n > 0) {
            sentFrom_ += static_cast<std::size_t>(n);
            continue;
        }
        const int e = lastError();
        if (n < 0 && interrupted(e)) continue;
        if (n < 0 && wouldBlock(e)) {
            // The rest when the system has room; the bytes gone are dropped from the front now
            // and then, not on every partial send.
            if (sentFrom_ > unsent_.size() / 2) {
                unsent_.erase(0, sentFrom_);
                sentFrom_ = 0;
            }
            writeNotifier_->setEnabled(true);
            return;
        }
        failed();
        return;
    }
    if (!isOpen()) return;
    unsent_.clear();
    sentFrom_ = 0;
    writeNotifier_->setEnabled(false);
    if (state_ == State::Draining) finishClosing();
}

void TcpConnection::closeWhenSent() {
    if (!isOpen() || closing()) return;
    state_ = State::Draining;
    QTimer::singleShot(kClosingGraceMs, this, [this] {
        if (isOpen()) failed();
    });
    if (unsent() == 0) finishClosing();
}

void TcpConnection::finishClosing() {
    if (state_ != State::Draining) return;
    state_ = State::Ending;
    // The end of sending after the last byte; the socket itself is closed when the peer has
    // read it and closed its end (read as 0), so that no unread byte turns the close into a
    // reset that could overtake the last line.
    endSending(socket_);
}

TcpListener::TcpListener() = default;

TcpListener::~TcpListener() {
    if (notifier_) notifier_->setEnabled(false);
    if (socket_ != kNoSocket) closeHandle(socket_);
#if !defined(_WIN32)
    if (reserve_ != -1) ::close(reserve_);
#endif
}

bool TcpListener::listen(const IpAddress& address, std::uint16_t port, std::string& why) {
    socket_ = newSocket(address.isV6() ? AF_INET6 : AF_INET);
    if (socket_ == kNoSocket) {
        why = errorText(lastError());
        return false;
    }
    reuseAddress(socket_);
    const SocketAddress at = socketAddress(address, port);
    if (::bind(native(socket_), at.get(), at.length) != 0 ||
        ::listen(native(socket_), kBacklog) != 0 ||
        !setNonBlocking(socket_)) {
        why = errorText(lastError());
        closeHandle(socket_);
        socket_ = kNoSocket;
        return false;
    }
    SocketAddress bound;
    bound.length = sizeof bound.storage;
    getsockname(native(socket_), reinterpret_cast<sockaddr*>(&bound.storage), &bound.length);
    port_ = ntohs(bound.storage.ss_family == AF_INET6
                      ? reinterpret_cast<const sockaddr_in6*>(&bound.storage)->sin6_port
                      : reinterpret_cast<const sockaddr_in*>(&bound.storage)->sin_port);
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TcpListener::acceptAll);
#if !defined(_WIN32)
    reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
#endif
    return true;
}

void TcpListener::acceptAll() {
    // Room made for a newcomer may be taken by another program first: a few tries, then the
    // newcomer is refused and the rest wait for the loop's next turn.
    int roomMade = 0;
    for (;;) {
        sockaddr_storage peer{};
        const SocketHandle s = acceptOne(socket_, peer);
        if (s == kNoSocket) {
            const int e = lastError();
            if (interrupted(e) || gone(e)) continue;
            if (!noRoom(e)) return;  // none waiting
            if (roomMade++ < 4 && onNoRoom()) continue;
            refuseOne();
            return;
        }
        auto c = std::make_unique<TcpConnection>(s, IpAddress::of(&peer));
        if (onConnection) onConnection(std::move(c));
    }
}

void TcpListener::refuseOne() {
#if defined(_WIN32)
    // No reserve to spend: the newcomer waits in the backlog, and the listener listens again
    // once the loop has had a while for the others.
    notifier_->setEnabled(false);
    QTimer::singleShot(100, this, [this] { notifier_->setEnabled(true); });
#else
    if (reserve_ == -1) {
        notifier_->setEnabled(false);
        QTimer::singleShot(100, this, [this] { notifier_->setEnabled(true); });
        return;
    }
    ::close(reserve_);
    sockaddr_storage peer{};
    const SocketHandle s = acceptOne(socket_, peer);
    if (s != kNoSocket) closeHandle(s);
    reserve_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
#endif
}

}  // namespace modes::xdr
