/*
 * Answers code lookups from constant tables. The character set is turned into 256 ready UTF-8
 * strings on first use, and text is built by joining those strings byte by byte. The other lookups
 * scan their table from the start and take the first matching row; a code without a row gives an
 * empty view, not an error.
 */
#include "rds/tables.h"

#include <array>
#include <cstdint>

#include "rds/text.h"

namespace rds {
namespace {

struct CharsetRow {
    int byte;
    char32_t codePoint;
};
struct CountryRow {
    int ecc;
    int nibble;
    const char* code;  // "--": unassigned
};
struct NameRow {
    int code;
    const char* name;
};
struct PtyRow {
    int code;
    const char* rds;
    const char* rbds;
};

#include "rds_tables.inc"

// Every byte's UTF-8 text, made once from the table.
const std::array<std::string, 256>& charsetTexts() {
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> t;
        // A byte with no row reads as one space, so a gap in the table never drops a character.
        t.fill(" ");
        for (const CharsetRow& row : kCharsetTable) {
            if (row.byte < 0 || row.byte >= 256) continue;
            std::string& text = t[static_cast<std::size_t>(row.byte)];
            text.clear();
            appendUtf8(text, row.codePoint);
        }
        return t;
    }();
    return texts;
}

// The array reference brings the table's length along. Rows need an int `code`; CountryRow's is
// text, so countryOf scans for itself.
template <typename Row, std::size_t N>
const Row* rowOf(const Row (&table)[N], int code) {
    for (const Row& row : table) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

std::string_view charsetUtf8(int byte) {
    // The mask keeps any int inside the array: 0x182 reads as 0x82, -1 as 0xFF.
    return charsetTexts()[static_cast<std::size_t>(byte & 0xFF)];
}

std::string textOf(std::string_view bytes) {
    std::string text;
    for (const char b : bytes) text += charsetUtf8(static_cast<unsigned char>(b));
    return text;
}

std::string_view countryOf(int ecc, int piNibble) {
    for (const CountryRow& row : kCountryTable) {
        if (row.ecc == ecc && row.nibble == piNibble) {
            // The view makes this compare characters; two char pointers would compare addresses.
            return std::string_view(row.code) == "--" ? std::string_view() : row.code;
        }
    }
    return {};
}

std::string_view languageName(int code) {
    const NameRow* row = rowOf(kLanguageTable, code);
    return row ? row->name : std::string_view();
}

std::string_view ptyName(int code, bool rbds) {
    const PtyRow* row = rowOf(kPtyTable, code);
    if (!row) return {};
    return rbds ? row->rbds : row->rds;
}

std::string_view rtPlusContentType(int type) {
    const NameRow* row = rowOf(kRtPlusTable, type);
    return row ? row->name : std::string_view();
}

}  // namespace rds
