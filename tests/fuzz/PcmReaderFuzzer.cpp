// The PCM reader on arbitrary bytes, with the sample format the first four
// bytes choose through the format table (see StreamReaderFuzzing.h for the
// rest).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/localplayer/StreamFormat.h"
#include "StreamReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kFormatBytes = 4;
    if (size < kFormatBytes) return 0;
    std::vector<uint8_t> frame = {'s', 't', 'r', 'm', 's', '1', 'p'};
    frame.insert(frame.end(), data, data + kFormatBytes);
    uint32_t hint = 0;
    std::unique_ptr<hv::StreamReader> reader = hv::StreamFormat::fromStrmFrame(frame).createReader(hint);
    fuzzing::feed(*reader, {data + kFormatBytes, size - kFormatBytes});
    return 0;
}
