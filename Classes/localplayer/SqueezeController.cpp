#include "SqueezeController.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "Classes/localplayer/AudioStreamer.h"
#include "Classes/localplayer/CAHostTimeBase.h"
#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/PacketUtilities.h"
#include "Classes/localplayer/ServerStreamCommand.h"
#include "Classes/localplayer/ServerSwitchCommand.h"
#include "Classes/localplayer/UIDeviceHardware.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Audio/FFmpegModule.h"
#include "Platform/Foundation/EnvironmentPort.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/FirstFrame.h"

namespace hv {

namespace {

constexpr TimeInterval kProgressInterval = 1.0;
constexpr size_t kHeloFixedSize = 44;
constexpr size_t kHeloSuffixSize = 4;
constexpr size_t kStatSize = 61;
constexpr size_t kOpcodeSize = 4;
constexpr uint64_t kNanosPerMillisecond = 1000000;
constexpr long kLengthTag = 0;
constexpr long kBodyTag = 1;

std::optional<uint16_t>& chosenPort() {
    static std::optional<uint16_t> port;
    return port;
}

// The device's model text decides the suffix of the capabilities.
const char* modelSuffix() {
    std::string model = UIDeviceHardware::model();
    return model.empty() || model.find("iPad") != std::string::npos ? IPAD : IPOD;
}

}  // namespace

SqueezeController::SqueezeController()
    : releaseClosedSockets_([this] { closedSockets_.clear(); }, RunLoop::main()),
      releaseIdleStreamers_([this] { idleStreamers_.clear(); }, RunLoop::main()),
      playerConnectedNotice_([] { NotificationCenter::defaultCenter().post("PLAYERCONNECTED"); }, RunLoop::main()),
      playerDisconnectedNotice_([] { NotificationCenter::defaultCenter().post("PLAYERDISCONNECTED"); },
                                RunLoop::main()),
      moveFailedNotice_(
          [this] {
              NotificationCenter::defaultCenter().post(kMoveFailedNotification, nullptr,
                                                       Value::dictionary({{"server", failedMove_}}));
          },
          RunLoop::main()),
      leaveServerSoon_([this] { closedByServer(); }, RunLoop::main()),
      checkLimit_(
          [this] {
              HVLog("SlimProto: the server was not heard from within %d s of the check; leaving it",
                    int(kCheckLimit));
              closedByServer();
          },
          RunLoop::main()),
      stopLimit_(
          [this] {
              HVLog("The audio stream did not stop in time");
              finishStop();
          },
          RunLoop::main()) {}

SqueezeController& SqueezeController::sharedSqueezeController() {
    // Lives until the process ends, as the server model expects of it.
    static SqueezeController* controller = new SqueezeController;
    return *controller;
}

Registration SqueezeController::installAsLocalPlayer() { return HVPlayer::setLocalPlayer(&sharedSqueezeController()); }

uint16_t SqueezeController::slimProtoPort() {
    if (chosenPort()) return *chosenPort();
    return EnvironmentPort::read("HOVRA_SLIMPROTO_PORT", kDefaultSlimProtoPort);
}

void SqueezeController::setSlimProtoPort(uint16_t port) { chosenPort() = port; }

// ----- Start and stop

bool SqueezeController::initSingleton(const std::string& serverAddress, bool isLossless) {
    homeAddress_ = serverAddress;
    moving_ = false;
    return join(serverAddress, isLossless);
}

bool SqueezeController::join(const std::string& serverAddress, bool isLossless) {
    // The reconnection stands until its HELO has gone out: a start again
    // while the connect pends is the same reconnection.
    bool reconnecting = serverAddress == interruptedServer_ && trackUnderWay();
    closeConnection();
    if (!reconnecting) endTrack();
    auto& center = NotificationCenter::defaultCenter();
    volumeObserver_ = center.addObserver(this, "VOLUME_UPDATE", nullptr,
                                         [this](const Notification& note) { volumeUpdate(note); });
    bufferedObserver_ =
        center.addObserver(this, "Buffered", nullptr, [this](const Notification& note) { bufferedUpdate(note); });
    isLossless_ = isLossless;
    // A reconnection goes on with the player's clock and volume, and with
    // the STMu still owed.
    if (!reconnecting) {
        playoutMode_ = false;
        connectionDate_ = CAHostTimeBase::GetCurrentTimeInNanos();
        volume_ = -1;
    }
    socket_ = std::make_unique<AsyncSocket>(static_cast<AsyncSocketDelegate*>(this));
    socket_->setRunLoopModes({"kCFRunLoopCommonModes"});
    serverName_ = serverAddress;
    createStreamer();
    if (!ffmpegWarmUp_.joinable() && !warmUpAfterFirstFrame_.isHeld())
        warmUpAfterFirstFrame_ =
            FirstFrame::whenDrawn([this] { ffmpegWarmUp_ = std::jthread([] { FFmpegModule::shared(); }); });
    // The player model knows its own player by this address.
    DeviceIdentity::setMAC(NetworkUtilities::macAddressText(NetworkUtilities::playerMacAddress()));
    return generateHello(reconnecting);
}

void SqueezeController::disconnect() {
    moving_ = false;
    closeConnection();
    endTrack();
    stopObservingNotifications();
    warmUpAfterFirstFrame_.reset();
}

void SqueezeController::finishStreams() {
    disconnect();
    // No turn of the main loop follows to let them go one by one.
    for (RetiredStreamer& retired : retired_) retired.streamer->stop();
    retired_.clear();
    idleStreamers_.clear();
    if (ffmpegWarmUp_.joinable()) ffmpegWarmUp_.join();
}

bool SqueezeController::isPlaying() const { return streamer_ && streamer_->isPlaying(); }

std::string SqueezeController::movedToAddress() const {
    bool there = connected_ || moving_;
    return there && serverName_ != homeAddress_ ? serverName_ : std::string();
}

void SqueezeController::stopObservingNotifications() {
    volumeObserver_.reset();
    bufferedObserver_.reset();
}

// ----- The connection

// While attempts fail the same way, the server model retries every second:
// the first attempt and each new kind of failure are logged, not every retry.
bool SqueezeController::connectToServer() {
    if (retryFailure_.empty()) HVLog("connecting to server :%s", serverName_.c_str());
    if (socket_->connectToHost(serverName_, slimProtoPort(), kConnectLimit, &error_)) return true;
    // Nothing will call back: the failure is told here, and the server
    // model tries again on its own schedule.
    logAttemptFailure("Cannot connect to the player port of " + serverName_ + ": " +
                      (error_ ? error_->localizedDescription() : "no reason given"));
    closedByServer();
    return false;
}

void SqueezeController::logAttemptFailure(const std::string& line) {
    if (line != retryFailure_) HVLog("%s", line.c_str());
    retryFailure_ = line;
}

bool SqueezeController::generateHello(bool reconnecting) {
    if (!connected_ && !connectToServer()) return false;
    const char* capabilities = isLossless_ ? LOSSLESS_CAPABILITIES_STRING : CAPABILITIES_STRING;
    uint32_t capabilitiesSize = isLossless_ ? LOSSLESS_SIZE : LOSSY_SIZE;
    uint8_t frame[kHeloFixedSize + LOSSLESS_SIZE + kHeloSuffixSize] = {};
    size_t size = kHeloFixedSize + capabilitiesSize + kHeloSuffixSize;
    std::memcpy(frame, HELO_STRING, 4);
    PacketUtilities::packN4(frame, 4, uint32_t(size - OUTBOUND_HEADER_SIZE));
    frame[8] = DEVICE_ID;
    frame[9] = REVISION_ID;
    NetworkUtilities::MacAddress mac = NetworkUtilities::playerMacAddress();
    std::memcpy(frame + 10, mac.data(), mac.size());
    NetworkUtilities::DeviceUUID uuid;
    NetworkUtilities::getUUIDforDevicetoOutput(uuid);
    std::memcpy(frame + 16, uuid.data(), uuid.size());
    std::memcpy(frame + 32, EUR_WIFI, sizeof EUR_WIFI);
    std::memcpy(frame + 34, EMPTY_SIZE, sizeof EMPTY_SIZE);
    if (reconnecting) {
        PacketUtilities::packN2(frame, 32, PacketUtilities::unpackN2(EUR_WIFI, 0) | RECONNECT_FLAG);
        PacketUtilities::packN8(frame, 34, streamer_->streamBytesReceived());
    }
    std::memcpy(frame + 42, LANGUAGE_STRING, 2);
    std::memcpy(frame + kHeloFixedSize, capabilities, capabilitiesSize);
    std::memcpy(frame + kHeloFixedSize + capabilitiesSize, modelSuffix(), kHeloSuffixSize);
    sendMessage(frame, size, HeloTag);
    if (reconnecting) tellTheEndAgain();
    return true;
}

// What went into the lost connection after the track's end may never have
// reached the server: the end is told again as at any end, STMd now and
// STMu with the status timer's next turn, so that the server goes on to the
// next track or stops.
void SqueezeController::tellTheEndAgain() {
    if (!endUnheard_ || !streamer_->isIdle()) return;
    generateStatus("STMd");
    playoutMode_ = true;
    followStreamer();
}

bool SqueezeController::generateBye() {
    if (!connected_) return true;
    uint8_t frame[OUTBOUND_HEADER_SIZE];
    std::memcpy(frame, BYE_STRING, 4);
    std::memcpy(frame + 4, EMPTY_SIZE, 4);
    sendMessage(frame, sizeof frame, ByeTag);
    return true;
}

void SqueezeController::sendMessage(const uint8_t* bytes, size_t length, long tag) {
    if (!socket_ || leaveServerSoon_.isPending()) return;
    if (socket_->unsentByteCount() + length > kUnsentLimit) {
        HVLog("SlimProto: the server has not taken %zu bytes of the player's frames; leaving it",
              socket_->unsentByteCount());
        leaveServerSoon_.schedule();
        return;
    }
    socket_->writeData(AsyncSocket::Bytes(bytes, bytes + length), kWriteStallLimit, tag);
}

void SqueezeController::onSocketDidConnectToHost(AsyncSocket&, const std::string&, uint16_t) {
    retryFailure_.clear();
    connected_ = true;
    moving_ = false;
    // A STAT tells the server the player's clock: it leaves at once, not
    // when the server has acknowledged the STAT before it.
    socket_->sendWritesAtOnce();
    readFrameLength();
}

void SqueezeController::readFrameLength() {
    onData_ = false;
    socket_->readDataToLength(2, kServerSilenceLimit, kLengthTag);
}

void SqueezeController::checkConnection() {
    if (!connected_ || !socket_) return;
    generateStatus("STMt");
    if (!checkLimit_.isPending()) checkLimit_.schedule(kCheckLimit);
}

void SqueezeController::onSocketDidReadData(AsyncSocket&, std::span<const uint8_t> data, long) {
    checkLimit_.cancel();
    if (!onData_) {
        uint32_t length = PacketUtilities::unpackN2(data.data(), 0);
        if (length == 0) {
            HVLog("SlimProto: the server sent an empty frame; ignored");
            readFrameLength();
            return;
        }
        onData_ = true;
        socket_->readDataToLength(length, kServerSilenceLimit, kBodyTag);
        return;
    }
    handleFrame(data);
    // The frame's handling may have ended the connection; a stop under way
    // reads on once its stream has ended.
    if (socket_ && connected_ && !stopUnderWay_) readFrameLength();
}

void SqueezeController::handleFrame(std::span<const uint8_t> frame) {
    // The server talks after the end was told in full: it has heard it.
    if (!playoutMode_) endUnheard_ = false;
    if (frame.size() < kOpcodeSize) {
        HVLog("SlimProto: a frame of %zu bytes has no opcode; ignored", frame.size());
        return;
    }
    std::string opcode(frame.begin(), frame.begin() + kOpcodeSize);
    if (opcode == "strm") processSTRM(frame);
    if (opcode == "serv" && followServ(frame)) return;
    generateStatus(opcode.c_str());
}

// The server hands the player to another: the player leaves it and joins
// that one as if the server model had started it there. A hand-over is
// answered by nothing, as the connection it came on is left; a frame
// without its address is answered as any frame.
bool SqueezeController::followServ(std::span<const uint8_t> frame) {
    std::optional<ServerSwitchCommand> serv = ServerSwitchCommand::parse(frame);
    if (!serv) {
        HVLog("SlimProto: a serv frame of %zu bytes names no server; ignored", frame.size());
        return false;
    }
    std::optional<std::string> address = ServerSwitchCommand::endpoint(serv->address, homeAddress_);
    if (!address) return true;
    if (*address == serverName_) {
        HVLog("SlimProto: already connected to %s", address->c_str());
        return true;
    }
    HVLog("SlimProto: the server hands the player to %s", address->c_str());
    moving_ = true;
    join(*address, isLossless_);
    return true;
}

void SqueezeController::onSocketDidWriteDataWithTag(AsyncSocket&, long tag) {
    if (tag == ByeTag) connected_ = false;
    // The server has the HELO: a reconnection has been announced.
    if (tag == HeloTag) interruptedServer_.clear();
}

void SqueezeController::onSocketWillDisconnectWithError(AsyncSocket&, const ErrorPtr& error) {
    std::string line = error ? "Squeezeplay socket will disconnect. Error domain " + error->domain() + ", code " +
                                   std::to_string(int(error->code())) + " (" + error->localizedDescription() + ")."
                             : std::string("SqueezePlay socket will disconnect. No error.");
    if (connected_) HVLog("%s", line.c_str());
    else logAttemptFailure(line);
}

void SqueezeController::onSocketDidDisconnect(AsyncSocket&) { closedByServer(); }

// The track under way goes on; the server model's next start on this
// server carries on with it.
void SqueezeController::closedByServer() {
    // A hand-over that could not be followed: said, and the server model
    // starts the player on its own server again.
    if (std::exchange(moving_, false)) {
        HVLog("SlimProto: the player cannot join %s", serverName_.c_str());
        failedMove_ = serverName_;
        moveFailedNotice_.schedule();
    }
    closeConnection();
    if (trackUnderWay()) {
        interruptedServer_ = serverName_;
    } else {
        endTrack();
        stopObservingNotifications();
    }
    playerDisconnectedNotice_.schedule();
}

// Ends the connection without a word to the server; the socket calls
// nothing back. It may be the caller, inside any of its callbacks (a frame
// read hands the player over): it goes on the next turn.
void SqueezeController::closeConnection() {
    leaveServerSoon_.cancel();
    checkLimit_.cancel();
    forgetStop();
    if (socket_) {
        socket_->setDelegate(nullptr);
        socket_->disconnect();
        closedSockets_.push_back(std::move(socket_));
        releaseClosedSockets_.schedule();
    }
    connected_ = false;
    error_.reset();
    respondedToServer_ = false;
}

// The track stops, and nothing of it is owed to any server.
void SqueezeController::endTrack() {
    retireStreamer();
    endUnheard_ = false;
    interruptedServer_.clear();
}

bool SqueezeController::trackUnderWay() const { return (streamer_ && !streamer_->isIdle()) || endUnheard_; }

// ----- Stream commands

void SqueezeController::processSTRM(std::span<const uint8_t> frame) {
    std::optional<ServerStreamCommand> strm = ServerStreamCommand::parse(frame);
    if (!strm) {
        HVLog("SlimProto: a strm frame of %zu bytes is shorter than its %zu-byte fixed part; ignored", frame.size(),
              ServerStreamCommand::kFixedSize);
        return;
    }
    if (!respondedToServer_) {
        playerConnectedNotice_.schedule();
        respondedToServer_ = true;
    }
    serverCommand_ = strm->command;
    if (serverCommand_ == 'a' || serverCommand_ == 'p' || serverCommand_ == 't' || serverCommand_ == 'u')
        replayGain_ = strm->replayGain;
    if (!streamer_) return;
    switch (serverCommand_) {
    case 's':
        startStream(*strm, frame);
        break;
    case 'p':
        streamer_->pause();
        generateStatus("STMp");
        break;
    case 'u':
        resume();
        generateStatus("STMr");
        break;
    case 'q':
        stopStream();
        generateStatus("STMf");
        break;
    case 'f':
        stopStream();
        generateStatus("STMf");
        generateStatus("STMp");
        break;
    case 't':
        generateStatus("STMt", true);
        break;
    case 'a':
        break;
    default:
        HVLog("Confused");
        break;
    }
}

void SqueezeController::startStream(const ServerStreamCommand& strm, std::span<const uint8_t> frame) {
    generateStatus("STMc");
    generateStatus("STMf");
    playoutMode_ = false;
    generateStatus("STMh");
    endUnheard_ = false;
    // The running stream ends on its own thread, and a new streamer starts
    // at once: the main loop does not wait for the old stream's end.
    if (!streamer_->isIdle()) {
        HVLog("A new stream replaces the running one");
        retireStreamer();
        createStreamer();
    }
    streamer_->setPort(int(strm.serverPort));
    streamer_->setHost(strm.serverAddress.empty() ? serverName_ : strm.serverAddress);
    streamer_->setRequest(strm.request);
    streamer_->createFileReader(frame);
    autostart_ = strm.autostart;
    streamer_->start();
    if (autostart_) generateStatus("STMt");
}

// The stream ends on its own thread while the main loop goes on; what the
// player tells the server meanwhile waits for that end (finishStop).
void SqueezeController::stopStream() {
    streamer_->requestStop();
    if (streamer_->isIdle()) return;
    stopUnderWay_ = true;
    stopLimit_.schedule(kStopLimit);
}

// The stopped stream has ended (or is stuck): the STATs owed go out in their
// order, and the next frame is read.
void SqueezeController::finishStop() {
    if (!stopUnderWay_) return;
    stopUnderWay_ = false;
    stopLimit_.cancel();
    std::vector<OwedStatus> owed = std::move(owedStatus_);
    owedStatus_.clear();
    for (const OwedStatus& status : owed) generateStatus(status.event.c_str(), status.withTimestamp);
    if (socket_ && connected_) readFrameLength();
}

// The connection goes: nothing owed is sent.
void SqueezeController::forgetStop() {
    stopUnderWay_ = false;
    stopLimit_.cancel();
    owedStatus_.clear();
}

// A paused stream resumes, at the requested time when there is one; a
// primed one starts. An idle streamer has nothing to resume.
void SqueezeController::resume() {
    uint64_t at = replayGain_ == 0 ? 0 : startHostTime();
    if (streamer_->isPaused()) {
        streamer_->unpause(at);
    } else if (streamer_->state() == AudioStreamer::StreamerPrimed) {
        streamer_->playBufferWithTime(at);
    }
}

// The host time at which the player clock reads the requested
// milliseconds; 0 (at once) when that moment has passed.
uint64_t SqueezeController::startHostTime() const {
    uint64_t start = CAHostTimeBase::ConvertFromNanos(connectionDate_ + uint64_t(replayGain_) * kNanosPerMillisecond);
    return CAHostTimeBase::GetTheCurrentTime() <= start ? start : 0;
}

// ----- Status

void SqueezeController::generateStatus(const char* event, bool withTimestamp) {
    if (stopUnderWay_) {
        owedStatus_.push_back({event, withTimestamp});
        return;
    }
    std::lock_guard lock(statusLock_);
    uint8_t frame[kStatSize] = {};
    std::memcpy(frame, STAT_STRING, 4);
    PacketUtilities::packN4(frame, 4, uint32_t(kStatSize - OUTBOUND_HEADER_SIZE));
    std::memcpy(frame + 8, event, 4);
    uint32_t bufferSize = streamer_ ? streamer_->audioBufferSize() : 0;
    uint32_t bufferFill = streamer_ ? streamer_->audioBufferFillSize() : 0;
    float progress = streamer_ ? float(streamer_->progress()) : 0.0f;
    PacketUtilities::packN4(frame, 15, bufferSize);
    PacketUtilities::packN4(frame, 19, bufferFill);
    PacketUtilities::packN8(frame, 23, streamer_ ? streamer_->bytesReceived() : 0);
    PacketUtilities::packN2(frame, 31, 0xFFFF);
    PacketUtilities::packN4(frame, 33, playerClock());
    PacketUtilities::packN4(frame, 37, bufferSize);
    PacketUtilities::packN4(frame, 41, bufferFill);
    PacketUtilities::packN4(frame, 45, uint32_t(int32_t(progress)));
    PacketUtilities::packN4(frame, 51, uint32_t(progress * 1000));
    if (withTimestamp) PacketUtilities::packN4(frame, 55, replayGain_);
    sendMessage(frame, sizeof frame, StatTag);
}

// Milliseconds since the start; the protocol keeps the low 32 bits, so the
// clock wraps after about 49.7 days.
uint32_t SqueezeController::playerClock() const {
    return uint32_t((CAHostTimeBase::GetCurrentTimeInNanos() - connectionDate_) / kNanosPerMillisecond);
}

// ----- The streamer

void SqueezeController::createStreamer() {
    if (streamer_) return;
    streamer_ = std::make_unique<AudioStreamer>();
    streamer_->setVolume(volume_);
    streamerStatus_ = NotificationCenter::defaultCenter().addObserver(
        this, ASStatusChangedNotification, streamer_.get(),
        [this](const Notification& note) { playbackStateChanged(note); });
}

void SqueezeController::retireStreamer() {
    if (!streamer_) return;
    AudioStreamer* streamer = streamer_.get();
    streamer->requestStop();
    streamerStatus_.reset();
    progressUpdateTimer_.reset();
    Registration idle = NotificationCenter::defaultCenter().addObserver(
        this, ASStatusChangedNotification, streamer, [this, streamer](const Notification&) {
            if (streamer->isIdle()) releaseRetiredStreamer(streamer);
        });
    retired_.push_back({std::move(streamer_), std::move(idle)});
    if (streamer->isIdle()) releaseRetiredStreamer(streamer);
}

void SqueezeController::releaseRetiredStreamer(AudioStreamer* streamer) {
    auto found = std::find_if(retired_.begin(), retired_.end(),
                              [&](const RetiredStreamer& retired) { return retired.streamer.get() == streamer; });
    if (found == retired_.end()) return;
    idleStreamers_.push_back(std::move(found->streamer));
    retired_.erase(found);
    releaseIdleStreamers_.schedule();
}

// The status timer runs while it has something to tell: a stream under way
// (playing, paused or on its way there) or the "STMu" still owed for one
// that ended. An idle player sets none, so nothing wakes it between the
// server's frames.
void SqueezeController::followStreamer() {
    bool owesStatus = streamer_ && (!streamer_->isIdle() || playoutMode_);
    if (!owesStatus) {
        if (progressUpdateTimer_) progressUpdateTimer_->invalidate();
    } else if (!progressUpdateTimer_ || !progressUpdateTimer_->isValid()) {
        progressUpdateTimer_ = std::make_unique<Timer>(
            kProgressInterval, true, [this](Timer& timer) { updateProgress(timer); }, RunLoop::main());
    }
}

// A stream that has all come plays out its end as any other playing stream.
void SqueezeController::updateProgress(Timer& timer) {
    if (streamer_->isPlaying() || streamer_->isPlayingOut()) {
        generateStatus("STMt");
    } else if (streamer_->isPaused()) {
        generateStatus("STMp");
    } else if (streamer_->isIdle()) {
        if (playoutMode_) generateStatus("STMu");
        playoutMode_ = false;
        timer.invalidate();
    }
}

// Judged by the state the notice names and the state the streamer is in
// now: a late notice of a stream that has been replaced says nothing. A
// stream that ended with an error is a failure, never a normal end. A start
// counts while the stream plays out its last buffers too (a short stream
// does so from its start).
void SqueezeController::playbackStateChanged(const Notification& notification) {
    int state = notification.userInfo["state"].intValue();
    if (state == AudioStreamer::StreamerIdle && streamer_->isIdle()) {
        finishStop();
        bool failed = notification.userInfo["error"].intValue() != AudioStreamer::AS_NO_ERROR;
        if (failed) generateStatus("STMn");
        generateStatus("STMd");
        if (!failed) playoutMode_ = endUnheard_ = true;
    } else if (state == AudioStreamer::StreamerPlaying && (streamer_->isPlaying() || streamer_->isPlayingOut())) {
        generateStatus("STMe");
        generateStatus("STMs");
    }
    followStreamer();
}

void SqueezeController::bufferedUpdate(const Notification& notification) {
    if (!streamer_ || notification.object != streamer_.get()) return;
    generateStatus("STMl");
    if (autostart_ && streamer_->state() == AudioStreamer::StreamerPrimed) streamer_->playBufferWithTime(0);
}

void SqueezeController::volumeUpdate(const Notification& notification) {
    volume_ = notification.userInfo["volume"].intValue();
    if (streamer_) streamer_->setVolume(volume_);
}

}  // namespace hv
