// libFuzzer entry point; built with clang when CMake is given QUILOR_FUZZ (run-fuzz.sh does).
#include "fuzztargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!Quilor::Fuzz::Cache(data, size))
        __builtin_trap();
    return 0;
}
