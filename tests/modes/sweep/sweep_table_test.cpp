// The sweep's table, written and read back by its one definition of the columns.
#include "modes/sweep/sweep_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// A table written by the sweep reads back as written: the coil from its own column, an end stop
// without one, a failed channel without a signal; FM in MHz.
TEST(SweepTable, ReadsBackWhatTheSweepWrote) {
    const std::string path = ::testing::TempDir() + "sweep-table-test.csv";
    modes::SweepRow ok;
    ok.channel = 531;
    ok.readings = {0x80, 531, 4, 2, 1452};
    ok.capacitancePf = 144.94;
    ok.inductanceUh = 619.85;
    modes::SweepRow endStop = ok;
    endStop.channel = 540;
    endStop.result = modes::SweepRow::Result::EndStop;
    endStop.inductanceUh = 1906.34;
    modes::SweepRow failed;
    failed.channel = 549;
    failed.result = modes::SweepRow::Result::Timeout;
    {
        std::ofstream out(path);
        out << modes::csvHeader(modes::Band::Am) << '\n';
        for (const modes::SweepRow& row : {ok, endStop, failed}) {
            out << modes::csvLine(modes::Band::Am, row) << '\n';
        }
    }
    std::string error;
    const auto table = modes::readSweepTable(path, error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->band, modes::Band::Am);
    ASSERT_EQ(table->points.size(), 3u);
    EXPECT_EQ(table->points[0].frequency, 531);
    EXPECT_EQ(table->points[0].rssiDbuv, 4);
    EXPECT_EQ(table->points[0].inductanceUh, 619.85) << "the coil, not the capacitance";
    EXPECT_EQ(table->points[1].inductanceUh, std::nullopt) << "an end stop gives no coil";
    EXPECT_EQ(table->points[2].rssiDbuv, std::nullopt);
    std::remove(path.c_str());

    modes::SweepRow fm = ok;
    fm.channel = 8750;
    EXPECT_EQ(modes::csvLine(modes::Band::Fm, fm), "87.50,4,2,1452,ok");
}

}  // namespace
