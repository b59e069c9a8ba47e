#pragma once

#include <string>
#include <string_view>

// What a station's bytes become as text, and what may reach a terminal. Whatever a station
// sends, the texts made here are valid UTF-8 without control characters, so a JSON line stays
// one valid line and a terminal only ever shows characters.
namespace rds {

// Bytes of the RDS character set up to the first end of text (0x0D), which ends a PS, PTYN or
// RadioText: what follows it is padding. Other control codes (the line feed among them) read as
// a space.
std::string stationText(std::string_view bytes);

// The same for a name of a fixed width (PS, PTYN, another network's PS): padded with spaces to
// as many characters as it has bytes, so "CRI.CN\r\r" reads "CRI.CN  ".
std::string fixedText(std::string_view bytes);

// Bytes a station means as UTF-8 (the long PS), up to the first end of text or NUL: each invalid
// sequence becomes U+FFFD, each control character a space.
std::string utf8Text(std::string_view bytes);

// Text as it may be shown on a terminal or in a message: printable characters of valid UTF-8
// kept, everything else (control codes, escape sequences, invalid bytes) written "\x1B".
std::string printable(std::string_view text);

// `c` as UTF-8, onto `out`.
void appendUtf8(std::string& out, char32_t c);

// The length in bytes of the valid UTF-8 sequence at the start of `text`; 0 where it is invalid
// (or `text` is empty). `codePoint` gets its value.
std::size_t utf8Sequence(std::string_view text, char32_t& codePoint);

}  // namespace rds
