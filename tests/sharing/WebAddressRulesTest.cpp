/*
 * These tests run address rewriting and script building on plain strings, without loading a page.
 * Most walk a table of inputs and expected results. The first half covers the rules that complete,
 * redirect or classify an address. The second half covers the script that puts text into a page's
 * field and the reading of a page's answer about its icons.
 */
#include <gtest/gtest.h>

#include "Classes/sharing/PageScripts.h"
#include "Classes/sharing/WebAddressRules.h"
#include "Platform/Storage/Bundle.h"

namespace hv {
namespace {

// Takes the URL straight out of the result, so the texts passed in must be ones that URL::create
// accepts.
URL url(const std::string& text) { return URL::create(text).value(); }

TEST(WebAddressRulesTest, TypedTextGetsASchemeOnlyWhereItHasNone) {
    struct Case {
        const char* typed;
        const char* address;
    } cases[] = {
        {"example.org/page", "http://example.org/page"},
        {"//example.org/page", "http://example.org/page"},
        {"http://example.org", "http://example.org"},
        {"HTTPS://Example.org", "HTTPS://Example.org"},
        {"ftp://example.org", "http://ftp://example.org"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebAddressRules::withScheme(c.typed), c.address) << c.typed;
}

// The host alone changes; scheme, path and query stay. Row three is already mobile and row four
// has the name in its path, so both come back as they were.
TEST(WebAddressRulesTest, SoundCloudDesktopPagesBecomeTheMobileSitesPageOfTheSamePath) {
    struct Case {
        const char* link;
        const char* shown;
    } cases[] = {
        {"http://soundcloud.com/artist/track", "http://m.soundcloud.com/artist/track"},
        {"https://soundcloud.com/artist?x=1", "https://m.soundcloud.com/artist?x=1"},
        {"https://m.soundcloud.com/artist", "https://m.soundcloud.com/artist"},
        {"http://example.org/soundcloud.com", "http://example.org/soundcloud.com"},
        // The host named twice: the split gives three parts, nothing changes.
        {"http://soundcloud.com/go?to=http://soundcloud.com/x", "http://soundcloud.com/go?to=http://soundcloud.com/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebAddressRules::mobileSoundCloud(url(c.link)).absoluteString(), c.shown);
}

// Only the program's own resource files count, however the link spells them.
TEST(WebAddressRulesTest, OwnResourcesAreTheFilesInsideTheResourceDirectory) {
    const std::string resources = Bundle::resourceDirectory();
    // The path is resolved before it is compared. From help, "../.." climbs to the parent of the
    // resource directory, so CMakeLists.txt is outside. The "X" row shares the directory's text
    // but is a sibling, which a bare prefix comparison would accept. The directory itself does not
    // count, nor does the same path under http.
    struct Case {
        std::string link;
        bool own;
    } cases[] = {
        {"file://" + resources + "/help/index.html", true},
        {"file://localhost" + resources + "/help/setup.html", true},
        {"file://" + resources + "/help/../help/usability.html", true},
        {"file://" + resources + "/help/../../CMakeLists.txt", false},
        {"file://" + resources + "X/help/index.html", false},
        {"file://" + resources, false},
        {"file:///etc/hostname", false},
        {"http://127.0.0.1" + resources + "/help/index.html", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WebAddressRules::isOwnResource(url(c.link)), c.own) << c.link;
}

// A backslash or a line separator in a title cannot end the literal the
// page's script holds it in; line breaks become " - ".
TEST(PageScriptsTest, PastedTextIsOneStringLiteralWhateverItHolds) {
    EXPECT_EQ(PageScripts::appendToFocusedField("Tom's \"Song\"\nfrom A\\B\u2028C"),
              "sel = document.activeElement.value += \"Tom's \\\"Song\\\" - from A\\\\B\\u2028C\";");
    EXPECT_EQ(PageScripts::appendToFocusedField(""), "sel = document.activeElement.value += \"\";");
}

TEST(PageScriptsTest, TouchIconsAreKeptAbsoluteOrResolvedAtTheSitesRoot) {
    URL page = url("http://127.0.0.1:8080/music/page.html");
    // The answer holds one address per line. "icon.png" lands at the root and not under /music/,
    // the port is kept, and the two-letter line gives no entry.
    EXPECT_EQ(PageScripts::iconAddresses("http://cdn.example.org/i.png\n/icons/t.png\nab\nicon.png", page),
              Value::array({Value("http://cdn.example.org/i.png"), Value("http://127.0.0.1:8080/icons/t.png"),
                            Value("http://127.0.0.1:8080/icon.png")}));
}

TEST(PageScriptsTest, APageWithoutTouchIconsProposesTheFourStandardNamesInOrder) {
    URL page = url("http://127.0.0.1:8080/music/page.html");
    Value expected = Value::array({Value("http://127.0.0.1:8080/apple-touch-icon-114x114-precomposed.png"),
                                   Value("http://127.0.0.1:8080/apple-touch-icon-114x114.png"),
                                   Value("http://127.0.0.1:8080/apple-touch-icon-precomposed.png"),
                                   Value("http://127.0.0.1:8080/apple-touch-icon.png")});
    // None of these answers yields a usable line, so the standard names stand in for an empty
    // result as well as for an empty answer.
    for (const char* answer : {"", "x", "\n\n", "ab\ncd"}) EXPECT_EQ(PageScripts::iconAddresses(answer, page), expected);
}

}  // namespace
}  // namespace hv
