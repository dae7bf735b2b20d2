/*
 * Reports the broken property on stderr, then aborts the fuzz run.
 */
#include <cstdio>
#include <cstdlib>

#include "targets.h"

namespace kyotei::fuzz {

void propertyFailed(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace kyotei::fuzz
