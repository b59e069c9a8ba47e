/*
 * Checks which port number, if any, is read from the front of an open string, in either letter
 * case.
 */
#include "line/port_text.h"

#include <gtest/gtest.h>

TEST(PortText, NamesPortsOneToFourAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<int> port;
    };
    // COM12 must give nothing: stopping after one digit would read it as COM1.
    for (const Case& c : {Case{"COM1:9600,N,8,1", 1}, Case{"COM4:9600,N,8,1", 4}, Case{"com2", 2},
                          Case{"COM5:9600,N,8,1", std::nullopt}, Case{"COM0", std::nullopt},
                          Case{"COM12:9600", std::nullopt}, Case{"COM", std::nullopt},
                          Case{"", std::nullopt}, Case{"LPT1:", std::nullopt}}) {
        EXPECT_EQ(line::portNumber(c.text), c.port) << c.text;
    }
}
