#pragma once

#include <ogg/ogg.h>

namespace hv {

// Owns one libogg stream state: the pages of one logical stream, put
// together into packets. One thread at a time.
class OggStreamState {
public:
    explicit OggStreamState(int serialNumber);
    ~OggStreamState();
    OggStreamState(const OggStreamState&) = delete;
    OggStreamState& operator=(const OggStreamState&) = delete;

    // False when the page is not one of this stream's.
    bool pageIn(ogg_page& page);
    // 1 with a packet, 0 when the pages so far hold no more, -1 for a gap
    // (a page was lost before this packet).
    int packetOut(ogg_packet& packet);
    bool isAtEnd();
    // Drops the pages it holds; the next page may come from another place
    // of the same stream.
    void reset();

    // A page that begins a logical stream, and the stream it belongs to.
    static bool beginsStream(const ogg_page& page);
    static int serialNumberOf(const ogg_page& page);

private:
    ogg_stream_state state_;
};

}  // namespace hv
