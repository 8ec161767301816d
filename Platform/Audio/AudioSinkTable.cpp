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

std::unique_ptr<AudioSink> opened(std::unique_ptr<AudioSink> sink, const SinkFormat& format) {
    if (sink && sink->open(format)) return sink;
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioSink> AudioSinkTable::openSink(const SinkFormat& format) {
    const char* setting = std::getenv("HOVRA_AUDIO_OUT");
    if (!setting || !*setting) {
        if (auto sink = opened(std::make_unique<AlsaSink>("default"), format)) return sink;
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) HVLog("No audio device could be opened; playing to the null sink");
        return opened(std::make_unique<NullSink>(), format);
    }
    std::string_view chosen = setting;
    size_t colon = chosen.find(':');
    std::string_view name = chosen.substr(0, colon);
    std::string argument(colon == std::string_view::npos ? "" : chosen.substr(colon + 1));
    for (const SinkKind& kind : kSinks) {
        if (kind.name == name) return opened(kind.make(argument), format);
    }
    HVLog("Unknown audio output %s", setting);
    return nullptr;
}

}  // namespace hv
