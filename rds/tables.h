#pragma once

#include <string>
#include <string_view>

// The RDS standard's tables, looked up by code: the character set, countries, languages,
// programme types and RadioText+ content types.
namespace rds {

// One byte of the RDS character set as UTF-8 ("é" for 0x82); 0x0D (end of text) gives "\r".
std::string_view charsetUtf8(int byte);
// Bytes of the RDS character set as UTF-8.
std::string textOf(std::string_view bytes);

// The two-letter country of a PI's first nibble (1..15) under an extended country code; empty
// where none is assigned.
std::string_view countryOf(int ecc, int piNibble);
// A programme language (0..127); empty where none is assigned.
std::string_view languageName(int code);
// A programme type (0..31) by its RDS name, or the North American (RBDS) one.
std::string_view ptyName(int code, bool rbds);
// A RadioText+ content type (0..63): "item.artist"; empty where none is assigned.
std::string_view rtPlusContentType(int type);

}  // namespace rds
