/*
 * Picks the audio output from an environment setting and opens it. The setting is split into a
 * name and an argument, the name is looked up in a table of makers, and the sink made is opened
 * for the format. An unknown name or a failed open leads to the null sink, so the caller has a
 * sink to play to in either case and learns of the exchange through the optional flag.
 */
#include "Platform/Audio/AudioSinkTable.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/Audio/AlsaSink.h"
#include "Platform/Audio/InstantSink.h"
#include "Platform/Audio/NullSink.h"
#include "Platform/Audio/RecordingSink.h"
#include "Platform/Audio/WavFileSink.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

using Maker = std::function<std::unique_ptr<AudioSink>(const std::string& argument)>;

struct SinkKind {
    std::string_view name;
    Maker make;
};

const SinkKind kSinks[] = {
    {"alsa", [](const std::string& device) { return std::make_unique<AlsaSink>(device.empty() ? "default" : device); }},
    {"null", [](const std::string&) { return std::make_unique<NullSink>(); }},
    {"wav", [](const std::string& path) { return std::make_unique<WavFileSink>(path); }},
    {"instant", [](const std::string&) { return std::make_unique<InstantSink>(); }},
    {"record", [](const std::string&) { return std::make_unique<RecordingSink>(); }},
};

std::unique_ptr<AudioSink> chosenSink(std::string_view setting) {
    size_t colon = setting.find(':');
    // Only the first colon divides: "alsa:hw:0" gives the name "alsa" and the argument "hw:0".
    // Without a colon, npos makes the whole setting the name.
    std::string_view name = setting.substr(0, colon);
    std::string argument(colon == std::string_view::npos ? "" : setting.substr(colon + 1));
    for (const SinkKind& kind : kSinks) {
        if (kind.name == name) return kind.make(argument);
    }
    return nullptr;
}

std::unique_ptr<AudioSink> nullSink(const SinkFormat& format, bool* standIn) {
    if (standIn) *standIn = true;
    return AudioSinkTable::standIn(format);
}

}  // namespace

std::unique_ptr<AudioSink> AudioSinkTable::standIn(const SinkFormat& format) {
    auto sink = std::make_unique<NullSink>();
    sink->open(format);
    return sink;
}

std::unique_ptr<AudioSink> AudioSinkTable::openSink(const SinkFormat& format, bool* standIn) {
    if (standIn) *standIn = false;
    const char* setting = std::getenv("HOVRA_AUDIO_OUT");
    // A variable that is set but empty counts as unset.
    bool chosen = setting && *setting;
    std::unique_ptr<AudioSink> sink = chosenSink(chosen ? setting : "alsa");
    // Only a chosen setting can end here, because "alsa" is in the table; setting is therefore not
    // null in the log line.
    if (!sink) {
        HVLog("Unknown audio output %s; playing to the null sink", setting);
        return nullSink(format, standIn);
    }
    if (sink->open(format)) return sink;
    if (chosen) {
        HVLog("Cannot open the audio output %s: %s; playing to the null sink", setting, sink->failure().c_str());
    } else {
        static std::atomic<bool> told{false};
        // The exchange lets just one caller log, even when several threads fail to open at the
        // same moment.
        if (!told.exchange(true))
            HVLog("No audio device could be opened (%s); playing to the null sink", sink->failure().c_str());
    }
    return nullSink(format, standIn);
}

}  // namespace hv
