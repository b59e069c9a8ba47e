// The tuner server on the simulated board (its clock real time, the bus at 0.01 ms), with clients
// on loopback as FM-DX clients behave: the login, every command and its reply, several clients,
// the spectrum scan, and clients that misbehave. Run in a network namespace of its own.
#include "modes/xdr/xdr_server.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "file_readers.h"
#include "tuner_rig.h"
#include "modes/xdr/xdr_lines.h"
#include "modes/xdr/xdr_login.h"
#include "modes/xdr/xdr_tuner.h"
#include "receiver/port_session.h"
#include "run_until.h"
#include "sim/sim_board.h"

namespace {

using namespace modes::xdr;

constexpr const char* kPassword = "bench";

bool until(const std::function<bool()>& done, int ms = 3000) {
    return testing_support::runUntil(done, ms);
}

void pump(int ms) {
    until([] { return false; }, ms);
}

// Lines the tuner sends of its own accord: the signal, PI, groups, online counts, scans.
bool unsolicited(const std::string& l) {
    return testing_support::unsolicited(l) || (!l.empty() && l[0] == 'o');
}

class Client {
  public:
    explicit Client(std::uint16_t port, int receiveBuffer = 0, const char* from = nullptr,
                    const char* to = "127.0.0.1") {
        std::string why;
        std::optional<IpAddress> source;
        if (from != nullptr) source = IpAddress::parse(from);
        socket_ = TcpConnection::connectTo(*IpAddress::parse(to), port, why, source);
        EXPECT_TRUE(socket_) << why;
        if (!socket_) return;
        if (receiveBuffer > 0) socket_->setReceiveBuffer(receiveBuffer);
        socket_->onData = [this](std::string_view data) {
            partial_ += data;
            for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
                // The salt first, kept apart: its letters are anyone's.
                (gotSalt_ ? lines.emplace_back() : salt) = partial_.substr(0, end);
                gotSalt_ = true;
                partial_.erase(0, end + 1);
            }
        };
    }
    bool gotSalt() const { return gotSalt_; }
    bool closed() const { return !socket_ || !socket_->isOpen(); }
    void send(const std::string& text) {
        if (socket_) socket_->write(text);
    }
    // Reads nothing more, or again: what comes meanwhile stays in the system's buffers.
    void setReading(bool on) { socket_->setReading(on); }
    // Waits for the salt, answers it: the right password or another.
    void login(const std::string& password = kPassword) {
        until([this] { return gotSalt_ || closed(); });
        ASSERT_TRUE(gotSalt_) << "no salt";
        send(loginHash(salt, password) + "\n");
    }
    // The lines that came after `from`, the tuner's unsolicited ones left out.
    std::vector<std::string> repliesSince(std::size_t from) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (!unsolicited(lines[i])) out.push_back(lines[i]);
        }
        return out;
    }
    // Sends a command and then V (always answered "V0"): what came in reply to the command.
    std::vector<std::string> ask(const std::string& command) {
        const std::size_t from = lines.size();
        send(command + "\nV\n");
        const bool answered = until([&] {
            const std::vector<std::string> r = repliesSince(from);
            return !r.empty() && r.back() == "V0";
        });
        std::vector<std::string> r = repliesSince(from);
        if (!answered) return {"(no V0)"};
        r.pop_back();
        return r;
    }
    std::size_t count(char first) const {
        std::size_t n = 0;
        for (const std::string& l : lines) n += !l.empty() && l[0] == first;
        return n;
    }
    std::vector<std::string> lines;
    std::string salt;

  private:
    std::unique_ptr<TcpConnection> socket_;
    std::string partial_;
    bool gotSalt_ = false;
};

sim::BoardConfig realTimeBoard() {
    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    return config;
}

// The board, the port opened at 0.01 ms, the receiver started in FM, the server listening on
// a free port of loopback.
struct Rig {
    explicit Rig(ServerSettings settings = {}) {
        std::string why;
        tuner = std::make_unique<XdrTuner>(session);
        EXPECT_TRUE(tuner->start(why)) << why;
        settings.port = 0;
        settings.password = kPassword;
        settings.log = [this](const std::string& l) { logged.push_back(l); };
        server = std::make_unique<XdrServer>(*tuner, settings);
        EXPECT_TRUE(server->listen(why)) << why;
    }
    std::unique_ptr<Client> client(const char* from = nullptr) {
        return std::make_unique<Client>(server->serverPort(), 0, from);
    }
    std::unique_ptr<Client> user(const char* from = nullptr) {
        auto c = client(from);
        c->login();
        return c;
    }

    sim::SimBoard board{realTimeBoard()};
    receiver::PortSession session{board, {2}, receiver::paceAlways(*line::BusPace::ofStep(0.01))};
    std::unique_ptr<XdrTuner> tuner;
    std::unique_ptr<XdrServer> server;
    std::vector<std::string> logged;
};

// What reaches the chip for each command is the tuner's own test (tuner_bus_test.cpp); here
// the lines as they come over TCP: a CR before the LF is no part of a line.
TEST(XdrServer, EachCommandIsAnsweredOverTcpWithOrWithoutACr) {
    Rig rig;
    auto c = rig.user();
    EXPECT_EQ(c->ask("x"), (std::vector<std::string>{"", "OK"}));
    EXPECT_EQ(c->ask("T99800\r"), std::vector<std::string>{"T99800"});
    EXPECT_EQ(c->ask("Y50"), std::vector<std::string>{"Y50"});
    EXPECT_EQ(c->ask("M1"), (std::vector<std::string>{"M1", "T549"}));
    EXPECT_EQ(c->ask("T91400"), (std::vector<std::string>{"M0", "T91400"}));
    EXPECT_EQ(rig.tuner->state().volume, 50);
}

TEST(XdrServer, TheSignalAndTheStationsGroupsStream) {
    Rig rig;
    auto c = rig.user();
    c->ask("T91400");
    const std::size_t from = c->lines.size();
    pump(1500);
    std::size_t stereo = 0;
    std::size_t pi = 0;
    std::size_t groups = 0;
    for (std::size_t i = from; i < c->lines.size(); ++i) {
        const std::string& l = c->lines[i];
        if (l.rfind("Ss", 0) == 0) ++stereo;  // the 91.40 station sends the pilot
        if (l.rfind("PD3C2", 0) == 0) ++pi;
        if (l[0] == 'R') {
            ++groups;
            EXPECT_EQ(l.size(), 15u) << l;
        }
    }
    EXPECT_GT(stereo, 5u);
    EXPECT_GT(groups, 5u);
    EXPECT_EQ(pi, groups) << "a P line before each group whose block A came";
    EXPECT_EQ(c->ask("B1"), std::vector<std::string>{"B1"});
    const std::size_t after = c->lines.size();
    ASSERT_TRUE(until([&] {
        for (std::size_t i = after; i < c->lines.size(); ++i) {
            if (c->lines[i][0] == 'S') return true;
        }
        return false;
    }));
    for (std::size_t i = after; i < c->lines.size(); ++i) {
        if (c->lines[i][0] == 'S') {
            EXPECT_EQ(c->lines[i].substr(0, 2), "SS") << "forced mono: upper-case flags";
            break;
        }
    }
}

TEST(XdrServer, LoginRightWrongAndGuest) {
    ServerSettings settings;
    settings.loginMs = 300;
    {
        Rig rig(settings);
        auto first = rig.user();
        ASSERT_TRUE(until([&] { return first->count('o') > 0; }));
        EXPECT_EQ(first->lines[0], "o1,0") << "no acknowledgement line before the count";

        // A second user gets the state dump, everyone the new count.
        auto second = rig.user();
        ASSERT_TRUE(until([&] { return second->count('o') > 0; }));
        const std::vector<std::string> dump{"M0", "Y100", "T88000", "D1", "A0", "W0",
                                            "Z0", "G00",  "V0",     "Q0", "C0", "I66,0"};
        EXPECT_EQ(std::vector<std::string>(second->lines.begin(), second->lines.begin() + 12),
                  dump);
        EXPECT_TRUE(until([&] { return first->count('o') == 2; }));

        // A wrong hash: a0 and the door.
        auto wrong = rig.client();
        wrong->login("guess");
        EXPECT_TRUE(until([&] { return wrong->closed(); }));
        EXPECT_EQ(wrong->lines.back(), "a0");

        // One that never answers its salt is closed after the login time.
        auto slow = rig.client();
        ASSERT_TRUE(until([&] { return slow->gotSalt(); }));
        EXPECT_TRUE(until([&] { return slow->closed(); }, 2000));
        EXPECT_TRUE(slow->lines.empty()) << "the salt only";

        second.reset();
        EXPECT_TRUE(until([&] { return first->lines.back() == "o1,0" || first->count('o') >= 3; }));
    }
    settings.guests = true;
    Rig rig(settings);
    auto guest = rig.client();
    guest->login("guess");
    ASSERT_TRUE(until([&] { return guest->count('a') > 0; }));
    EXPECT_EQ(guest->lines[0], "a1");
    EXPECT_TRUE(until([&] { return guest->count('S') > 3; })) << "a guest hears the tuner";
    guest->send("T99800\n");
    pump(300);
    EXPECT_EQ(rig.tuner->state().freqKhz, 88000) << "a guest's commands go nowhere";
    EXPECT_FALSE(guest->closed());
}

// Connections that never log in, from one address and from many, those that hold on after their
// a0, and guests that fill every place: a right password still gets in at once.
TEST(XdrServer, NobodyIsLockedOutByConnectionsThatDoNotLogIn) {
    ServerSettings settings;
    settings.maxClients = 3;
    settings.mostPending = 8;
    {
        Rig rig(settings);
        std::vector<std::unique_ptr<Client>> strangers;
        const auto stranger = [&](const std::string& from) {
            strangers.push_back(rig.client(from.c_str()));
            Client& c = *strangers.back();
            until([&] { return c.gotSalt() || c.closed(); }, 1000);
            return &c;
        };
        // Silent ones from one address, from several, then wrong ones that keep their socket.
        for (int k = 0; k < 10; ++k) stranger("127.0.0.2");
        for (int k = 0; k < 10; ++k) stranger("127.0.1." + std::to_string(k + 1));
        for (int k = 0; k < 3; ++k) {
            Client* c = stranger("127.0.0.3");
            c->login("guess");
            c->setReading(false);  // never sees the end after a0
        }
        pump(300);
        EXPECT_LE(rig.server->connections(), 8u) << "the oldest closed past the limits";
        auto user = rig.user();
        EXPECT_TRUE(until([&] { return user->count('o') > 0; })) << "a right password gets in";
        EXPECT_EQ(user->ask("Y60"), std::vector<std::string>{"Y60"});
    }
    // Guests (a wrong password) take every other place; a second right password takes a guest's.
    settings.guests = true;
    Rig rig(settings);
    auto user = rig.user();
    std::vector<std::unique_ptr<Client>> guests;
    for (int k = 0; k < 3; ++k) {
        guests.push_back(rig.client(("127.0.2." + std::to_string(k + 1)).c_str()));
        guests.back()->login("guess");
        until([&] { return guests.back()->count('a') > 0 || guests.back()->closed(); });
    }
    const auto closed = [&] {
        return std::count_if(guests.begin(), guests.end(), [](const auto& g) { return g->closed(); });
    };
    EXPECT_EQ(closed(), 1) << "two guests beside the user";
    auto second = rig.user("127.0.0.4");
    EXPECT_TRUE(until([&] { return second->count('o') > 0; }));
    EXPECT_TRUE(until([&] { return closed() == 2; }));
    EXPECT_EQ(second->ask("Y40"), std::vector<std::string>{"Y40"});
}

// Wrong passwords from one address slow its logins, right or wrong, and say so; another address
// is answered at once.
TEST(XdrServer, WrongLoginsFromOneAddressAreSlowedAnotherIsNot) {
    Rig rig;
    for (int k = 0; k < modes::xdr::LoginGuard::kFreeMistakes; ++k) {
        auto guesser = rig.client("127.0.0.2");
        guesser->login("guess");
        EXPECT_TRUE(until([&] { return guesser->closed(); }, 1000)) << "the free ones at once";
    }
    ASSERT_EQ(rig.logged.size(), 1u);
    EXPECT_NE(rig.logged[0].find("127.0.0.2"), std::string::npos) << rig.logged[0];
    auto slowed = rig.client("127.0.0.2");
    slowed->login("guess");
    auto right = rig.client("127.0.0.2");
    right->login();
    auto other = rig.client("127.0.0.5");
    other->login("guess");
    EXPECT_TRUE(until([&] { return other->closed(); }, 1000));
    EXPECT_EQ(other->lines.back(), "a0");
    pump(300);
    EXPECT_FALSE(slowed->closed()) << "no verdict yet";
    EXPECT_TRUE(slowed->lines.empty());
    EXPECT_EQ(right->count('o'), 0u) << "a right one waits as long: the speed would tell";
    EXPECT_TRUE(until([&] { return right->count('o') > 0; }, 3000));
    EXPECT_TRUE(until([&] { return slowed->closed(); }, 3000));
    EXPECT_EQ(slowed->lines.back(), "a0");
}

// The protocol's edges over TCP: a CR LF after the hash is one end of line (a user logging in
// during another's continuous scan leaves it running); a continuous scan goes on until cancelled.
TEST(XdrServer, ALoginWithCrLfDuringAScanLeavesItRunning) {
    Rig rig;
    auto c = rig.user();
    c->ask("T99800");
    c->send("Sa91000\nSb91200\nSm\n");
    ASSERT_TRUE(until([&] { return c->count('U') >= 1; }, 10000));
    Client late(rig.server->serverPort());
    until([&] { return late.gotSalt(); });
    late.send(loginHash(late.salt, kPassword) + "\r\n");
    ASSERT_TRUE(until([&] { return late.count('o') > 0; }));
    const std::size_t before = c->count('U');
    ASSERT_TRUE(until([&] { return c->count('U') >= before + 2; }, 10000)) << "still sweeping";
    EXPECT_EQ(c->ask(""), std::vector<std::string>{""});
    pump(500);
    EXPECT_EQ(rig.board.chip().frequency(rig.board.nowNs()), 9980) << "back to 99.80 MHz";
}

TEST(XdrServer, AScanSweepsTheBandInOneLine) {
    Rig rig;
    auto c = rig.user();
    c->ask("T99800");
    c->send("Sa91000\nSb92000\nSc100\nSw108000\nS\n");
    ASSERT_TRUE(until([&] { return c->count('U') > 0; }, 10000));
    std::string u;
    for (const std::string& l : c->lines) {
        if (l[0] == 'U') u = l;
    }
    EXPECT_EQ(std::count(u.begin(), u.end(), ','), 11) << u;
    EXPECT_EQ(u.back(), ',') << "a trailing comma, as one client counts them";
    EXPECT_NE(u.find(",91400="), std::string::npos) << u;
    EXPECT_EQ(u.rfind("U91000=", 0), 0u) << u;
    EXPECT_EQ(c->ask("I66"), std::vector<std::string>{"I66"}) << "served again after the scan";
    EXPECT_EQ(rig.tuner->state().freqKhz, 99800) << "back where it was";

    // Continuous: a command is answered between two channels, an empty line ends it.
    c->send("Sa91000\nSb91200\nSm\n");
    const std::size_t before = c->count('U');
    ASSERT_TRUE(until([&] { return c->count('U') >= before + 2; }, 10000));
    EXPECT_EQ(c->ask("Y40"), std::vector<std::string>{"Y40"});
    EXPECT_EQ(c->ask(""), std::vector<std::string>{""})
        << "the cancel is answered with an empty line";
    const std::size_t sweeps = c->count('U');
    pump(1000);
    EXPECT_LE(c->count('U'), sweeps + 1) << "no sweep after the one in hand";
    EXPECT_EQ(rig.tuner->state().freqKhz, 99800);
}

// The listener: on IPv6 loopback at the port asked for (in network byte order), again on the same
// port right after a run whose last client the server closed, and a closing connection that the
// peer never closes let go after its grace time.
TEST(XdrServer, TheListenerTakesItsPortAgainAndLetsGoOfPeersThatNeverClose) {
    constexpr std::uint16_t kPort = 7373;  // free: the test has a network of its own
    ServerSettings settings;
    settings.address = *IpAddress::parse("::1");
    settings.port = kPort;
    for (int run = 0; run < 2; ++run) {
        sim::SimBoard board{realTimeBoard()};
        receiver::PortSession session{board, {2},
                                      receiver::paceAlways(*line::BusPace::ofStep(0.01))};
        XdrTuner tuner(session);
        std::string why;
        ASSERT_TRUE(tuner.start(why)) << why;
        settings.password = kPassword;
        XdrServer server(tuner, settings);
        ASSERT_TRUE(server.listen(why)) << "run " << run << ": " << why;
        EXPECT_EQ(server.serverPort(), kPort);
        Client c(kPort, 0, nullptr, "::1");
        c.login();
        EXPECT_EQ(c.ask("Y30"), std::vector<std::string>{"Y30"}) << "run " << run;
        c.send("X\n");  // the server closes first: its side waits in TIME_WAIT
        EXPECT_TRUE(until([&] { return c.closed(); }));
        if (run == 1) {
            Client deaf(kPort, 0, nullptr, "::1");
            deaf.login("guess");
            deaf.setReading(false);
            pump(200);
            EXPECT_EQ(server.connections(), 1u) << "held while its a0 goes out";
            EXPECT_TRUE(until([&] { return server.connections() == 0; }, 3500))
                << "let go after the grace time";
        }
    }
}

// The gaps between the signal lines a client hears, as the loop turns.
struct SignalGaps {
    explicit SignalGaps(const Client& c) : client(c), seen(c.count('S')) { since.start(); }
    void look() {
        const std::size_t now = client.count('S');
        if (now == seen) return;
        longestMs = std::max(longestMs, since.restart());
        seen = now;
    }
    qint64 longest() const { return std::max(longestMs, since.elapsed()); }
    const Client& client;
    std::size_t seen;
    QElapsedTimer since;
    qint64 longestMs = 0;
};

// One round of floods: a thousand random lines from each flooding user, 40 kB of binary, and
// once a megabyte line.
void flood(std::vector<std::unique_ptr<Client>>& floods, Client& binary, std::mt19937& random,
           int round) {
    static const std::string letters = "TMYWDABQZGVCxF w0123456789-,\x01\xff";
    for (auto& f : floods) {
        std::string burst;
        for (int k = 0; k < 1000; ++k) {
            const int n = std::uniform_int_distribution<int>(0, 12)(random);
            for (int i = 0; i < n; ++i) burst += letters[random() % letters.size()];
            burst += '\n';
        }
        f->send(burst);
    }
    std::string junk(40000, '\0');
    for (char& ch : junk) ch = static_cast<char>(random());
    binary.send(junk);
    if (round == 10) binary.send(std::string(1 << 20, 'T') + "\n");
}

// Clients that flood, read nothing, send binary and megabyte lines or leave mid-login, all at
// once: a client that behaves keeps its signal (no gap of a second), and the server is whole.
// The random lines leave out S and I: a scan or a signal interval of a second, asked for by a
// user, stops the signal lines by right.
TEST(XdrServer, MisbehavingClientsCostTheOthersNothing) {
    ServerSettings settings;
    settings.maxClients = 10;
    settings.mostUnsent = 2048;
    settings.socketBuffer = 4096;
    Rig rig(settings);
    auto good = rig.user();
    ASSERT_TRUE(until([&] { return good->count('S') > 2; }));

    std::vector<std::unique_ptr<Client>> floods;
    for (int i = 0; i < 4; ++i) floods.push_back(rig.user());
    auto binary = rig.user();
    // Reads nothing after its login (the system holds as little as it may) and asks for
    // replies all the same.
    auto deaf = std::make_unique<Client>(rig.server->serverPort(), 2048);
    deaf->login();
    deaf->setReading(false);
    ASSERT_TRUE(until([&] { return rig.server->connections() == 7; }));
    std::string starts;
    for (int k = 0; k < 20000; ++k) starts += "x\n";
    deaf->send(starts);
    auto leaver = rig.client();
    until([&] { return leaver->gotSalt(); });
    leaver->send("0123456789");  // part of a hash, then gone
    leaver.reset();

    SignalGaps gaps(*good);
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        flood(floods, *binary, random, round);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gaps.look();
    }
    until(
        [&] {
            gaps.look();
            return false;
        },
        2000);
    EXPECT_LT(gaps.longest(), 1000);
    std::printf("longest gap between signal lines %lld ms\n",
                static_cast<long long>(gaps.longest()));
    // The server has the deaf one's lines to work through among the floods' (slowly on a busy
    // machine, or under Wine): it lets it go once their replies pile up past its bound, which
    // must come before it reads again (while it reads, nothing piles up).
    EXPECT_TRUE(until([&] { return rig.server->connections() < 7; }, 60000))
        << "the deaf one let go";
    // Reading again, it gets what the system held for it, then the end (a connection the server
    // kept would stay open).
    deaf->setReading(true);
    EXPECT_TRUE(until([&] { return deaf->closed(); }, 5000)) << "closed once its backlog grew";
    EXPECT_FALSE(good->closed());
    EXPECT_EQ(good->ask("T91400"), std::vector<std::string>{"T91400"});
    EXPECT_TRUE(rig.board.isOpen());
}

// The simulated-board program as a user starts it, serving on a free port of loopback with the
// password from a file only its owner reads (written on Windows: its line ends in CR LF).
struct ServingProgram {
    ServingProgram() {
        const QString file = testing_support::passwordFileIn(dir, std::string(kPassword) + "\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(BENCH_SIM_PROGRAM),
                      {QStringLiteral("--xdr-server"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--xdr-password-file"), file, QStringLiteral("--bus-step"),
                       QStringLiteral("0.01")});
        QString out;
        const QRegularExpression said(QStringLiteral("tuner server on 127\\.0\\.0\\.1:(\\d+)"));
        until(
            [&] {
                out += QString::fromLocal8Bit(program.readAllStandardOutput());
                return said.match(out).hasMatch() || program.state() == QProcess::NotRunning;
            },
            10000);
        port = static_cast<std::uint16_t>(said.match(out).captured(1).toUInt());
        EXPECT_NE(port, 0) << out.toStdString()
                           << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    }
    QTemporaryDir dir;
    QProcess program;
    std::uint16_t port = 0;
};

// Served until SIGTERM, which ends it with status 0 and the port let go (on Windows until it is
// ended).
TEST(XdrServer, TheProgramServesUntilSigterm) {
    ServingProgram server;
    ASSERT_NE(server.port, 0);
    QProcess& program = server.program;
    Client c(server.port);
    c.login();
    EXPECT_EQ(c.ask("T91400"), std::vector<std::string>{"T91400"});
    EXPECT_TRUE(until([&] { return c.count('P') > 0; }));
#if defined(_WIN32)
    // A console's Ctrl+C cannot be sent from here: the program is ended the hard way, and the
    // system closes the connection.
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
#else
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("served"));
#endif
    EXPECT_TRUE(until([&] { return c.closed(); }));
}

#if !defined(_WIN32)
// With every descriptor the process may have in use, strangers from many addresses knocking: the
// users logged in are served on, and a right password still gets in.
TEST(XdrServer, AtTheDescriptorLimitUsersStayAndARightPasswordGetsIn) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime needs descriptors of its own in the server (a pipe to test whether
    // memory may be read, for each new dynamic type it checks): at the limit it fails, and the
    // undefined-behaviour check reports a valid object as invalid and ends the program.
    GTEST_SKIP() << "no descriptor limit under the sanitizers";
#endif
    ServingProgram server;
    ASSERT_NE(server.port, 0);
    const auto pid = static_cast<pid_t>(server.program.processId());
    Client user(server.port);
    user.login();
    ASSERT_EQ(user.ask("T91400"), std::vector<std::string>{"T91400"});
    // What each descriptor is, for a failure's message: the count alone does not say.
    const auto open = [pid] {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        std::string list;
        const QStringList names = fds.entryList(QDir::NoDotAndDotDot | QDir::System);
        for (const QString& n : names) {
            list += " " + n.toStdString() + "=" +
                    QFileInfo(fds.filePath(n)).symLinkTarget().section('/', -1).toStdString();
        }
        return std::pair{static_cast<rlim_t>(names.size()), list};
    };
    const auto [inUse, atFirst] = open();
    const rlimit few{inUse + 3, inUse + 3};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &few, nullptr), 0);
    std::vector<std::unique_ptr<Client>> strangers;
    for (int k = 0; k < 30; ++k) {
        strangers.push_back(std::make_unique<Client>(
            server.port, 0, ("127.0.3." + std::to_string(k + 1)).c_str()));
        pump(10);
    }
    const std::size_t signalBefore = user.count('S');
    pump(500);
    EXPECT_GT(user.count('S'), signalBefore + 3) << "the user served on";
    // Without the limit 16 would wait for their login; with it, no more than the three
    // descriptors left over hold, the rest closed by the server.
    const auto held = std::count_if(strangers.begin(), strangers.end(),
                                    [](const auto& s) { return !s->closed(); });
    const auto [atLimit, atLast] = open();
    EXPECT_LE(held, 3) << "the limit reached: at first" << atFirst << ", then" << atLast;
    EXPECT_LE(atLimit, inUse + 3);
    Client late(server.port, 0, "127.0.0.9");
    late.login();
    EXPECT_TRUE(until([&] { return late.count('o') > 0; })) << "a right password gets in";
    EXPECT_EQ(late.ask("Y30"), std::vector<std::string>{"Y30"});
    EXPECT_EQ(server.program.state(), QProcess::Running)
        << "status " << server.program.exitStatus() << " " << server.program.exitCode() << ": "
        << server.program.readAllStandardError().toStdString();
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(server.program.waitForFinished(10000));
}
#endif

}  // namespace
