// libFuzzer entry point of the document target (built with QUILL_FUZZ).
#include "FuzzInputs.h"
#include "FuzzApp.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzDocumentInput(data, size);
    return 0;
}
