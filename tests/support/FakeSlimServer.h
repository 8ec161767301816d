#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hv {

// Bytes written as pairs of hexadecimal digits, as the recordings keep frames.
std::string bytesOfHex(std::string_view hex);

// One frame a player sent: its opcode and the payload after the 8-byte
// header, with the moment it arrived and the serial number of its connection.
struct SlimClientFrame {
    std::string opcode;
    std::string payload;
    std::chrono::steady_clock::time_point receivedAt;
    int connection = 0;
};

// The fields of a STAT frame, in wire order.
struct SlimStat {
    std::string event;
    uint32_t decodeSize = 0;
    uint32_t decodeFull = 0;
    uint64_t bytesReceived = 0;
    uint16_t signalStrength = 0;
    uint32_t jiffies = 0;
    uint32_t outputSize = 0;
    uint32_t outputFull = 0;
    uint32_t elapsedSeconds = 0;
    uint16_t voltage = 0;
    uint32_t elapsedMilliseconds = 0;
    uint32_t serverTimestamp = 0;
    std::optional<uint16_t> errorCode;  // present when the frame carries its two last bytes
    std::chrono::steady_clock::time_point receivedAt;

    // Nothing when the frame is no STAT or is shorter than its fixed fields.
    static std::optional<SlimStat> parse(const SlimClientFrame& frame);
};

// The fields of a HELO frame.
struct SlimHelo {
    uint8_t deviceId = 0;
    uint8_t revision = 0;
    std::string mac;   // "aa:bb:cc:dd:ee:ff"
    std::string uuid;  // the 16 bytes as they came
    uint16_t channels = 0;
    bool reconnect = false;  // bit 0x4000 of the channel word
    uint64_t bytesReceived = 0;
    std::string language;
    std::string capabilities;

    static std::optional<SlimHelo> parse(const SlimClientFrame& frame);
};

// A stream command: the 24 fixed bytes after "strm" and the request text.
// The defaults make a start of 16-bit 44.1 kHz stereo PCM that plays as soon
// as it is buffered.
struct StrmCommand {
    char command = 's';
    char autostart = '1';
    char format = 'p';
    char pcmSampleSize = '1';
    char pcmSampleRate = '3';
    char pcmChannels = '2';
    char pcmEndianness = '1';
    uint8_t threshold = 255;
    char spdifEnable = '\0';
    uint8_t transitionPeriod = 0;
    char transitionType = '0';
    uint8_t flags = 0;
    uint8_t outputThreshold = 0;
    uint32_t replayGain = 0;  // also the time of 'u' and the timestamp of 't'
    uint16_t serverPort = 0;
    uint32_t serverIp = 0;  // 0: the SlimProto server itself
    std::string httpHeader;  // "GET /stream.pcm?player=... HTTP/1.0\r\n\r\n"

    std::string payload() const;
};

// The SlimProto side of a music server on a loopback address (127.0.0.1
// unless told another), on a thread of its own.
// It serves one player at a time (a new connection replaces the old one),
// records every frame the player sends and sends what the test asks. Every
// method is thread-safe and none waits for the player: tests wait by running
// their own run loop until the records show what they expect, and each
// record wakes the run loops, so that they look at once.
class FakeSlimServer {
public:
    // On that port of the host (0: an ephemeral one). A player knows one
    // port for every server: a second server shares the first one's port
    // on another address.
    explicit FakeSlimServer(uint16_t port = 0, const std::string& host = "127.0.0.1");
    ~FakeSlimServer();
    FakeSlimServer(const FakeSlimServer&) = delete;
    FakeSlimServer& operator=(const FakeSlimServer&) = delete;

    uint16_t port() const { return port_; }
    bool hasClient() const;
    int connections() const;  // accepted so far

    std::vector<SlimClientFrame> frames() const;
    std::vector<SlimHelo> helos() const;
    std::vector<SlimStat> stats() const;
    std::vector<std::string> statEvents() const;
    // The STATs of each track played, from its STMs through the STMd that
    // ends it (the last one may still be open).
    std::vector<std::vector<SlimStat>> statsByTrack() const;
    void clearRecords();

    // Server frames: 2-byte big-endian length, opcode, payload. Dropped
    // while no player is connected.
    void sendFrame(const std::string& opcode, const std::string& payload);
    void sendStrm(const StrmCommand& command);
    // The 26-byte form: old gains, digital flag, preamp, new 16.16 gains, sequence.
    void sendAudg(uint32_t oldLeft, uint32_t oldRight, uint8_t fixedDigital, uint8_t preamp, uint32_t newLeft,
                  uint32_t newRight, uint32_t sequence);
    // What a real server sends when the player's mixer becomes this
    // (tests/data/slimproto-frames-kitchen.json): a new volume as its "audg"
    // twice; muting as three "audg" of gain 0, unmuting as the volume's
    // three times. The gains of the volumes recorded (30, 35, 40, 50) are
    // the recorded ones; the others are derived from them (see
    // mixerGains). The server's greeting leaves the mixer at 50, unmuted.
    void mixerChanged(int volume, bool muted);
    // The old-style gain (0..128) and the 16.16 gain of an "audg" for a
    // volume: as recorded, and between the recorded volumes, and from them
    // to silence at 0 and to the track's own level at 100, the 16.16 gain
    // interpolated in decibels and the old one in a straight line.
    static std::pair<uint32_t, uint32_t> mixerGains(int volume);
    // The hand-over to the server at that dotted address ("serv"), as a real
    // server sends it when the player is told ["connect", address]
    // (tests/data/slimproto-serv-frame.json). False for no such address.
    bool sendServ(const std::string& address);
    // Bytes as they stand, without framing (short frames, zero lengths).
    void sendRaw(const std::string& bytes);
    // The server closes the player's connection.
    void closeClient();
    // A server that has stopped reading: what the present connection sends
    // from now on is left in its socket (a new connection is read again).
    void stopReading();
    // The bytes sent over and over, from the server's own thread as fast as
    // the connection takes them, until the connection ends.
    void flood(const std::string& bytes, size_t times);
    // Bytes of floods not yet taken by the connection.
    size_t floodBacklog() const;

    // A real server answers a HELO with these frames (recorded; see
    // tests/data/slimproto-frame-variants.json): "strm" 'q', two "setd"
    // queries, "aude" and "audg". The fake sends them unless told not to.
    static const std::vector<std::string>& greeting();
    void setGreets(bool greets);

    // Runs on the server's thread for each HELO.
    void setHeloListener(std::function<void(const SlimHelo&)> listener);

    // A playlist the server plays on the player, as a real server plays one
    // (tests/data/slimproto-frames-study.json): it starts the first track;
    // the player's STMd (the track has all been taken) starts the next,
    // and the STMu after the last one ends the playlist. The track the
    // player plays is the one started last once its STMs has come.
    //
    // A HELO without the reconnection flag from the player while the
    // playlist is under way is a player that started afresh: the server
    // starts the track again from its start. With the flag the server
    // leaves the player to carry on, and its greeting (when it greets)
    // leaves out the stop ("strm" 'q').
    void playPlaylist(std::vector<StrmCommand> tracks);
    // How many times each track has been started.
    std::vector<int> trackStarts() const;
    bool playlistUnderWay() const;
    // What the server makes of the player's playlist: the track it plays
    // (-1 before the first STMs), whether the playlist is under way, and
    // the elapsed seconds of the last STAT.
    struct PlaylistState {
        int track = -1;
        bool underWay = false;
        double elapsed = 0;
    };
    // Runs on the server's thread after each STAT while a playlist is under
    // way, and once more as it ends.
    void setPlaylistListener(std::function<void(const PlaylistState&)> listener);

    // As a real server does (tests/data/slimproto-frames-study.json: every
    // 4 s), asks the connected player for its status ("strm" 't') this
    // often, from the server's own thread; never (0, the default).
    void askStatusEvery(std::chrono::milliseconds interval);

private:
    void serve();
    void acceptClient();
    void readClient(short events);
    void takeFrames();
    void followPlaylist(const SlimClientFrame& frame, const std::optional<SlimHelo>& helo,
                        std::optional<StrmCommand>& start, std::optional<PlaylistState>& told);
    StrmCommand startTrack(int track);
    void sendFlood();
    void askStatusWhenDue();
    // Milliseconds the server's thread may wait for the next status request; -1: none due.
    int msUntilStatusRequest() const;
    void dropClient();
    void wake();

    int listenFd_ = -1;
    int wakeFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    int clientFd_ = -1;
    int connections_ = 0;
    bool stopping_ = false;
    bool reading_ = true;
    std::string flood_;     // what floods still have to send
    std::string received_;  // bytes of the current connection not yet framed
    bool greets_ = true;
    bool muted_ = false;  // as the last mixer change left the player
    std::chrono::milliseconds statusInterval_{0};
    std::chrono::steady_clock::time_point nextStatusRequest_;
    std::vector<SlimClientFrame> frames_;
    std::function<void(const SlimHelo&)> heloListener_;
    std::vector<StrmCommand> playlist_;
    std::vector<int> trackStarts_;
    int streamingTrack_ = -1;  // the track started last
    bool playlistTaken_ = false;  // STMd for the last track came: the next STMu ends the playlist
    PlaylistState playlistState_;
    std::function<void(const PlaylistState&)> playlistListener_;
};

}  // namespace hv
