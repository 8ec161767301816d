// Decodes an Ogg Vorbis file with Tremor's own file reader (ov_read) into
// 16-bit little-endian PCM: the reference the player's Ogg decoding must
// equal. Usage: tremor_reference IN.ogg OUT.raw
#include <cstdio>

#include <tremor/ivorbisfile.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    FILE* in = std::fopen(argv[1], "rb");
    FILE* out = std::fopen(argv[2], "wb");
    OggVorbis_File file;
    // ov_open owns the input from here and closes it in ov_clear.
    if (!in || !out || ov_open(in, &file, nullptr, 0) != 0) return 1;
    char buffer[4096];
    int link = 0;
    long got;
    while ((got = ov_read(&file, buffer, sizeof buffer, &link)) != 0) {
        if (got > 0) std::fwrite(buffer, 1, size_t(got), out);
    }
    ov_clear(&file);
    return std::fclose(out) == 0 ? 0 : 1;
}
