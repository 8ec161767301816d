#pragma once

namespace hv {

// The first match of this pattern in a free text (an item's text, the
// pasteboard, a URL handed to the program) is its link, with the program's
// own scheme in front when it has one. Every name the program's scheme has
// gone by ("hovra", "zudu", "sbox") is taken, the longer form first. The
// tail is one character class: the same texts as a repetition of optional
// slashes and runs of those characters, without the nested repetition that
// makes a regex engine backtrack on long texts.
inline constexpr const char* kLinkPattern =
    R"((hovra://|hovra:|zudu://|zudu:|sbox://|sbox:)?(https?://|napster://|spotify:|spotify://|spotifyradio:|spotifyradio://|youtube://)[a-zA-Z0-9\-.]+[/a-zA-Z0-9\-._?,'+&%$=~*!():@\\]*)";

}  // namespace hv
