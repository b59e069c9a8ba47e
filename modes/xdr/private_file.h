#pragma once

#include <QString>
#include <string>

namespace modes::xdr {

// Why a file that holds a secret is not fit for it: it is no file, or someone besides its owner
// may read it (POSIX: a group or other bit in its mode; Windows: an entry of its access list
// that lets another account read it, the system's and the administrators' own aside). Empty
// where only its owner may read it.
std::string privateFileFault(const QString& path);

}  // namespace modes::xdr
