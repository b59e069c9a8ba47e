// The window's "RDS" box as the window mode starts it: ticked where the user left it ticked, or
// where the command line asks; the user's tick remembered for the next start.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

#include "modes/window/window_mode.h"
#include "sim/sim_board.h"
#include "window/main_window.h"
#include "window/rds_line.h"

namespace {

TEST(WindowMode, TheRdsBoxStartsAsTheUserLeftItOrAsAsked) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ports.ini"));
    sim::SimBoard board;
    {
        modes::PortSettings settings(file);
        window::MainWindow w(board);
        modes::setUpRdsLine(*w.rdsLine(), {}, &settings);
        EXPECT_FALSE(w.rdsLine()->isOn()) << "nothing remembered, nothing asked";
        QTest::mouseClick(w.findChild<QCheckBox*>(QStringLiteral("rdsOn")), Qt::LeftButton,
                          {}, QPoint(4, 4));
        ASSERT_TRUE(w.rdsLine()->isOn());
    }
    modes::PortSettings again(file);
    window::MainWindow next(board);
    modes::setUpRdsLine(*next.rdsLine(), {}, &again);
    EXPECT_TRUE(next.rdsLine()->isOn()) << "the tick of the last start";
    modes::Options asked;
    asked.rdsLine = true;
    window::MainWindow withoutSettings(board);
    modes::setUpRdsLine(*withoutSettings.rdsLine(), asked, nullptr);
    EXPECT_TRUE(withoutSettings.rdsLine()->isOn()) << "--rds-line";
}

}  // namespace
