// libFuzzer's entry for one target; the build names the target's function
// in PIXOLT_FUZZ_ENTRY.

#include "fuzz/FuzzSupport.h"
#include "fuzz/Targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pixolt::fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pixolt::fuzz::PIXOLT_FUZZ_ENTRY(data, size);
}
