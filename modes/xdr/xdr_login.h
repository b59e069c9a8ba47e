#pragma once

#include <string>
#include <string_view>

// The tuner protocol's login: the server sends a salt, the client answers with the hash of the
// salt and the password.
namespace modes::xdr {

// The salt a login starts with: 16 characters of [A-Za-z0-9_-], from the system's
// cryptographic random source.
std::string newSalt();
// hex(SHA1(salt + password)), lower case: what a client answers with.
std::string loginHash(std::string_view salt, std::string_view password);
// Whether the 40 characters a client sent are `expected` (lower-case hex), upper or lower case,
// compared in a time that does not depend on where they differ.
bool sameHash(std::string_view sent, std::string_view expected);

}  // namespace modes::xdr
