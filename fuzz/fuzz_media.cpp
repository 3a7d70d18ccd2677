/*
 * Hands each libFuzzer input to the media check, after creating the Qt application once at start.
 */
#include "fuzzinputs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzinputs::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzinputs::media(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
