// The comparison's picture: every file's curves named after it, each file in a dash pattern of
// its own, so that two files that measured the same still show both.
#include "modes/compare/compare_chart.h"

#include <gtest/gtest.h>

#include <QChart>
#include <QLineSeries>
#include <set>

namespace {

TEST(CompareChart, EachFileInItsOwnPatternAndNamedInTheLegend) {
    modes::SweepTable a;
    a.name = "coil-a.csv";
    a.points = {{531, 4.0, 619.85}, {540, 8.0, 620.09}};
    modes::SweepTable b = a;  // the same measurements
    b.name = "coil-b.csv";
    const std::unique_ptr<QChart> chart = modes::comparisonChart({a, b});
    std::set<Qt::PenStyle> signalPatterns;
    QStringList names;
    for (QAbstractSeries* s : chart->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        ASSERT_NE(line, nullptr);
        names << line->name();
        EXPECT_EQ(line->count(), 2) << line->name().toStdString();
        if (line->name().contains(QStringLiteral("signal")))
            signalPatterns.insert(line->pen().style());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("coil-a.csv: signal (dBµV)"),
                                  QStringLiteral("coil-a.csv: coil (µH)"),
                                  QStringLiteral("coil-b.csv: signal (dBµV)"),
                                  QStringLiteral("coil-b.csv: coil (µH)")}));
    EXPECT_EQ(signalPatterns.size(), 2u);
}

}  // namespace
