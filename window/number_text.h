#pragma once

#include <QString>

namespace window {

// Number from a field's text. Blanks, tabs and line feeds are skipped anywhere; then an optional
// sign, digits with at most one '.', and an optional exponent (E or e, optional sign, digits) are
// read up to the first character that does not fit. No number gives 0. The decimal point is '.'
// whatever the locale. A number beyond the double range gives the largest finite double of its
// sign; one too small to represent gives 0.
double Read_Number(const QString& text);

// Number to text, signed style: a leading blank for zero and positives, '-' for negatives; at most
// 15 significant digits; no trailing zeros and no point for whole numbers; no 0 before the point
// below 1 (0.5 gives " .5"). Magnitudes from 1E+15 up and below 1E-04 take an exponent, written
// as E, a sign and at least two digits (" 1.5E+20", " 1E-05"), which Read_Number reads back.
QString Show_Number(double value);

// Whole number to its decimal digits, no leading blank (frequencies read from the receiver).
QString Show_Plain(long long value);

}  // namespace window
