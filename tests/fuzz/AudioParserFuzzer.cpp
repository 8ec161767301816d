// The platform's stream parser on arbitrary bytes, as the player gives it
// a stream of MP3, AAC in ADTS or MP4: through the reader of those formats
// (see StreamReaderFuzzing.h), in slices of up to 4096 bytes, so that the
// reader's 2048-byte buffer is filled. The first byte chooses the format.
#include <cstddef>
#include <cstdint>

#include "Classes/localplayer/DefaultReader.h"
#include "Platform/Audio/AudioFileStream.h"
#include "StreamReaderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kFormats[] = {hv::AudioFileStream::MP3Type, hv::AudioFileStream::AACADTSType,
                                        hv::AudioFileStream::M4AType};
    if (size == 0) return 0;
    hv::DefaultReader reader;
    fuzzing::feed(reader, {data + 1, size - 1}, kFormats[data[0] % 3], 16);
    return 0;
}
