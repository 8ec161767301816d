/*
 * Translates between the server's commands, one audio stream and one decoder. A "strm" start frame
 * resets the decoder, stores the request header and the start conditions, and connects the stream,
 * which reports back through the delegate methods. From there the timer drives playback: each tick
 * takes one decoder status, asks the stream for more data when there is room, and lets the report
 * methods send events and resume the decoder or the audio. The sent flags keep an event from
 * repeating on every tick, and a null stream_ tells these methods that no more bytes will come.
 */
#include "Classes/localplayer/HVPlayback.h"

#include <algorithm>

#include "Classes/localplayer/HVSPStream.h"
#include "Classes/localplayer/HVSlimProto.h"
#include "Classes/values/NSDateSqueezePlay.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// Either of these bits ends decoding as far as the reports go.
constexpr int kDecodeUnderrunBits = HVSPDecode::DecodeUnderrun | HVSPDecode::DecodeError;
// With a stream still open, both of these bits must be set before the track is reported as failed.
constexpr int kDecodeFailureBits = HVSPDecode::DecodeError | HVSPDecode::DecodeNotSupported;
constexpr int kDecoderResumeThreshold = 2048;
constexpr int kHeartbeatTicks = 1000;
constexpr int kMinimumOutputTime = 50;
// Share of the decode buffer below which a tick asks for more: with room for 1000 bytes, reading
// goes on at 799 and rests at 800.
constexpr double kReadMoreBelow = 0.8;

// The destructor undoes the subscriptions from this list, so an opcode subscribed in the
// constructor needs its pair here, with the same action string.
const char* const kHandledOpcodes[][2] = {{"strm", "_strm:"}, {"cont", "_cont:"}, {"audg", "_audg:"}, {"aude", "_aude:"}};

}  // namespace

// The steps follow the ear, not a formula. The list handed down has 100
// gains for the 101 volumes, ending in unity at 99; volume 100 is unity too.
const std::array<uint32_t, HVPlayback::kMaxVolume + 1> HVPlayback::kVolumeTable{
    16,    18,    22,    26,    31,    36,    43,    51,    61,    72,    85,    101,   120,   142,   168,
    200,   237,   281,   333,   395,   468,   555,   658,   781,   926,   980,   1037,  1098,  1162,  1230,
    1302,  1378,  1458,  1543,  1634,  1729,  1830,  1937,  2050,  2048,  2304,  2304,  2560,  2816,  2816,
    3072,  3328,  3328,  3584,  3840,  4096,  4352,  4608,  4864,  5120,  5376,  5632,  6144,  6400,  6656,
    7168,  7680,  7936,  8448,  8960,  9472,  9984,  10752, 11264, 12032, 12544, 13312, 14080, 14848, 15872,
    16640, 17664, 18688, 19968, 20992, 22272, 23552, 24832, 26368, 27904, 29696, 31232, 33024, 35072, 37120,
    39424, 41728, 44032, 46592, 49408, 52224, 55296, 58624, 61952, 65536, 65536};

HVPlayback::HVPlayback(HVSlimProto& slimProto)
    : slimProto_(slimProto),
      timer_(kStatusInterval, true, [this](Timer&) { _timerCallback(); }),
      localPauseTimer_([this] { _pauseInternal(0); }),
      localStopTimer_([this] { stopInternal(); }) {
    // The callback and the four handlers below hold a plain pointer to this object, which is why
    // the destructor has to withdraw them.
    slimProto_.setStatusPacketCallback(HVSPOpcodeFunction::opcodeFunctionWithTarget(
        this, "playbackStatusCallback:withTimestamp:", &HVPlayback::playbackStatusCallback));
    slimProto_.subscribeToOpcode("strm", HVSPOpcodeFunction(this, "_strm:", [this](const Value& f) { return _strm(f); }));
    slimProto_.subscribeToOpcode("cont", HVSPOpcodeFunction(this, "_cont:", [this](const Value& f) { return _cont(f); }));
    slimProto_.subscribeToOpcode("audg", HVSPOpcodeFunction(this, "_audg:", [this](const Value& f) { return _audg(f); }));
    slimProto_.subscribeToOpcode("aude", HVSPOpcodeFunction(this, "_aude:", [this](const Value& f) { return _aude(f); }));
}

// Handlers and status source go first, so the client can no longer call into the object; the
// stream, which was given this object as its delegate, is disconnected last.
HVPlayback::~HVPlayback() {
    for (const auto& [opcode, action] : kHandledOpcodes) slimProto_.unSubscribeToOpcode(opcode, this, action);
    slimProto_.resetStatusPacketCallback();
    if (stream_) stream_->disconnectStream();
}

void HVPlayback::stop() {
    decoder_.stop();
    timer_.invalidate();
    _setSource("off");
}

// The decoder is resumed by hand here, and sentResumeDecoder_ keeps the timer from doing it again.
// The audio is left to reportBufferFull(): with autostart '1', a threshold of 0 and sentResume_
// cleared, it starts once more than 50 ms of output is ready.
void HVPlayback::playFileInLoop(const std::string& path) {
    HVLog("loop file %s", path.c_str());
    _setSource(path);
    _streamDisconnect(0, true);
    stream_ = HVSPStream::loadLoop(path, decoder_);
    decoder_.start(HVSPDecode::Format{'m', 0, 0, 0}, 0, 0, 0, 0, 0);
    decoder_.resumeDecoder();
    sentResumeDecoder_ = true;
    autostart_ = '1';
    threshold_ = 0;
    sentResume_ = false;
}

// ---- server frames ----

bool HVPlayback::_strm(const Value& frame) {
    // The field has a different meaning for each command: an interval in milliseconds for 'p' and
    // 'a', a timestamp to echo for 't', and the gain itself for 's', where start() reads it again.
    uint32_t interval = frame.objectForKey("replayGain").unsignedIntValue();
    switch (frame.objectForKey("command").intValue()) {
    case 's':
        start(frame);
        break;
    case 'p':
        // A command from the server overrides a local pause or stop that is still waiting to fire.
        _stopPauseAndStopTimers();
        _pauseInternal(interval);
        break;
    case 'u':
        decoder_.resumeAudio(interval);
        // Both flags are set because the server has started the audio itself: reportBufferFull()
        // must neither resume it again nor announce a full buffer.
        sentResume_ = true;
        sentDecoderFullEvent_ = true;
        sendEvent("STMr");
        break;
    case 'q':
        _stopPauseAndStopTimers();
        stopInternal();
        break;
    case 't':
        sendEvent("STMt", frame.objectForKey("replayGain"));
        break;
    case 'f':
        decoder_.flush();
        _streamDisconnect(0, true);
        break;
    case 'a':
        decoder_.skipAhead(interval);
        break;
    default:
        break;
    }
    return true;
}

// Order matters: the old stream is dropped before the decoder is reset for the new track, and the
// header, start mode and threshold are stored before connecting, because the stream's callbacks
// and the timer read them. The server sees STMf for the old stream, then STMc for the new one.
void HVPlayback::start(const Value& frame) {
    _streamDisconnect(0, true);
    HVSPDecode::Format format{char(frame.objectForKey("mode").intValue()),
                              char(frame.objectForKey("pcmSampleSize").intValue()),
                              char(frame.objectForKey("pcmSampleRate").intValue()),
                              char(frame.objectForKey("pcmChannels").intValue())};
    decoder_.start(format, frame.objectForKey("transitionType").intValue(),
                   frame.objectForKey("transitionPeriod").intValue(),
                   frame.objectForKey("replayGain").unsignedIntValue(),
                   frame.objectForKey("outputThreshold").intValue(), frame.objectForKey("flags").intValue() & 3);
    uint32_t address = frame.objectForKey("serverIp").unsignedIntValue();
    // A zero address means the stream comes from the server that sent the command.
    if (!address) address = slimProto_.getServerIp();
    mode_ = format.mode;
    header_ = frame.objectForKey("header");
    autostart_ = char(frame.objectForKey("autostart").intValue());
    threshold_ = frame.objectForKey("threshold").intValue();
    clearReportFlags();
    isLooping_ = false;
    _streamConnect(address, frame.objectForKey("serverPort").intValue());
}

// Direct streaming: the server says when the stream may go on.
bool HVPlayback::_cont(const Value& frame) {
    if (frame.objectForKey("loop").intValue() == 1) {
        isLooping_ = true;
        if (stream_) stream_->markLoop();
    }
    uint32_t metaInterval = frame.objectForKey("icyMetaInterval").unsignedIntValue();
    if (metaInterval && stream_) stream_->icyMetaInterval(metaInterval);
    if (size_t guidLength = frame.objectForKey("guid_len").unsignedIntValue())
        decoder_.setGuid(frame.objectForKey("guid").string(), guidLength);
    // Start modes '2' and '3' hold the decoder back until this frame arrives. '2' becomes '0', so
    // the decoder may run but the audio waits for a 'u' command; '3' becomes '1', and the audio
    // starts by itself.
    autostart_ = autostart_ == '2' ? '0' : '1';
    return false;
}

bool HVPlayback::_aude(const Value& frame) {
    decoder_.audioEnable(frame.objectForKey("enable").boolValue());
    return false;
}

// Drops a server gain that answers an older local change: if the local number has moved on to 5, a
// frame numbered 4 is ignored, though it still counts as handled. Number 0 skips the check. Only
// an accepted server gain cancels the local timers; a local one leaves them running.
bool HVPlayback::_audg(const Value& frame, bool isLocal) {
    if (!isLocal) {
        uint32_t sequence = frame.objectForKey("sequenceNumber").unsignedIntValue();
        if (sequence && !isSequenceNumberInSync(sequence)) {
            HVLog("server sequence # out of sync. server: %u  local: %u", sequence, sequenceNumber_);
            return true;
        }
        _stopPauseAndStopTimers();
    }
    decoder_.audioGainLeft(frame.objectForKey("gainL").unsignedIntValue(), frame.objectForKey("gainR").unsignedIntValue());
    return true;
}

// ---- status ----

Value HVPlayback::playbackStatusCallback(const Value& event, const Value& timestamp) {
    // This path returns the status to the client instead of sending it, so it does not restart the
    // heartbeat interval as sendStatus() does.
    Value status = decoder_.status();
    if (!status) return status;
    status.setObject("STAT", "opcode");
    status.setObject(event, "event");
    status.setObject(timestamp, "serverTimestamp");
    status.setObject(Value::boolean(stream_ != nullptr), "isStreaming");
    status.setObject(Value::boolean(isLooping_), "isLooping");
    status.setObject(signalStrength_, "signalStrength");
    return status;
}

void HVPlayback::sendStatus(Value status, const Value& event, const Value& timestamp) {
    status.setObject("STAT", "opcode");
    status.setObject(event, "event");
    status.setObject(timestamp, "serverTimestamp");
    status.setObject(signalStrength_, "signalStrength");
    slimProto_.send(status);
    // Restarts the heartbeat interval, so STMt is sent by the timer only after a stretch without
    // other events from here.
    statusTimestamp_ = getTicks();
}

// Asks the decoder for a fresh status, so an event carries the state after the calls made just
// before it, not the snapshot of the current tick.
void HVPlayback::sendEvent(const char* event, const Value& timestamp) {
    Value status = decoder_.status();
    if (status) sendStatus(status, Value(event), timestamp);
}

void HVPlayback::clearReportFlags() {
    sentResume_ = false;
    sentResumeDecoder_ = false;
    sentDecoderFullEvent_ = false;
    sentDecoderUnderrunEvent_ = false;
    sentOutputUnderrunEvent_ = false;
    sentAudioUnderrunEvent_ = false;
}

// ---- volume and source ----

uint32_t HVPlayback::_getGainFromVolume(unsigned volume) { return kVolumeTable[std::min(volume, kMaxVolume)]; }

// Out-of-range volumes are clamped before they are stored: 150 is kept as 100 and gives the gain
// 65536, which is 1.0 in 16.16.
void HVPlayback::setVolume(unsigned volume) {
    volume_ = std::min(volume, kMaxVolume);
    _setGain(_getGainFromVolume(volume_));
}

// A local gain carries no sequence number, so it always applies.
void HVPlayback::_setGain(uint32_t gain) { _audg(Value::dictionary({{"gainL", gain}, {"gainR", gain}}), true); }

void HVPlayback::setCaptureVolume(unsigned volume) {
    captureVolume_ = std::min(volume, kMaxVolume);
    // In other modes the volume is only remembered; setCapturePlayMode() applies it when the mode
    // becomes "play".
    if (capturePlayMode_.str() == "play") {
        uint32_t gain = _getGainFromVolume(captureVolume_);
        decoder_.captureGainLeft(gain, gain);
    }
}

void HVPlayback::setCapturePlayMode(const Value& mode) {
    capturePlayMode_ = mode;
    if (!mode) {
        _setSource("off");
        return;
    }
    // Capture is switched on before its gain is set. A mode other than "play" captures with gain
    // 0, thus silently.
    _setSource("capture");
    uint32_t gain = mode.str() == "play" ? _getGainFromVolume(captureVolume_) : 0;
    decoder_.captureGainLeft(gain, gain);
}

// Keeps decoder playback and capture apart: leaving "capture" turns capturing off, and entering it
// stops the decoder first. Setting the current source again does nothing, so a running capture
// isn't restarted.
void HVPlayback::_setSource(const std::string& source) {
    if (source == source_) return;
    HVLog("source=%s", source.c_str());
    if (source_ == "capture") decoder_.capture(false);
    if (source == "capture") {
        decoder_.stop();
        decoder_.capture(true);
    }
    source_ = source;
}

// ---- stopping and pausing ----

void HVPlayback::stopInternal() {
    // While capturing, the decoder and the source are left alone and only the stream is dropped.
    if (source_ != "capture") {
        decoder_.stop();
        _setSource("off");
    }
    _streamDisconnect(0, true);
    tracksStarted_ = 0;
    localStopTimer_.cancel();
}

// Interval 0 pauses until something resumes the audio, and is reported. A timed pause, say 200 ms,
// ends by itself in the decoder and sends no event.
void HVPlayback::_pauseInternal(uint32_t interval) {
    decoder_.pauseAudio(interval);
    if (interval == 0) sendEvent("STMp");
    localPauseTimer_.cancel();
}

void HVPlayback::startLocalPauseTimeout() {
    // A pending timer keeps its deadline: calls at 0 s and 0.3 s still pause at 0.4 s.
    if (!localPauseTimer_.isPending()) localPauseTimer_.schedule(kLocalTimeout);
}

void HVPlayback::startLocalStopTimeout() {
    if (!localStopTimer_.isPending()) localStopTimer_.schedule(kLocalTimeout);
}

void HVPlayback::_stopPauseAndStopTimers() {
    HVLog("stopping local pause timer");
    localPauseTimer_.cancel();
    localStopTimer_.cancel();
}

bool HVPlayback::isLocalPauseOrStopTimeoutActive() const {
    return localPauseTimer_.isPending() || localStopTimer_.isPending();
}

// ---- the audio stream ----

void HVPlayback::_streamConnect(uint32_t address, int port) {
    // Done before connecting, so a running capture has ended when the stream starts to feed the
    // decoder.
    _setSource("stream");
    stream_ = HVSPStream::connect(address, port, this, decoder_);
    sendEvent("STMc");
}

// With flush the caller wants the stream gone, and STMf is sent even if there was none. Without it
// the stream ended on its own, and DSCO carries the reason; if no stream is left, nothing is sent,
// so a second close stays silent.
void HVPlayback::_streamDisconnect(int reason, bool flush) {
    bool hadStream = stream_ != nullptr;
    if (stream_) {
        HVLog("disconnect streambuf");
        stream_->disconnectStream();
        // The stream may be the caller, in the middle of its own event.
        DeferredRelease::onMainLoop().keep(std::move(stream_));
        stream_ = nullptr;
        if (!flush) {
            slimProto_.send(Value::dictionary({{"opcode", "DSCO"}, {"reason", reason}}));
            return;
        }
    }
    if (!flush) return;
    if (!hadStream) HVLog("flush streambuf");
    sendEvent("STMf");
}

void HVPlayback::streamWriteHeader(HVSPStream& stream, const ErrorPtr& error) {
    if (error) {
        HVLog("write error: %s", error->description().c_str());
        _streamDisconnect(1, false);
        return;
    }
    // The bytes are the request stored by start(), passed on unchanged.
    stream.writeData(header_.bytes());
}

void HVPlayback::streamReadClose(HVSPStream&, const ErrorPtr& error, bool flag) {
    if (error) HVLog("read error: %s", error->description().c_str());
    // Reason 1 stands for an error, 2 for a close with the flag set and 0 for a plain close; an
    // error wins over the flag.
    _streamDisconnect(error ? 1 : flag ? 2 : 0, false);
}

void HVPlayback::_streamHttpHeaders(const Value& headers) {
    slimProto_.send(Value::dictionary({{"opcode", "RESP"}, {"headers", headers}}));
}

// ---- the status timer ----

void HVPlayback::_timerCallback() {
    // One snapshot serves all the checks of a tick. The decoder's underrun is looked at before the
    // audio's, because reportAudioUnderrun() reads the flag set there to tell the end of a track
    // from a gap.
    Value status = decoder_.status();
    if (!status) return;
    int decodeState = status.objectForKey("decodeState").intValue();
    int audioState = status.objectForKey("audioState").intValue();
    if (stream_ && status.objectForKey("decodeFull").doubleValue() <
                       kReadMoreBelow * status.objectForKey("decodeSize").doubleValue())
        stream_->readData();
    reportDecoderUnderrun(decodeState);
    reportAudioUnderrun(audioState);
    reportTrackStarted(status);
    resumeDecoderWhenBuffered(status);
    reportBufferFull(status);
    // A decoder that isn't running sends no heartbeat.
    if ((decodeState & HVSPDecode::DecodeRunning) && getTicks() - statusTimestamp_ > kHeartbeatTicks) sendEvent("STMt");
}

// Once per underrun; a decoder that failed says so first.
void HVPlayback::reportDecoderUnderrun(int decodeState) {
    // Clearing the flag arms the report for the next underrun.
    if (!(decodeState & kDecodeUnderrunBits)) {
        sentDecoderUnderrunEvent_ = false;
        return;
    }
    if (sentDecoderUnderrunEvent_) return;
    // While the stream is open, an error alone isn't a failure: the "not supported" bit must be
    // there too. Once the stream is gone, that bit is enough.
    bool failed = stream_ ? (decodeState & kDecodeFailureBits) == kDecodeFailureBits
                          : (decodeState & HVSPDecode::DecodeNotSupported) != 0;
    if (failed) sendEvent("STMn");
    HVLog("status DECODE UNDERRUN");
    sendEvent("STMd");
    sentDecoderUnderrunEvent_ = true;
    // Lets reportBufferFull() announce a full buffer again for what follows.
    sentDecoderFullEvent_ = false;
    // Takes the decoder out of its running state, while output that is already decoded can play
    // on.
    decoder_.songEnded();
}

// The end of the track once the decoder is done; else the output ran dry
// while the stream goes on.
void HVPlayback::reportAudioUnderrun(int audioState) {
    if (!(audioState & HVSPDecode::AudioUnderrun)) {
        sentOutputUnderrunEvent_ = false;
        sentAudioUnderrunEvent_ = false;
        return;
    }
    // A set decoder flag means there is nothing left to decode, so an empty output is the end of
    // the track.
    if (sentDecoderUnderrunEvent_ && !sentAudioUnderrunEvent_) {
        HVLog("status AUDIO UNDERRUN");
        decoder_.stop();
        sendEvent("STMu");
        sentAudioUnderrunEvent_ = true;
    } else if (!sentOutputUnderrunEvent_ && stream_) {
        HVLog("status OUTPUT UNDERRUN");
        // The audio stays paused so the buffers can refill. Once a track has started, the timer no
        // longer resumes it, so that is left to the server.
        decoder_.pauseAudio(0);
        sendEvent("STMo");
        sentOutputUnderrunEvent_ = true;
    }
}

void HVPlayback::reportTrackStarted(const Value& status) {
    // Taking the smaller number follows a decoder that was reset: after one track the stored count
    // is 1, the reset status says 0 and lowers it to 0, and the next 1 counts as new.
    int started = status.objectForKey("tracksStarted").intValue();
    // The decoder counts the tracks of each stream anew.
    tracksStarted_ = std::min(tracksStarted_, started);
    int decodeState = status.objectForKey("decodeState").intValue();
    int audioState = status.objectForKey("audioState").intValue();
    // Returns before the count is stored, so a start seen while the audio is disabled is held back
    // and reported on a later tick, not lost.
    if (!(decodeState & HVSPDecode::DecodeRunning) || (audioState & HVSPDecode::AudioDisabled) ||
        started <= tracksStarted_)
        return;
    HVLog("status TRACK STARTED");
    sendEvent("STMs");
    tracksStarted_ = started;
}

// The decoder starts once enough is buffered, or once a stream shorter than
// that has ended.
void HVPlayback::resumeDecoderWhenBuffered(const Value& status) {
    // Only mode 'o' uses the server's threshold for the decoder; reportBufferFull() applies it to
    // the audio in every mode.
    int threshold = mode_ == 'o' ? threshold_ : kDecoderResumeThreshold;
    int decodeFull = status.objectForKey("decodeFull").intValue();
    // With the default threshold 2048 bytes are not enough and 2049 are, but after the stream has
    // closed a single byte will do.
    bool enough = decodeFull > threshold || (!stream_ && decodeFull > 0);
    // Start modes other than '0' and '1' wait here for a "cont" frame to change them.
    if (!enough || (autostart_ != '0' && autostart_ != '1') || sentResumeDecoder_ ||
        (status.objectForKey("decodeState").intValue() & HVSPDecode::DecodeRunning) ||
        (status.objectForKey("audioState").intValue() & HVSPDecode::AudioDisabled))
        return;
    HVLog("resume decoder, %d bytes buffered, decode threshold %d", decodeFull, threshold);
    decoder_.resumeDecoder();
    sentResumeDecoder_ = true;
}

// Until the stream's first track starts.
void HVPlayback::reportBufferFull(const Value& status) {
    if (status.objectForKey("tracksStarted").intValue() > 0 ||
        (status.objectForKey("audioState").intValue() & HVSPDecode::AudioDisabled))
        return;
    Value received = status.objectForKey("bytesReceivedL");
    Value outputTime = status.objectForKey("outputTime");
    // The threshold counts bytes received, not bytes still buffered, and a closed stream passes at
    // once, so a short track can start.
    bool buffered = received.longLongValue() > threshold_ || !stream_;
    if (!buffered || outputTime.intValue() <= kMinimumOutputTime) return;
    // Mode '1' starts the audio here without a word to the server. Mode '0' takes the other branch
    // and sends STMl once; the audio then waits for the server's 'u'.
    if (autostart_ == '1' && !sentResume_) {
        HVLog("resume audio bytesReceivedL=%s outputTime=%s threshold=%d", received.stringValue().c_str(),
              outputTime.stringValue().c_str(), threshold_);
        decoder_.resumeAudio(0);
        sentResume_ = true;
        // Keeps the next tick from falling into the other branch and sending STMl for audio that
        // already runs.
        sentDecoderFullEvent_ = true;
    } else if (!sentDecoderFullEvent_) {
        HVLog("status FULL");
        sendEvent("STMl");
        sentDecoderFullEvent_ = true;
    }
}

}  // namespace hv
