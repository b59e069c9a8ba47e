#include "modes/xdr/xdr_lines.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <charconv>
#include <cstdio>

namespace modes::xdr {

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string signalLine(int rssiDbuv, bool stereo, bool forcedMono) {
    char flag = stereo ? 's' : 'm';
    if (forcedMono) flag = stereo ? 'S' : 'M';
    return std::string("S") + flag + numberText(rssiDbuv + kDbfOverDbuv) + ",-1,-1";
}

std::optional<std::string> piLine(const rds::Group& g) {
    if (!g.has(rds::A)) return std::nullopt;
    char text[8];
    std::snprintf(text, sizeof text, "P%04X", g.block(rds::A));
    return text + std::string(static_cast<std::size_t>(g.errors[rds::A]), '?');
}

std::string groupLine(const rds::Group& g, bool full) {
    const auto word = [&g](rds::Block b) { return g.has(b) ? g.block(b) : 0; };
    const auto error = [&g](rds::Block b) { return std::min(g.errors[b], rds::kUncorrectable); };
    char text[32];
    if (full) {
        const int errors =
            error(rds::A) << 6 | error(rds::B) << 4 | error(rds::C) << 2 | error(rds::D);
        std::snprintf(text, sizeof text, "R%04X%04X%04X%04X%02X", word(rds::A), word(rds::B),
                      word(rds::C), word(rds::D), errors);
    } else {
        const int errors = error(rds::D) << 4 | error(rds::C) << 2 | error(rds::B);
        std::snprintf(text, sizeof text, "R%04X%04X%04X%02X", word(rds::B), word(rds::C),
                      word(rds::D), errors);
    }
    return text;
}

std::string newSalt() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    std::string salt;
    for (int i = 0; i < 16; ++i) {
        salt += kAlphabet[QRandomGenerator::system()->bounded(64)];
    }
    return salt;
}

std::string loginHash(std::string_view salt, std::string_view password) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(salt.data(), static_cast<qsizetype>(salt.size())));
    hash.addData(QByteArrayView(password.data(), static_cast<qsizetype>(password.size())));
    return hash.result().toHex().toStdString();
}

bool sameHash(std::string_view sent, std::string_view expected) {
    if (sent.size() != expected.size()) return false;
    unsigned differ = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Lower case for letters; other bytes as they are (a digit has the bit already).
        const auto c = static_cast<unsigned char>(sent[i]);
        const unsigned lower = (c >= 'A' && c <= 'Z') ? c | 0x20U : c;
        differ |= lower ^ static_cast<unsigned char>(expected[i]);
    }
    return differ == 0;
}

std::optional<int> numberAfter(std::string_view line, std::size_t letters) {
    if (line.size() <= letters) return std::nullopt;
    const char* first = line.data() + letters;
    const char* last = line.data() + line.size();
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace modes::xdr
