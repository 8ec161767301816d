#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/localplayer/HVSPDecode.h"
#include "Classes/localplayer/HVSPStreamDelegate.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVSlimProto;
class HVSPStream;

// The playback controller of the dictionary-driven client: it turns the
// server's "strm", "cont", "audg" and "aude" into calls of its decoder and
// audio stream, and every 0.1 s of the clock reports what the decoder did as
// STAT events (track started, buffer full, underruns, a heartbeat each
// second). It is the client's status source while it lives. Main thread only.
class HVPlayback : private HVSPStreamDelegate {
public:
    static constexpr TimeInterval kStatusInterval = 0.1;
    static constexpr TimeInterval kLocalTimeout = 0.4;
    static constexpr unsigned kMaxVolume = 100;
    // 16.16 gains of the volumes 0 to 100.
    static const std::array<uint32_t, kMaxVolume + 1> kVolumeTable;

    // The client must outlive the controller.
    explicit HVPlayback(HVSlimProto& slimProto);
    ~HVPlayback() override;
    HVPlayback(const HVPlayback&) = delete;
    HVPlayback& operator=(const HVPlayback&) = delete;

    void stop();
    void pause() { _pauseInternal(0); }
    void playFileInLoop(const std::string& path);

    // Subscribed handlers: whether the frame was handled.
    bool _strm(const Value& frame);
    bool _cont(const Value& frame);
    bool _audg(const Value& frame) { return _audg(frame, false); }
    bool _audg(const Value& frame, bool isLocal);
    bool _aude(const Value& frame);
    // The client's status source: the decoder's status with the STAT's
    // own fields; nil only when the decoder has none.
    Value playbackStatusCallback(const Value& event, const Value& timestamp);
    void sendStatus(Value status, const Value& event, const Value& timestamp);

    void setVolume(unsigned volume);
    unsigned getVolume() const { return volume_; }
    static uint32_t _getGainFromVolume(unsigned volume);
    void _setGain(uint32_t gain);
    void setCaptureVolume(unsigned volume);
    unsigned getCaptureVolume() const { return captureVolume_; }
    // nil: capture off.
    void setCapturePlayMode(const Value& mode);
    const Value& getCapturePlayMode() const { return capturePlayMode_; }
    void _setSource(const std::string& source);
    const std::string& getSource() const { return source_; }

    unsigned incrementSequenceNumber() { return ++sequenceNumber_; }
    unsigned getCurrentSequenceNumber() const { return sequenceNumber_; }
    bool isSequenceNumberInSync(unsigned number) const { return number == sequenceNumber_; }

    void startLocalPauseTimeout();
    void startLocalStopTimeout();
    void _stopPauseAndStopTimers();
    bool isLocalPauseOrStopTimeoutActive() const;

    HVSlimProto& slimProto() const { return slimProto_; }
    const std::shared_ptr<HVSPStream>& stream() const { return stream_; }
    const Value& header() const { return header_; }
    int signalStrength() const { return signalStrength_; }
    int statusTimestamp() const { return statusTimestamp_; }
    char autostart() const { return autostart_; }
    bool isLooping() const { return isLooping_; }
    HVSPDecode& decoder() { return decoder_; }

private:
    void streamWriteHeader(HVSPStream& stream, const ErrorPtr& error) override;
    void streamReadClose(HVSPStream& stream, const ErrorPtr& error, bool flag) override;
    void _streamHttpHeaders(const Value& headers) override;

    void start(const Value& frame);
    void stopInternal();
    void _pauseInternal(uint32_t interval);
    void _streamConnect(uint32_t address, int port);
    void _streamDisconnect(int reason, bool flush);
    void sendEvent(const char* event, const Value& timestamp = Value());
    void clearReportFlags();

    void _timerCallback();
    void reportDecoderUnderrun(int decodeState);
    void reportAudioUnderrun(int audioState);
    void reportTrackStarted(const Value& status);
    void resumeDecoderWhenBuffered(const Value& status);
    void reportBufferFull(const Value& status);

    HVSlimProto& slimProto_;
    std::shared_ptr<HVSPStream> stream_;
    Value header_;
    std::string source_ = "off";
    bool isLooping_ = false;
    int signalStrength_ = 0;
    unsigned sequenceNumber_ = 1;
    char mode_ = 0;
    int threshold_ = 0;
    int tracksStarted_ = 0;
    int statusTimestamp_ = 0;
    bool sentResume_ = false;
    bool sentResumeDecoder_ = false;
    bool sentDecoderFullEvent_ = false;
    bool sentDecoderUnderrunEvent_ = false;
    bool sentOutputUnderrunEvent_ = false;
    bool sentAudioUnderrunEvent_ = false;
    char autostart_ = '0';
    unsigned volume_ = 0;
    unsigned captureVolume_ = 0;
    Value capturePlayMode_;
    HVSPDecode decoder_;
    Timer timer_;
    TimerEvent localPauseTimer_;
    TimerEvent localStopTimer_;
};

}  // namespace hv
