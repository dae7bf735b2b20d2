// The libFuzzer entry of one target, named at build time by KYOTEI_FUZZ_NAME.
#include <cstdlib>

#include "targets.h"

namespace {

kyotei::fuzz::Target chosenTarget() {
    for (const auto& t : kyotei::fuzz::kTargets) {
        if (t.name == KYOTEI_FUZZ_NAME) {
            return t.run;
        }
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kyotei::fuzz::Target target = chosenTarget();
    return target(data, size);
}
