// Whatever comes in, the decoder and the hex reader neither crash nor read out of bounds (the
// sanitizer build runs this too): random groups with random error levels, random lines, and
// real-looking lines cut and bent at random places. A fixed seed keeps failures repeatable.
#include <gtest/gtest.h>

#include <random>

#include "rds/decoder.h"
#include "rds/hex.h"

namespace {

TEST(DecoderFuzz, RandomGroupsNeverCrashIt) {
    std::mt19937 random(20261214);
    for (const bool rbds : {false, true}) {
        rds::Decoder decoder(rbds);
        for (int i = 0; i < 200'000; ++i) {
            rds::Group g;
            for (int b = 0; b < 4; ++b) {
                g.blocks[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(random());
                g.errors[static_cast<std::size_t>(b)] = static_cast<int>(random() % 4);
            }
            // Now and then the same PI and a type the decoder keeps state for.
            if (i % 3 == 0) g.blocks[0] = 0xD3C2;
            if (i % 5 == 0)
                g.blocks[1] =
                    static_cast<std::uint16_t>((random() % 16) << 12 | (g.blocks[1] & 0x0FFF));
            const std::string text = decoder.decode(g).text();
            ASSERT_FALSE(text.empty());
            ASSERT_EQ(text.front(), '{');
        }
    }
}

TEST(DecoderFuzz, RandomLinesAreGroupsSkippedOrNamedMalformed) {
    std::mt19937 random(1187);
    const std::string alphabet = "0123456789ABCDEFabcdef- @<>#\t\r/:.xyz\xff";
    const std::string real = "6204 0130 966B 594C @2019/05/04 20:15:21.52";
    rds::Decoder decoder;
    for (int i = 0; i < 100'000; ++i) {
        std::string line;
        if (i % 2 == 0) {
            line = real.substr(0, random() % (real.size() + 1));
            if (!line.empty()) line[random() % line.size()] = alphabet[random() % alphabet.size()];
        } else {
            const std::size_t length = random() % 60;
            for (std::size_t k = 0; k < length; ++k) line += alphabet[random() % alphabet.size()];
        }
        const rds::HexLine h = rds::parseHexLine(line);
        if (h.kind == rds::HexLine::Kind::Malformed) {
            ASSERT_FALSE(h.error.empty()) << line;
        }
        if (h.kind == rds::HexLine::Kind::Group) {
            ASSERT_EQ(rds::parseHexLine(rds::hexLine(h.group)).group.blocks, h.group.blocks)
                << line;
            decoder.decode(h.group);
        }
    }
}

}  // namespace
