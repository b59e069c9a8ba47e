#include "window/number_text.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>

namespace {

using window::Read_Number;
using window::Show_Number;
using window::Show_Plain;

constexpr double kMax = std::numeric_limits<double>::max();

struct ReadCase {
    const char* text;
    double value;
};

const ReadCase kReadCases[] = {
    {"8800", 8800},
    {" 8800 kHz", 8800},  // blanks and trailing letters ignored
    {"88.5", 88.5},
    {"-4", -4},
    {"+12", 12},
    {" 5 5 8", 558},  // blanks count nowhere, also between digits
    {"\t1\n2", 12},   // nor tabs and line feeds
    {"1\r2", 1},      // a carriage return is not skipped
    {".5", 0.5},
    {"-.25", -0.25},
    {"5.", 5},
    {"1.2.3", 1.2},  // one point only
    {"1E3", 1000},
    {"1e3", 1000},
    {"2.5E-2", 0.025},
    {"1E+2x", 100},
    {"1 E - 2", 0.01},
    {"7E", 7},  // exponent without digits is not part of the number
    {"7E+", 7},
    {"", 0},
    {"kHz", 0},
    {"-", 0},
    {".", 0},
    {"--5", 0},
    {"1,5", 1},  // a comma is no decimal point, whatever the locale
    {"0x1F", 0},
    {"1E400", kMax},  // beyond the double range: the largest finite of that sign
    {"-1E400", -kMax},
    {"1E99999999999999999999", kMax},
    {"0.000001E-400", 0},  // too small to hold: 0
    {"1E-400", 0},
    {"0E999999", 0},
    {"123456789012345678901234567890", 123456789012345678901234567890.0},
};

struct ShowCase {
    double value;
    const char* text;
};

const ShowCase kShowCases[] = {
    {0, " 0"},
    {-0.0, " 0"},
    {558, " 558"},
    {-4, "-4"},
    {0.5, " .5"},
    {-0.5, "-.5"},
    {40.82, " 40.82"},
    {620.57, " 620.57"},
    {7, " 7"},
    {1.0 / 3.0, " .333333333333333"},  // 15 significant digits
    {2.0 / 3.0, " .666666666666667"},
    {123456789012345.0, " 123456789012345"},        // 15 digits still plain
    {1234567890123456.0, " 1.23456789012346E+15"},  // would need more: exponent
    {1e20, " 1E+20"},
    {-1.5e20, "-1.5E+20"},
    {0.0001, " .0001"},
    {0.00001, " 1E-05"},
    {kMax, " 1.79769313486232E+308"},
};

TEST(NumberText, ReadNumberTable) {
    for (const ReadCase& c : kReadCases) {
        EXPECT_EQ(Read_Number(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

// No field holds texts this long, but the reading must not depend on the length: only where the
// first significant digit stands decides over- and underflow.
TEST(NumberText, LongTextsReadExactly) {
    const std::string zeros(200000, '0');
    struct Case {
        std::string text;
        double value;
    };
    for (const Case& c :
         {Case{"1" + zeros + "e-199990", 1e10}, Case{"." + zeros + "25e200002", 25},
          Case{zeros + "5" + "." + zeros, 5}, Case{"-1" + zeros + "." + zeros + "1e-200000", -1},
          Case{"1" + zeros + "e200000", kMax}, Case{"." + zeros + "1", 0}}) {
        EXPECT_EQ(Read_Number(QString::fromStdString(c.text)), c.value) << c.text.size();
    }
}

TEST(NumberText, ShowNumberTable) {
    for (const ShowCase& c : kShowCases) {
        EXPECT_EQ(Show_Number(c.value), QString::fromLatin1(c.text)) << c.value;
    }
    EXPECT_EQ(Show_Plain(8800), "8800");
    EXPECT_EQ(Show_Plain(0), "0");
    EXPECT_EQ(Show_Plain(65535), "65535");
}

// A locale whose decimal separator is a comma must change nothing.
TEST(NumberText, SameResultsUnderAGermanLocale) {
    const char* set = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
    }
    if (set == nullptr) GTEST_SKIP() << "no German locale installed";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const ReadCase& c : kReadCases) {
        EXPECT_EQ(Read_Number(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    for (const ShowCase& c : kShowCases) {
        EXPECT_EQ(Show_Number(c.value), QString::fromLatin1(c.text)) << c.value;
    }
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, ShownNumbersReadBackAndRandomTextNeverBreaksReading) {
    std::mt19937_64 rng(20261213);
    std::uniform_int_distribution<long long> whole(-999999999999999LL, 999999999999999LL);
    for (int i = 0; i < 20000; ++i) {
        const auto x = static_cast<double>(whole(rng));
        ASSERT_EQ(Read_Number(Show_Number(x)), x) << x;
    }
    // Any double reads back within the 15 digits shown.
    std::uniform_real_distribution<double> exponent(-300, 300);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::pow(10.0, exponent(rng)) * (i % 2 ? -1 : 1);
        const double back = Read_Number(Show_Number(x));
        ASSERT_NEAR(back / x, 1.0, 1e-14) << x;
    }
    const QString alphabet = QStringLiteral("0123456789+-.eE \t\n,xµä");
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
        const double v = Read_Number(text);
        ASSERT_TRUE(std::isfinite(v)) << text.toStdString();
        ASSERT_FALSE(Show_Number(v).isEmpty());
    }
}

}  // namespace
