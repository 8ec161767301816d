#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Classes/localplayer/AsyncSocket.h"
#include "Classes/localplayer/AsyncSocketDelegate.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class AudioStreamer;
struct Notification;
struct ServerStreamCommand;

// The frames of the player protocol.
inline constexpr char HELO_STRING[] = "HELO";
inline constexpr char STAT_STRING[] = "STAT";
inline constexpr char BYE_STRING[] = "BYE!";
inline constexpr uint32_t OUTBOUND_HEADER_SIZE = 8;
inline constexpr uint8_t DEVICE_ID = 12;
inline constexpr uint8_t REVISION_ID = 0;
inline constexpr uint8_t EUR_WIFI[2] = {0x1F, 0xFF};
// Set in the channel list of a HELO that carries on a connection the server
// lost: the server leaves the player to go on with its track.
inline constexpr uint16_t RECONNECT_FLAG = 0x4000;
inline constexpr uint8_t EMPTY_SIZE[8] = {};
inline constexpr char LANGUAGE_STRING[] = "EN";
inline constexpr char LOSSLESS_CAPABILITIES_STRING[] = "alc,aac,ogg,flc,mp3,pcm,Model=Hovra";
inline constexpr uint32_t LOSSLESS_SIZE = 35;
inline constexpr char CAPABILITIES_STRING[] = "aac,ogg,mp3,Model=Hovra";
inline constexpr uint32_t LOSSY_SIZE = 23;
inline constexpr char IPAD[] = "iPad";
inline constexpr char IPOD[] = "iPod";

// The device's own player of the current server (one for the whole run): it
// speaks the player protocol over one TCP connection to the server, announces
// itself with HELO, obeys the server's stream commands ("strm") through its
// AudioStreamer, answers every server frame with a STAT and reports the
// streamer's progress with more STATs and a 1 s status timer. It posts
// "PLAYERCONNECTED" with the first stream command of a connection and
// "PLAYERDISCONNECTED" when the connection ends other than by disconnect(),
// both queued to the next turn of the main loop; "VOLUME_UPDATE" (userInfo
// "volume", a percentage) sets its streamer's volume. A server that falls
// silent, or stops taking the player's frames, is left as one that closed
// the connection (the server model connects again).
//
// A connection the player did not end itself does not end the track under
// way: it plays on (or stays paused), and the next start on the same server
// announces a reconnection (RECONNECT_FLAG and the stream's bytes received
// in the HELO), on which the server lets the player carry on rather than
// start the track again. A track that ended meanwhile is told again on the
// new connection, as at any end (STMd, then STMu).
//
// A server that hands the player to another ("serv") is left for that one,
// which the player joins as if started there (the track under way stops).
// When that connection cannot be made, kMoveFailedNotification (userInfo
// "server": the address) and "PLAYERDISCONNECTED" follow, so that the server
// model starts the player on its own server again. Main thread only.
class SqueezeController : public LocalPlayerControl, private AsyncSocketDelegate {
public:
    static constexpr uint16_t kDefaultSlimProtoPort = 3483;
    // A live server asks for the player's status every 4 to 5 s, playing or
    // not: one silent for this long, even inside a frame, is gone (a network
    // that vanished closes nothing, and a server that hangs says nothing).
    static constexpr TimeInterval kServerSilenceLimit = 16.0;
    // A connect the network does not answer is given up after this long, so
    // that a network that comes back is found at the next attempt, not at
    // the end of the system's own retries (about two minutes).
    static constexpr TimeInterval kConnectLimit = 5.0;
    // After a check (a wake from sleep), the server must be heard from
    // within this long: it asks for the status more often than that.
    static constexpr TimeInterval kCheckLimit = 8.0;
    // A write the server has not let progress for this long, or this many
    // bytes it has not taken, mean a server that no longer reads.
    static constexpr TimeInterval kWriteStallLimit = 30.0;
    static constexpr size_t kUnsentLimit = 1024 * 1024;
    // A stream notices a stop within a run-loop slice of its thread: one
    // that has not ended after this long is stuck, and the player goes on.
    static constexpr TimeInterval kStopLimit = 5.0;
    // Write tags.
    enum : long { ByeTag = 0, HeloTag = 1, StatTag = 2 };
    // Posted, queued to the main loop, when a server's hand-over to another
    // could not be followed.
    static constexpr char kMoveFailedNotification[] = "PLAYERMOVEFAILED";

    static SqueezeController& sharedSqueezeController();
    // Makes the shared controller the server model's local player (start-up).
    [[nodiscard]] static Registration installAsLocalPlayer();
    // The server port: the one set, else HOVRA_SLIMPROTO_PORT, else 3483.
    static uint16_t slimProtoPort();
    static void setSlimProtoPort(uint16_t port);

    // Connects to the server at that address and announces the player,
    // ending any earlier connection quietly; false when the connect cannot
    // even start (then "PLAYERDISCONNECTED" follows, so that the server
    // model tries again later). The track the server's loss of the last
    // connection left under way goes on when the address is that server's,
    // and stops otherwise.
    bool initSingleton(const std::string& serverAddress, bool isLossless) override;
    // Stops quietly: nothing sent, nothing posted. The stream ends on its own
    // thread meanwhile.
    void disconnect() override;
    // The end of the program, after disconnect(): waits for the streams still
    // ending and for FFmpeg's loading, so that none of the player's threads
    // outlives it.
    void finishStreams();
    bool isPlaying() const override;
    bool connected() const override { return connected_; }
    std::string movedToAddress() const override;
    // Tells the server the status now (a connection the server's system no
    // longer knows is refused at once) and leaves a server not heard from
    // within kCheckLimit as one that closed.
    void checkConnection() override;
    // Says goodbye to the server (when connected).
    bool generateBye();

    const std::string& serverName() const { return serverName_; }
    AudioStreamer* streamer() const { return streamer_.get(); }
    // Host nanoseconds at the start: the origin of the player clock.
    uint64_t connectionDate() const { return connectionDate_; }
    void setConnectionDate(uint64_t nanos) { connectionDate_ = nanos; }
    bool respondedToServer() const { return respondedToServer_; }
    // The bytes of frames the server has not taken yet.
    size_t unsentBytes() const { return socket_ ? socket_->unsentByteCount() : 0; }
    bool playoutMode() const { return playoutMode_; }
    // A track is under way: the streamer plays, is paused or on its way
    // there, or the end of the last track may not have reached the server.
    bool trackUnderWay() const;

private:
    SqueezeController();

    // The connection.
    bool join(const std::string& serverAddress, bool isLossless);
    bool connectToServer();
    void logAttemptFailure(const std::string& line);
    void closeConnection();
    void endTrack();
    bool generateHello(bool reconnecting);
    void tellTheEndAgain();
    void sendMessage(const uint8_t* bytes, size_t length, long tag);
    void closedByServer();
    void stopObservingNotifications();
    void onSocketDidConnectToHost(AsyncSocket& socket, const std::string& host, uint16_t port) override;
    void onSocketDidReadData(AsyncSocket& socket, std::span<const uint8_t> data, long tag) override;
    void onSocketDidWriteDataWithTag(AsyncSocket& socket, long tag) override;
    void onSocketWillDisconnectWithError(AsyncSocket& socket, const ErrorPtr& error) override;
    void onSocketDidDisconnect(AsyncSocket& socket) override;
    void readFrameLength();
    void handleFrame(std::span<const uint8_t> frame);
    bool followServ(std::span<const uint8_t> frame);

    // Stream commands.
    void processSTRM(std::span<const uint8_t> frame);
    void startStream(const ServerStreamCommand& strm, std::span<const uint8_t> frame);
    void stopStream();
    void finishStop();
    void forgetStop();
    void resume();
    uint64_t startHostTime() const;

    // Status.
    void generateStatus(const char* event, bool withTimestamp = false);
    uint32_t playerClock() const;

    // The streamer and what it tells.
    void createStreamer();
    void retireStreamer();
    void releaseRetiredStreamer(AudioStreamer* streamer);
    void followStreamer();
    void updateProgress(Timer& timer);
    void playbackStateChanged(const Notification& notification);
    void bufferedUpdate(const Notification& notification);
    void volumeUpdate(const Notification& notification);

    uint64_t connectionDate_ = 0;
    ErrorPtr error_;
    std::string serverName_;
    // The server the server model started the player on; serverName_ is
    // another while the player follows a hand-over.
    std::string homeAddress_;
    // Handed over by the last server, on the way to serverName_ until the
    // connection is made or fails.
    bool moving_ = false;
    std::string retryFailure_;  // how the attempts since the last connection failed
    uint8_t serverCommand_ = 0;
    uint32_t replayGain_ = 0;
    std::unique_ptr<AsyncSocket> socket_;
    // Closed, kept to the next turn: each may have been inside its callback.
    std::vector<std::unique_ptr<AsyncSocket>> closedSockets_;
    DeferEvent releaseClosedSockets_;
    bool connected_ = false;
    bool respondedToServer_ = false;
    bool onData_ = false;
    bool playoutMode_ = false;
    // The last track's end was told (STMd), and no frame of the server has
    // been read since its STMu: it may be lost with the connection.
    bool endUnheard_ = false;
    // The server whose connection ended, not by the player, while a track
    // was under way, until the HELO announcing the reconnection has gone
    // out; "" when none.
    std::string interruptedServer_;
    bool isLossless_ = false;
    bool autostart_ = false;
    std::unique_ptr<AudioStreamer> streamer_;
    // Streamers whose stream was replaced or whose connection ended: each
    // ends on its own thread, and is let go once it is idle.
    struct RetiredStreamer {
        std::unique_ptr<AudioStreamer> streamer;
        Registration idleObserver;
    };
    std::vector<RetiredStreamer> retired_;
    // Idle ones, kept to the next turn, so that their notices still queued
    // find them and no new streamer at their address hears them.
    std::vector<std::unique_ptr<AudioStreamer>> idleStreamers_;
    DeferEvent releaseIdleStreamers_;
    // The volume VOLUME_UPDATE set on this connection (-1: none), for each
    // streamer made.
    int volume_ = -1;
    std::unique_ptr<Timer> progressUpdateTimer_;
    Registration streamerStatus_;
    Registration volumeObserver_;
    Registration bufferedObserver_;
    DeferEvent playerConnectedNotice_;
    DeferEvent playerDisconnectedNotice_;
    DeferEvent moveFailedNotice_;
    std::string failedMove_;
    // Leaves a server that does not read as one that closed, on the turn
    // after the frame that found it out (whose sender goes on with the
    // streamer).
    DeferEvent leaveServerSoon_;
    // Pending from a check until the server's next frame.
    TimerEvent checkLimit_;
    // A stop or flush under way: its stream ends on the streaming thread, and
    // until it has, the STATs the player owes (the command's own, the frame's
    // answer, any other) wait here in order and no further frame is read, so
    // that the server hears what a stop that returned at once would tell.
    struct OwedStatus {
        std::string event;
        bool withTimestamp = false;
    };
    bool stopUnderWay_ = false;
    std::vector<OwedStatus> owedStatus_;
    TimerEvent stopLimit_;
    std::recursive_mutex statusLock_;
    // Loads FFmpeg's module once the player joins a server, which may send a
    // compressed stream at any moment: its first bytes then find the decoders
    // there rather than wait for the libraries. A join before the window's
    // first frame waits for it.
    std::jthread ffmpegWarmUp_;
    Registration warmUpAfterFirstFrame_;
};

}  // namespace hv
