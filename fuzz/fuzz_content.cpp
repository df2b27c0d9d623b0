// libFuzzer entry point of the content target (built with QUILL_FUZZ).
#include "FuzzInputs.h"
#include "FuzzApp.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzContentInput(data, size);
    return 0;
}
