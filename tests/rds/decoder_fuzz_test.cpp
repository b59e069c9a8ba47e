// Whatever comes in, the decoder and the hex reader neither crash nor read out of bounds (the
// sanitizer build runs this too): random groups with random error levels, random lines, and
// real-looking lines cut and bent at random places. A fixed seed keeps failures repeatable.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <random>

#include "json_check.h"
#include "rds/decoder.h"
#include "rds/hex.h"
#include "rds/text.h"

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
            ASSERT_TRUE(json_check::isJsonObjectLine(text)) << text;
        }
    }
}

// Lines as a file may hold them: groups with any bytes in the blocks that carry text (PS,
// RadioText, PTYN, another network's PS, the long PS), real lines cut and bent, and noise. Every
// group decodes into one valid UTF-8 JSON object; every malformed line's message is printable.
TEST(DecoderFuzz, RandomLinesGiveValidJsonLinesOrPrintableErrors) {
    std::mt19937 random(1187);
    const std::string alphabet = "0123456789ABCDEFabcdef- @<>#%\t\r/:.xyz\x1b\xff\xe2\x80";
    const std::string real = "6204 0130 966B 594C @2019/05/04 20:15:21.52";
    const int textTypes[] = {0x0, 0x2, 0x2 << 1 | 1, 0xA << 1, 0xE << 1, 0xF << 1, 0x3 << 1};
    rds::Decoder decoder;
    for (int i = 0; i < 200'000; ++i) {
        std::string line;
        if (i % 3 == 0) {
            const int code = textTypes[random() % std::size(textTypes)];
            char text[64];
            std::snprintf(text, sizeof text, "D3C2 %04X %04X %04X",
                          static_cast<unsigned>(code << 11 | (random() & 0x7FF)),
                          static_cast<unsigned>(random() & 0xFFFF),
                          static_cast<unsigned>(random() & 0xFFFF));
            line = text;
        } else if (i % 3 == 1) {
            line = real.substr(0, random() % (real.size() + 1));
            if (!line.empty()) line[random() % line.size()] = alphabet[random() % alphabet.size()];
        } else {
            const std::size_t length = random() % 60;
            for (std::size_t k = 0; k < length; ++k) line += alphabet[random() % alphabet.size()];
        }
        const rds::HexLine h = rds::parseHexLine(line);
        if (h.kind == rds::HexLine::Kind::Malformed) {
            ASSERT_FALSE(h.error.empty()) << line;
            ASSERT_EQ(rds::printable(h.error), h.error) << line;
        }
        if (h.kind == rds::HexLine::Kind::Group) {
            ASSERT_EQ(rds::parseHexLine(rds::hexLine(h.group)).group.blocks, h.group.blocks)
                << line;
            const std::string json = decoder.decode(h.group).text();
            ASSERT_TRUE(json_check::isJsonObjectLine(json)) << line << " gave " << json;
        }
    }
}

}  // namespace
