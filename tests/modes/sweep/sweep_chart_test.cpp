// The sweep's picture, drawn from a sweep of the simulated board (virtual clock).
#include "modes/sweep/sweep_chart.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>

#include "modes/sweep/sweep.h"
#include "sim/sim_board.h"

namespace {

struct Drawn {
    QString name;
    qsizetype points = 0;
    double firstX = 0;
    double lastX = 0;
    QString xAxis;
    QString yAxis;
};

// Each series of the chart: its name, its points, and the titles of the axes it is drawn on.
std::vector<Drawn> seriesOf(QChart& chart) {
    std::vector<Drawn> out;
    for (QAbstractSeries* s : chart.series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        EXPECT_NE(line, nullptr);
        Drawn d;
        d.name = line->name();
        d.points = line->count();
        if (line->count() > 0) {
            d.firstX = line->at(0).x();
            d.lastX = line->at(line->count() - 1).x();
        }
        for (QAbstractAxis* a : line->attachedAxes()) {
            (a->orientation() == Qt::Horizontal ? d.xAxis : d.yAxis) = a->titleText();
        }
        out.push_back(d);
    }
    return out;
}

// Signal and SNR of every measured channel on the left axis; in AM the coil on the right one,
// without the channels whose tune did not complete; the frequency axis spans the sweep.
TEST(SweepChart, DrawsSignalSnrAndTheCoilOverTheSweptRange) {
    struct Case {
        const char* plan;
        int channels;
        double from;  // on the frequency axis: kHz, or MHz in FM
        double to;
        std::vector<const char*> names;
    };
    const std::vector<Case> cases{
        {"AM:531-1602:9",
         120,
         531,
         1602,
         {"signal strength (dBµV)", "SNR (dB)", "coil inductance (µH)"}},
        {"FM:8750-10800:10", 206, 87.5, 108, {"signal strength (dBµV)", "SNR (dB)"}},
    };
    for (const Case& c : cases) {
        sim::BoardConfig config;
        config.timing.neverComplete = {999, 9000};  // one gap in each band
        sim::SimBoard board(config);
        const modes::SweepPlan plan = *modes::parseSweepPlan(c.plan).plan;
        const modes::SweepResult r = modes::runSweep(board, plan, {});
        ASSERT_EQ(r.rows.size(), static_cast<std::size_t>(c.channels)) << c.plan;
        const std::unique_ptr<QChart> chart = modes::sweepChart(plan, r.rows);
        const std::vector<Drawn> drawn = seriesOf(*chart);
        ASSERT_EQ(drawn.size(), c.names.size()) << c.plan;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].name, QString::fromUtf8(c.names[i])) << c.plan;
            EXPECT_EQ(drawn[i].points, c.channels - 1) << c.plan << " " << c.names[i];
            EXPECT_DOUBLE_EQ(drawn[i].firstX, c.from) << c.plan;
            EXPECT_DOUBLE_EQ(drawn[i].lastX, c.to) << c.plan;
            EXPECT_TRUE(drawn[i].xAxis.startsWith(QStringLiteral("frequency"))) << c.plan;
        }
        EXPECT_EQ(drawn[0].yAxis, QStringLiteral("signal strength (dBµV), SNR (dB)"));
        if (drawn.size() == 3) {
            EXPECT_EQ(drawn[2].yAxis, QStringLiteral("coil inductance (µH)"));
        }
        auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front());
        EXPECT_DOUBLE_EQ(x->min(), c.from) << c.plan;
        EXPECT_DOUBLE_EQ(x->max(), c.to) << c.plan;

        QImage image;
        ASSERT_TRUE(image.loadFromData(modes::sweepChartPng(plan, r.rows), "PNG")) << c.plan;
        EXPECT_EQ(image.size(), QSize(1200, 700)) << c.plan;
    }
}

}  // namespace
