/*
 * Holds the expected line traffic of whole transactions as strings, for a test to compare with the
 * calls a recording line took. The key ties an entry to the test case that sets up the same bytes,
 * acknowledges and read-back delay, so the two must change together. Strings are compared whole:
 * the order of calls, their values and the way waits are split all count, and one token out of
 * place fails the case. Each trace runs from the START on an idle bus to the STOP that releases
 * both lines.
 */
#pragma once

// The line calls of each kind of transaction as the bus master made them a routine at a time,
// before transactions were values (recorded once from that code, on RecordingLine): D and R a
// DTR or RTS change, C a CTS read with what it gave, w a wait in ms.

#include <map>
#include <string>

namespace testing_support {

// A bit sent is D, R0, R1 with a step after each, and D is the inverse of the bit, as D1 pulls SDA
// low. The address 0x22, 0010 0010, is thus D1 D1 D0 D1 D1 D1 D0 D1. The ninth clock releases SDA
// with D0 and samples CTS while SCL is high: C1 is an acknowledge, C0 none. With its 2.2 ms pause
// a byte takes 4.8 + 0.6 + 2.2 = 7.6 ms. A refused byte does not cut the trace short: the bytes
// after it still go out before the STOP.
inline const std::map<std::string, std::string>& transactionFixtures() {
    // A bit read is R0, C, R1, inverted too: C0 and then seven C1 make 0x80. The master
    // acknowledges a byte with D1 R0 R1 D0 when more follow, and answers the last with D0 R0 R1,
    // so that the chip leaves SDA free for the STOP. With CTS 1.5 ms late, 0.4 ms of steps have
    // passed since SDA could last move, so w1.1 is added before the sample. The first bit after
    // the 2.2 ms pause comes 2.4 ms on and needs no extra wait.
    static const std::map<std::string, std::string> fixtures{
        {"write",
         "D1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 "
         "R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 D1 w0.2 R0 "
         "w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 "
         "D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 "
         "w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 "
         "R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 "
         "w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 "
         "C1 w0.2 R1 w2.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 "
         "R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 D1 w0.2 R0 "
         "w0.2 D0 w0.2"},
        {"read",
         "D1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 "
         "R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 R0 w0.2 C0 "
         "w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 "
         "R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 "
         "w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 "
         "R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 "
         "w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 "
         "R1 w0.2 D0 w0.2 R0 w0.2 C0 w0.2 R1 w0.2 R0 w0.2 C0 w0.2 R1 w0.2 R0 w0.2 C0 w0.2 R1 "
         "w0.2 R0 w0.2 C0 w0.2 R1 w0.2 R0 w0.2 C0 w0.2 R1 w0.2 R0 w0.2 C0 w0.2 R1 w0.2 R0 w0.2 "
         "C0 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 D0 "
         "w0.2"},
        {"nak-address",
         "D1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 "
         "R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C0 w0.2 R1 w2.2 D1 w0.2 R0 "
         "w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 "
         "D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 "
         "w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C0 w0.2 R1 w2.2 D1 w0.2 R0 w0.2 D0 w0.2"},
        {"nak-mid-write",
         "D1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 "
         "R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 D1 w0.2 R0 "
         "w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 "
         "D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 "
         "w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 "
         "R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 "
         "w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 "
         "C0 w0.2 R1 w2.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 "
         "R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C0 w0.2 R1 w2.2 D1 w0.2 R0 "
         "w0.2 D0 w0.2"},
        {"read-one",
         "D1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 "
         "R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 C1 w0.2 R1 w2.2 R0 w0.2 C0 "
         "w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 "
         "R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 w0.2 R1 w0.2 R0 w0.2 C1 "
         "w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 D0 w0.2"},
        {"read-late-cts",
         "D1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 "
         "w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 "
         "R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 R1 w0.2 D0 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w2.2 R0 w0.2 "
         "C0 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 R0 w0.2 "
         "w1.1 C1 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 R0 "
         "w0.2 w1.1 C1 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 D1 w0.2 R0 w0.2 R1 w0.2 D0 "
         "w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 R0 w0.2 w1.1 C0 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 "
         "R1 w0.2 R0 w0.2 w1.1 C0 w0.2 R1 w0.2 R0 w0.2 w1.1 C0 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 "
         "w0.2 R1 w0.2 R0 w0.2 w1.1 C0 w0.2 R1 w0.2 R0 w0.2 w1.1 C1 w0.2 R1 w0.2 D0 w0.2 R0 "
         "w0.2 R1 w0.2 D1 w0.2 R0 w0.2 D0 w0.2"},
    };
    // The map is built on the first call and lasts until the program ends, so callers may keep the
    // reference.
    return fixtures;
}

}  // namespace testing_support
