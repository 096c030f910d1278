// libFuzzer entry point; built by run-fuzz.sh with clang, never by the default build.
#include "fuzztargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!Quilor::Fuzz::Elf(data, size))
        __builtin_trap();
    return 0;
}
