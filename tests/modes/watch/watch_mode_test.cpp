// The watch as its mode runs it, in-process on the simulated board (virtual clock): how it ends.
#include "modes/watch/watch_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <sstream>

#include "sim/sim_board.h"
#include "watched_bus.h"

namespace {

struct Ended {
    int status;
    std::string err;
};

// Runs the watch of AM:1000 through `bus` on `board` until it ends by itself (or, should it
// not, a stop after 2000 frames).
Ended runWatch(sim::SimBoard& board, testing_support::WatchedBus& bus, const QString& log = {}) {
    modes::Options options;
    options.values["watch"] = QStringLiteral("AM:1000");
    options.csvPath = log;
    const modes::Backend backend{
        board,
        [&board] { return board.clock().nowNs(); },
        [](int) { return std::string("simulated board"); },
        [](int) { return static_cast<const line::AdapterProfile*>(nullptr); },
        [] { return std::vector<std::string>{}; },
        "net.si4735bench.I2cBenchSim",
        {}};
    int frames = 0;
    std::ostringstream out;
    std::ostringstream err;
    modes::ModeContext context{
        "i2c-bench-sim", options, bus, backend, [&frames] { return frames > 2000; }, out, err};
    const auto onFrame = bus.onFrame;
    bus.onFrame = [&](const std::string& frame) {
        ++frames;
        onFrame(frame);
    };
    const int status = modes::watchMode().run(context);
    return {status, err.str()};
}

// The adapter pulled mid-watch is a failure, said.
TEST(WatchMode, ADeviceGoneEndsItWithStatusOne) {
    sim::SimBoard board;
    testing_support::WatchedBus bus(board);
    int readings = 0;
    bus.onFrame = [&](const std::string& frame) {
        if (frame.rfind("W 22 42 03", 0) == 0 && ++readings == 3) board.unplug();
    };
    testing::internal::CaptureStderr();
    const Ended e = runWatch(board, bus);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(said.find("the port's device went away"), std::string::npos) << said;
}

// A log whose reader goes away (a FIFO read by a program that ends) ends the watch: quietly, as
// a reader of standard output that goes away does.
TEST(WatchMode, ALogWhoseReaderGoesAwayEndsIt) {
    ::signal(SIGPIPE, SIG_IGN);  // as the programs have it: the write says so instead
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("watch.csv"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    sim::SimBoard board;
    testing_support::WatchedBus bus(board);
    int readings = 0;
    bus.onFrame = [&](const std::string& frame) {
        if (frame.rfind("W 22 42 03", 0) == 0 && ++readings == 3 && reader >= 0) {
            ::close(reader);
            reader = -1;
        }
    };
    testing::internal::CaptureStderr();
    const Ended e = runWatch(board, bus, fifo);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.status, 0) << said;
    EXPECT_LT(readings, 10) << "ended at the first row that had no reader";
    EXPECT_EQ(said.find("Broken pipe"), std::string::npos) << said;
    if (reader >= 0) ::close(reader);
}

// A log that cannot be put in its place (here a folder took its name meanwhile; a full disk does
// the same) ends the watch at that row, a failure said: it does not go on reading and drawing
// with nothing kept.
TEST(WatchMode, ALogThatCannotBeKeptEndsItAtThatRow) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("watch.csv"));
    sim::SimBoard board;
    testing_support::WatchedBus bus(board);
    int readings = 0;
    bus.onFrame = [&](const std::string& frame) {
        if (readings == 0) {
            QDir().mkpath(target + QStringLiteral("/in-the-way"));
        }
        if (frame.rfind("W 22 42 03", 0) == 0) ++readings;
    };
    testing::internal::CaptureStderr();
    const Ended e = runWatch(board, bus, target);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.status, 1) << said;
    EXPECT_EQ(readings, 1) << "ended at the first row it could not keep";
    EXPECT_NE(said.find(target.toStdString()), std::string::npos) << said;
}

}  // namespace
