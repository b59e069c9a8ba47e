/*
 * Makes the salt for a login, the hash expected in answer to it and the comparison of the two. The
 * caller keeps the salt between the steps, since nothing is stored here.
 */
#include "modes/xdr/xdr_login.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace modes::xdr {

std::string newSalt() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    std::string salt;
    for (int i = 0; i < 16; ++i) {
        // The alphabet has 64 characters, so an index from 0 to 63 reaches all of them and not the
        // closing null.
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
        // Setting the bit on other bytes would let 0x10 pass for '0' (0x30).
        const unsigned lower = (c >= 'A' && c <= 'Z') ? c | 0x20U : c;
        differ |= lower ^ static_cast<unsigned char>(expected[i]);
    }
    return differ == 0;
}

}  // namespace modes::xdr
