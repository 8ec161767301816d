// The FLAC reader on arbitrary bytes (see StreamReaderFuzzing.h).
#include <cstddef>
#include <cstdint>

#include "Classes/localplayer/FlacReader.h"
#include "StreamReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hv::FlacReader reader;
    fuzzing::feed(reader, {data, size});
    return 0;
}
