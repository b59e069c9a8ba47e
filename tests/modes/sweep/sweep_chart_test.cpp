// The sweep's picture, drawn from a sweep of the simulated board (virtual clock).
#include "modes/sweep/sweep_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <set>

#include "sim/sim_board.h"

namespace {

TEST(SweepChart, DrawsSignalSnrAndTheCoilIntoAPng) {
    for (const char* text : {"AM:531-1602:9", "FM:8750-10800:10"}) {
        sim::BoardConfig config;
        config.timing.neverComplete = {1000, 9000};  // gaps in the lines
        sim::SimBoard board(config);
        const app::SweepPlan plan = *app::parseSweepPlan(text).plan;
        app::SweepSetup setup;
        setup.nowNs = [&board] { return board.clock().nowNs(); };
        const app::SweepResult r = app::runSweep(board, plan, setup);
        QImage image;
        ASSERT_TRUE(image.loadFromData(app::sweepChartPng(plan, r.rows), "PNG")) << text;
        ASSERT_FALSE(image.isNull()) << text;
        EXPECT_EQ(image.size(), QSize(1200, 700)) << text;
        // Lines in several colours on a plain background, not an empty picture.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 50u) << text;
    }
}

}  // namespace
