/*
 * Plays the server end of the conversation with a player and keeps what the player sends as
 * records a test can inspect. One poll loop accepts the connection, reads its bytes and cuts them
 * into frames; the accessors parse copies of the recorded frames on demand. What a frame calls for
 * is decided under the mutex and carried out after its release, because sending takes the same
 * non-recursive mutex. Calls from other threads change the shared state under that mutex and,
 * where the loop must notice at once, wake it through an eventfd. While the loop runs, only its
 * thread replaces or closes the client descriptor.
 */
#include "FakeSlimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextScan.h"

namespace hv {
namespace {

constexpr size_t ClientHeaderSize = 8;  // opcode and 4-byte length
// The last fixed field starts at offset 47 and is 4 bytes wide, which makes 51.
constexpr size_t StatFixedSize = 51;    // the fields before the error code
constexpr size_t HeloFixedSize = 36;    // up to and including the language

// Big-endian: the bytes 01 02 give 0x0102, which is 258. The cast to uint8_t keeps a byte of 0x80
// or more from being sign-extended into the value. Bounds are the caller's business: at + width
// must lie within the string, and a width above 4 would shift the first bytes out.
uint32_t readN(const std::string& bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// The reverse of readN: 258 with width 2 appends 01, then 02. Bits that do not fit the width are
// dropped. The loop tests before it decrements, so the unsigned index can count down to 0 without
// wrapping.
void appendN(std::string& bytes, uint32_t value, size_t width) {
    for (size_t i = width; i-- > 0;) bytes.push_back(char(value >> (8 * i) & 0xFF));
}

}  // namespace

std::string bytesOfHex(std::string_view hex) {
    std::string bytes;
    // The bound i + 1 leaves out an odd last digit: "0a1" gives the single byte 0x0a.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(char(hexDigitValue(hex[i]) << 4 | hexDigitValue(hex[i + 1])));
    }
    return bytes;
}

std::optional<SlimStat> SlimStat::parse(const SlimClientFrame& frame) {
    const std::string& p = frame.payload;
    // Every offset below relies on this length check, as readN does none. Bytes 4 to 6 belong to
    // no field here and are skipped.
    if (frame.opcode != "STAT" || p.size() < StatFixedSize) return std::nullopt;
    SlimStat stat;
    stat.event = p.substr(0, 4);
    stat.decodeSize = readN(p, 7, 4);
    stat.decodeFull = readN(p, 11, 4);
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // A high word of 1 and a low word of 0 give 4294967296.
    stat.bytesReceived = uint64_t(readN(p, 15, 4)) << 32 | readN(p, 19, 4);
    stat.signalStrength = uint16_t(readN(p, 23, 2));
    stat.jiffies = readN(p, 25, 4);
    stat.outputSize = readN(p, 29, 4);
    stat.outputFull = readN(p, 33, 4);
    stat.elapsedSeconds = readN(p, 37, 4);
    stat.voltage = uint16_t(readN(p, 41, 2));
    stat.elapsedMilliseconds = readN(p, 43, 4);
    stat.serverTimestamp = readN(p, 47, 4);
    // Both bytes must be there: a payload of 52 bytes still parses but leaves the error code
    // empty, one of 53 fills it.
    if (p.size() >= StatFixedSize + 2) stat.errorCode = uint16_t(readN(p, StatFixedSize, 2));
    stat.receivedAt = frame.receivedAt;
    return stat;
}

std::optional<SlimHelo> SlimHelo::parse(const SlimClientFrame& frame) {
    const std::string& p = frame.payload;
    if (frame.opcode != "HELO" || p.size() < HeloFixedSize) return std::nullopt;
    SlimHelo helo;
    helo.deviceId = uint8_t(p[0]);
    helo.revision = uint8_t(p[1]);
    // Six pairs of digits, five colons and the terminating zero: 12 + 5 + 1 = 18.
    char mac[18];
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", uint8_t(p[2]), uint8_t(p[3]), uint8_t(p[4]),
                  uint8_t(p[5]), uint8_t(p[6]), uint8_t(p[7]));
    helo.mac = mac;
    helo.uuid = p.substr(8, 16);
    helo.channels = uint16_t(readN(p, 24, 2));
    // A channel word of 0x5FFF has the bit, 0x1FFF has not.
    helo.reconnect = helo.channels & 0x4000;
    helo.bytesReceived = uint64_t(readN(p, 26, 4)) << 32 | readN(p, 30, 4);
    helo.language = p.substr(34, 2);
    // Whatever follows the fixed fields, so an empty string when the payload is exactly 36 bytes
    // long.
    helo.capabilities = p.substr(HeloFixedSize);
    return helo;
}

std::string StrmCommand::payload() const {
    // Fourteen single bytes, the last a constant zero; with the 4 + 2 + 4 bytes appended below
    // they make the 24 that precede the request text. The order is the wire order, so a field
    // moved here shifts what the player reads.
    std::string bytes{command,       autostart,   format,           pcmSampleSize,        pcmSampleRate,
                      pcmChannels,   pcmEndianness, char(threshold), spdifEnable,          char(transitionPeriod),
                      transitionType, char(flags), char(outputThreshold), '\0'};
    appendN(bytes, replayGain, 4);
    appendN(bytes, serverPort, 2);
    appendN(bytes, serverIp, 4);
    return bytes + httpHeader;
}

FakeSlimServer::FakeSlimServer(uint16_t port, const std::string& host) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // Lets a port be bound again while old connections on it are still in TIME_WAIT, which matters
    // when a test asks for a fixed port.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Segments of an Ethernet's size, which keep the player's send buffer
    // small: a server that stops reading fills both ends after a few
    // thousand frames rather than after tens of thousands, which take long
    // on a loaded machine.
    int segment = 1460;
    setsockopt(listenFd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 4) != 0) {
        std::perror("FakeSlimServer: cannot listen");
    }
    // With port 0 the kernel chooses the port at bind, so the number is read back from the socket.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, since the loop uses both descriptors from its first round on.
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the flag is set before the wake, so the loop sees it when it comes round, and
// the descriptors are closed only after the join, when no poll can still be using them.
FakeSlimServer::~FakeSlimServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    if (clientFd_ >= 0) close(clientFd_);
    close(listenFd_);
    close(wakeFd_);
}

bool FakeSlimServer::hasClient() const {
    std::lock_guard lock(mutex_);
    return clientFd_ >= 0;
}

int FakeSlimServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Returns a copy, so that helos() and stats() can parse it without holding the lock while the
// server's thread goes on recording.
std::vector<SlimClientFrame> FakeSlimServer::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<SlimHelo> FakeSlimServer::helos() const {
    std::vector<SlimHelo> helos;
    for (const SlimClientFrame& frame : frames()) {
        if (auto helo = SlimHelo::parse(frame)) helos.push_back(*helo);
    }
    return helos;
}

std::vector<SlimStat> FakeSlimServer::stats() const {
    std::vector<SlimStat> stats;
    for (const SlimClientFrame& frame : frames()) {
        if (auto stat = SlimStat::parse(frame)) stats.push_back(*stat);
    }
    return stats;
}

std::vector<std::string> FakeSlimServer::statEvents() const {
    std::vector<std::string> events;
    for (const SlimStat& stat : stats()) events.push_back(stat.event);
    return events;
}

// Groups by events alone. The sequence STMt, STMs, STMt, STMd, STMu, STMs gives two tracks: STMs
// STMt STMd, and an open one holding just STMs. The first STMt and the STMu lie outside a track
// and are left out. An STMs that comes before the previous STMd opens a new track all the same.
std::vector<std::vector<SlimStat>> FakeSlimServer::statsByTrack() const {
    std::vector<std::vector<SlimStat>> tracks;
    bool inTrack = false;
    for (const SlimStat& stat : stats()) {
        if (stat.event == "STMs") {
            tracks.emplace_back();
            inTrack = true;
        }
        if (inTrack) tracks.back().push_back(stat);
        if (stat.event == "STMd") inTrack = false;
    }
    return tracks;
}

// Only the frames go; the connection count, a half-received frame and the state of the playlist
// stay.
void FakeSlimServer::clearRecords() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

void FakeSlimServer::sendFrame(const std::string& opcode, const std::string& payload) {
    std::string bytes;
    // The length counts the opcode and the payload but not itself: a "strm" without request text
    // has 4 + 24 = 28, 0x001c. Both together must stay below 65536 to fit the two bytes.
    appendN(bytes, uint32_t(opcode.size() + payload.size()), 2);
    sendRaw(bytes + opcode + payload);
}

void FakeSlimServer::sendStrm(const StrmCommand& command) { sendFrame("strm", command.payload()); }

bool FakeSlimServer::sendServ(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    // The address is already in network order, so its four bytes are copied as they lie in memory.
    sendFrame("serv", std::string(reinterpret_cast<const char*>(&parsed.s_addr), 4));
    return true;
}

void FakeSlimServer::sendAudg(uint32_t oldLeft, uint32_t oldRight, uint8_t fixedDigital, uint8_t preamp,
                              uint32_t newLeft, uint32_t newRight, uint32_t sequence) {
    std::string payload;
    appendN(payload, oldLeft, 4);
    appendN(payload, oldRight, 4);
    payload += {char(fixedDigital), char(preamp)};
    appendN(payload, newLeft, 4);
    appendN(payload, newRight, 4);
    appendN(payload, sequence, 4);
    sendFrame("audg", payload);
}

std::pair<uint32_t, uint32_t> FakeSlimServer::mixerGains(int volume) {
    struct Recorded {
        int volume;
        uint32_t old;
        uint32_t gain;
    };
    // The end points are not recorded: silence, and the track's own level.
    static const Recorded recorded[] = {{0, 0, 0},        {30, 22, 1230}, {35, 27, 1634},
                                        {40, 33, 2048},   {50, 46, 3840}, {100, 128, 65536}};
    // Keeps the search below from running off the table: its last point is 100, so some point is
    // always at or above the volume.
    volume = std::clamp(volume, 0, 100);
    const Recorded* above = std::find_if(std::begin(recorded), std::end(recorded),
                                         [&](const Recorded& point) { return point.volume >= volume; });
    if (above->volume == volume) return {above->old, above->gain};
    // There is a point below, because volume 0 matches the first entry exactly and has returned
    // already.
    const Recorded* below = above - 1;
    double share = double(volume - below->volume) / (above->volume - below->volume);
    // Volume 45 lies halfway between 40 and 50: 33 + 0.5 * 13 = 39.5, rounded to 40. The
    // conversion to double comes before the subtraction, as the fields are unsigned.
    uint32_t old = uint32_t(std::lround(below->old + share * (double(above->old) - below->old)));
    // A ratio to gain 0 has no logarithm, so below the first recorded volume the gain follows a
    // straight line: volume 15 gives half of 1230, 615.
    if (below->gain == 0) return {old, uint32_t(std::lround(share * above->gain))};
    double decibels = std::log(double(above->gain) / below->gain) * share;
    // Equal steps of volume multiply the gain by equal factors: for volume 45, 2048 times the
    // square root of 3840 / 2048 is 2804.
    return {old, uint32_t(std::lround(below->gain * std::exp(decibels)))};
}

void FakeSlimServer::mixerChanged(int volume, bool muted) {
    bool mutingChanged;
    {
        std::lock_guard lock(mutex_);
        // The exchange stores the new state and returns the former one in one step. The lock ends
        // with this block, since sendAudg locks again further down.
        mutingChanged = std::exchange(muted_, muted) != muted;
    }
    auto [old, gain] = muted ? std::pair<uint32_t, uint32_t>{0, 0} : mixerGains(volume);
    // Three frames when the muting flips, else two: muting an already muted player sends gain 0
    // twice.
    for (int i = 0; i < (mutingChanged ? 3 : 2); ++i) sendAudg(old, old, 1, 255, gain, gain, 0);
}

// Written from the caller's thread: frames are small and the socket's
// buffer holds far more than a test sends before the player reads.
void FakeSlimServer::sendRaw(const std::string& bytes) {
    // Held over the whole loop, so that two threads' calls cannot mix their bytes when a send
    // takes only part.
    std::lock_guard lock(mutex_);
    if (clientFd_ < 0) return;
    for (size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE
        // would end the test process.
        long n = send(clientFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// Only the server's thread closes the descriptor; a shutdown wakes it.
void FakeSlimServer::closeClient() {
    std::lock_guard lock(mutex_);
    // The loop's poll then reports the descriptor and readClient drops it, so hasClient() may stay
    // true for a moment after this call.
    if (clientFd_ >= 0) shutdown(clientFd_, SHUT_RDWR);
}

// Needs no wake: a poll already waiting for input may still return, but readClient looks at the
// flag again before it receives.
void FakeSlimServer::stopReading() {
    std::lock_guard lock(mutex_);
    reading_ = false;
}

void FakeSlimServer::flood(const std::string& bytes, size_t times) {
    {
        std::lock_guard lock(mutex_);
        if (clientFd_ < 0) return;
        flood_.reserve(flood_.size() + bytes.size() * times);
        for (size_t i = 0; i < times; ++i) flood_ += bytes;
    }
    // Without this the loop could sleep on in a poll that does not ask whether the client can be
    // written to.
    wake();
}

size_t FakeSlimServer::floodBacklog() const {
    std::lock_guard lock(mutex_);
    return flood_.size();
}

// Each entry already carries its length prefix, so it goes out through sendRaw and not sendFrame.
// The order is relied on: for a reconnecting player takeFrames skips the entry at index 0.
const std::vector<std::string>& FakeSlimServer::greeting() {
    static const std::vector<std::string> frames = {
        bytesOfHex("001c7374726d71306d3f3f3f3f0000003000000000000000000000000000"),
        bytesOfHex("00057365746400"),
        bytesOfHex("00057365746404"),
        bytesOfHex("0006617564650101"),
        bytesOfHex("001a617564670000002e0000002e01ff00000f0000000f0000000000"),
    };
    return frames;
}

void FakeSlimServer::setGreets(bool greets) {
    std::lock_guard lock(mutex_);
    greets_ = greets;
}

void FakeSlimServer::askStatusEvery(std::chrono::milliseconds interval) {
    {
        std::lock_guard lock(mutex_);
        statusInterval_ = interval;
        // The first request is due one interval from now. The wake below makes the loop compute
        // its poll timeout afresh.
        nextStatusRequest_ = std::chrono::steady_clock::now() + interval;
    }
    wake();
}

int FakeSlimServer::msUntilStatusRequest() const {
    std::lock_guard lock(mutex_);
    if (statusInterval_.count() <= 0) return -1;
    // Rounded up: with 0.4 ms left a timeout of 0 would make the loop spin until the request is
    // due. An overdue request is held at 0 below, as poll takes a negative timeout for an endless
    // wait.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(nextStatusRequest_ - std::chrono::steady_clock::now());
    return int(std::max<long>(left.count(), 0));
}

void FakeSlimServer::askStatusWhenDue() {
    {
        std::lock_guard lock(mutex_);
        auto now = std::chrono::steady_clock::now();
        if (statusInterval_.count() <= 0 || now < nextStatusRequest_) return;
        // Counted from now and not from the missed moment, so a thread that was held up sends one
        // request instead of a burst.
        nextStatusRequest_ = now + statusInterval_;
    }
    StrmCommand status;
    status.command = 't';
    sendStrm(status);
}

void FakeSlimServer::setHeloListener(std::function<void(const SlimHelo&)> listener) {
    std::lock_guard lock(mutex_);
    heloListener_ = std::move(listener);
}

void FakeSlimServer::wake() {
    // The eventfd adds up what is written, so several wakes before the loop comes round are taken
    // by a single read.
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) std::perror("FakeSlimServer: wake");
}

void FakeSlimServer::serve() {
    while (true) {
        int clientFd;
        // Input is asked for only while reading, and writability only while a flood is queued;
        // otherwise poll would return at once, round after round, for a state nobody acts on.
        short clientEvents = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            clientFd = clientFd_;
            if (reading_) clientEvents |= POLLIN;
            if (!flood_.empty()) clientEvents |= POLLOUT;
        }
        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {clientFd, clientEvents, 0}};
        // The client's entry stands last so that the count can leave it out when there is none.
        if (poll(fds, clientFd >= 0 ? 3 : 2, msUntilStatusRequest()) < 0) return;
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // Reading resets the counter; left as it is, it would keep the wake descriptor
            // readable and poll from sleeping.
            if (read(wakeFd_, &count, sizeof count) < 0) continue;
        }
        if (fds[1].revents & POLLIN) acceptClient();
        if (clientFd >= 0 && (fds[2].revents & POLLOUT)) sendFlood();
        // The accept above may have replaced the client, and then these events belong to a closed
        // descriptor. Reading clientFd_ without the lock is fine here, as this thread alone writes
        // it.
        if (clientFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && clientFd == clientFd_) readClient(fds[2].revents);
        askStatusWhenDue();
        // What was recorded is looked at now by whoever waits for it.
        RunLoop::wakeAll();
    }
}

void FakeSlimServer::acceptClient() {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // The new descriptor exists before the old one is closed, so the two numbers differ and
    // serve() can tell them apart. dropClient takes the lock itself and must come before it is
    // taken here.
    dropClient();
    std::lock_guard lock(mutex_);
    clientFd_ = fd;
    ++connections_;
    // Half a frame from the old connection would otherwise be read as the start of the new one's
    // first frame.
    received_.clear();
    reading_ = true;
}

// As much of the flood as the connection takes now; a connection that has
// gone takes the rest with it.
void FakeSlimServer::sendFlood() {
    std::lock_guard lock(mutex_);
    if (clientFd_ < 0) return;
    // MSG_DONTWAIT keeps a full connection from blocking while the lock is held; EAGAIN leaves the
    // bytes queued for the next POLLOUT.
    long sent = send(clientFd_, flood_.data(), flood_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
        flood_.erase(0, size_t(sent));
    } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        flood_.clear();
    }
}

void FakeSlimServer::readClient(short events) {
    bool reading;
    {
        std::lock_guard lock(mutex_);
        reading = reading_;
    }
    // Told to stop reading while it waited: what came stays unread, and a
    // connection the player closed goes with it.
    if (!reading) {
        if (events & (POLLHUP | POLLERR)) dropClient();
        return;
    }
    char buffer[4096];
    // Received outside the lock, so other threads are not held up. Poll has reported the
    // descriptor, and anything beyond 4096 bytes makes it report again.
    long got = recv(clientFd_, buffer, sizeof buffer, 0);
    if (got <= 0) {
        dropClient();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        received_.append(buffer, size_t(got));
    }
    takeFrames();
}

// Cuts whole frames off the received bytes. What each makes the server do
// of the playlist is decided as it is recorded, so that a test that saw the
// frame finds the playlist as the frame left it; what it sends, and the
// listeners, run without the lock, as the HELO listener may call into the
// music server.
void FakeSlimServer::takeFrames() {
    // One per frame, in the order of arrival, so that the answers leave in that order too.
    struct FollowUp {
        std::optional<SlimHelo> helo;
        std::optional<StrmCommand> start;
        std::optional<PlaylistState> told;
    };
    std::vector<FollowUp> followUps;
    std::function<void(const SlimHelo&)> heloListener;
    std::function<void(const PlaylistState&)> playlistListener;
    bool greets = false;
    {
        std::lock_guard lock(mutex_);
        auto now = std::chrono::steady_clock::now();
        while (received_.size() >= ClientHeaderSize) {
            size_t length = readN(received_, 4, 4);
            // The rest has not arrived yet: a STAT with 53 bytes of payload waits until 61 bytes
            // are there. The bytes stay in received_ for the next read.
            if (received_.size() < ClientHeaderSize + length) break;
            SlimClientFrame frame{received_.substr(0, 4), received_.substr(ClientHeaderSize, length), now,
                                  connections_};
            received_.erase(0, ClientHeaderSize + length);
            FollowUp followUp{SlimHelo::parse(frame), std::nullopt, std::nullopt};
            followPlaylist(frame, followUp.helo, followUp.start, followUp.told);
            followUps.push_back(std::move(followUp));
            frames_.push_back(std::move(frame));
        }
        heloListener = heloListener_;
        playlistListener = playlistListener_;
        greets = greets_;
    }
    // For a HELO the listener comes first, then the greeting, then a restarted track; the
    // greeting's stop would otherwise end the track just started.
    for (const FollowUp& followUp : followUps) {
        if (followUp.helo && heloListener) heloListener(*followUp.helo);
        // The greeting's first frame is its stop.
        if (followUp.helo && greets) {
            for (size_t i = followUp.helo->reconnect ? 1 : 0; i < greeting().size(); ++i) sendRaw(greeting()[i]);
        }
        if (followUp.start) sendStrm(*followUp.start);
        if (followUp.told && playlistListener) playlistListener(*followUp.told);
    }
}

void FakeSlimServer::playPlaylist(std::vector<StrmCommand> tracks) {
    std::optional<StrmCommand> first;
    {
        std::lock_guard lock(mutex_);
        playlist_ = std::move(tracks);
        trackStarts_.assign(playlist_.size(), 0);
        streamingTrack_ = -1;
        playlistTaken_ = false;
        playlistState_ = PlaylistState{-1, !playlist_.empty(), 0};
        // Chosen under the lock, sent after it. An empty playlist is never under way and sends
        // nothing.
        if (!playlist_.empty()) first = startTrack(0);
    }
    if (first) sendStrm(*first);
}

std::vector<int> FakeSlimServer::trackStarts() const {
    std::lock_guard lock(mutex_);
    return trackStarts_;
}

bool FakeSlimServer::playlistUnderWay() const {
    std::lock_guard lock(mutex_);
    return playlistState_.underWay;
}

void FakeSlimServer::setPlaylistListener(std::function<void(const PlaylistState&)> listener) {
    std::lock_guard lock(mutex_);
    playlistListener_ = std::move(listener);
}

// Under the lock: the track the frame starts, and what a STAT tells of the
// playlist.
void FakeSlimServer::followPlaylist(const SlimClientFrame& frame, const std::optional<SlimHelo>& helo,
                                    std::optional<StrmCommand>& start, std::optional<PlaylistState>& told) {
    if (!playlistState_.underWay) return;
    if (helo) {
        // The restart takes the track started last, which may be ahead of the one the player was
        // last known to play.
        if (!helo->reconnect) start = startTrack(streamingTrack_);
        return;
    }
    std::optional<SlimStat> stat = SlimStat::parse(frame);
    if (!stat) return;
    playlistState_.elapsed = stat->elapsedMilliseconds / 1000.0;
    // An STMd moves streamingTrack_ on while the player still plays out the old track; the
    // reported track follows only with the next STMs. For two tracks, STMs reports 0, STMd starts
    // track 1 but still reports 0, and the second STMs reports 1.
    if (stat->event == "STMs") playlistState_.track = streamingTrack_;
    if (stat->event == "STMd" && !playlistTaken_) {
        if (streamingTrack_ + 1 < int(playlist_.size())) {
            start = startTrack(streamingTrack_ + 1);
        } else {
            playlistTaken_ = true;
        }
    } else if (stat->event == "STMu" && playlistTaken_) {
        // Reached only once the last track has been taken; an STMu between tracks changes nothing
        // but the elapsed time.
        playlistState_.underWay = false;
    }
    told = playlistState_;
}

// Under the lock: the command that starts the track.
StrmCommand FakeSlimServer::startTrack(int track) {
    // The index must lie within the playlist; the callers see to that. The command is returned as
    // a copy, to be sent once the lock is released.
    streamingTrack_ = track;
    ++trackStarts_[size_t(track)];
    return playlist_[size_t(track)];
}

void FakeSlimServer::dropClient() {
    std::lock_guard lock(mutex_);
    if (clientFd_ < 0) return;
    // Closed under the lock, so that no sender can use the number after the system has given it to
    // another descriptor.
    close(clientFd_);
    clientFd_ = -1;
    flood_.clear();
}

}  // namespace hv
