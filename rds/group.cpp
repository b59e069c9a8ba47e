/*
 * Names a group's type and picks its PI, with block A before block C'.
 */
#include "rds/group.h"

namespace rds {

std::string Group::typeName() const {
    return std::to_string(type()) + (versionB() ? "B" : "A");
}

int piOf(const Group& g) {
    if (g.has(A)) return g.block(A);
    if (g.has(B) && g.versionB() && g.has(C)) return g.block(C);
    return -1;
}

}  // namespace rds
