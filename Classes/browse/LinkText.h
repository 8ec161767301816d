#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hv {

// The pieces of a link's text the radio screen's link operations take apart
// and put together, split and joined as the server's clients have always
// done (an empty text is one empty part), and the hosts of the music
// services whose web addresses become play links and back. Byte-wise: the
// texts compared are ASCII.
class LinkText {
public:
    static constexpr const char* kSpotifyWebHost = "open.spotify.com";
    static constexpr const char* kYouTubeDomain = "youtube.com";
    static constexpr const char* kYouTubeWebHost = "www.youtube.com";
    static constexpr const char* kLastfmDomain = "last.fm";
    static constexpr const char* kLastfmWebHost = "www.last.fm";
    static constexpr const char* kPandoraDomain = "pandora.com";
    static constexpr const char* kPandoraWebHost = "www.pandora.com";
    static constexpr const char* kSoundCloudDomain = "soundcloud.com";
    static constexpr const char* kSlackerDomain = "slacker.com";
    static constexpr const char* kSlackerWebHost = "www.slacker.com";
    static constexpr const char* kNapsterDomain = "napster.com";
    static constexpr const char* kRhapsodyDomain = "rhapsody.com";
    static constexpr const char* kRhapsodyWebHost = "www.rhapsody.com";
    // WiMP's hosts end in the country's top-level domain.
    static constexpr const char* kWimpHostPrefix = "wimpmusic.";

    static bool startsWith(std::string_view text, std::string_view head);
    static bool contains(std::string_view text, std::string_view part);
    static std::string joined(const std::vector<std::string>& parts, std::string_view joiner);
    // The text without a trailing ".mp3" (only when something precedes it).
    static std::string withoutMp3(const std::string& id);
};

}  // namespace hv
