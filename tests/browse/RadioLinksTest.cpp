// The radio screen's link operations: play links by the parse rules, link
// menus and their commands, share data and link-share data.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/appstate/AppState.h"
#include "MenuScreenTestSupport.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/PopoverController.h"
#include "tests/support/FakeWebServices.h"

namespace hv {
namespace {

// Checks how BVRadios turns a link into a play link, a menu, a public share address or a sharing
// sentence. The pure conversions run from two tables, where a row without a url expects no result.
// Menus and server-dependent conversions use a fixture with the fake server current, and its
// subclass adds a fake web on loopback for links that have to be probed. Results are chained as in
// use: a parsed play link feeds the menu entries, and its url feeds the share data. Some tests
// change process-wide state, such as party mode, the mail override and LC_ALL, so each change
// needs undoing for the tests that follow.
struct ParseCase {
    const char* name;
    const char* link;
    const char* url;  // nullptr: not playable
    // Compared only when url is set, so rows that expect no play link leave it nullptr.
    const char* icon;
    // True means the play link must carry both blockAdd and blockPlayNext as "1"; false means both
    // must equal the empty Value.
    bool playlist;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }

class ParseRuleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRuleTest, GivesThePlayLinkOrNone) {
    const ParseCase& rule = GetParam();
    Value playLink = BVRadios::parsePlaybackURLString(rule.link);
    // Returning here matters for more than clarity: the comparisons below would otherwise build a
    // Value from a null pointer.
    if (!rule.url) {
        EXPECT_TRUE(playLink.isNil()) << playLink.description();
        return;
    }
    EXPECT_EQ(playLink["url"], Value(rule.url));
    EXPECT_EQ(playLink["icon"], Value(rule.icon));
    // The flags are compared as the text "1", not as a boolean, because that is the form
    // urlCommandForDict receives when the play link is passed on to it.
    EXPECT_EQ(playLink["blockAdd"], rule.playlist ? Value("1") : Value());
    EXPECT_EQ(playLink["blockPlayNext"], rule.playlist ? Value("1") : Value());
}

INSTANTIATE_TEST_SUITE_P(
    Links, ParseRuleTest,
    ::testing::Values(
        ParseCase{"OwnSchemeBeforeSpotifyTrack", "hovra:spotify:track:4uLU6h", "spotify:track:4uLU6h",
                  "play_button_spotify.png", false},
        ParseCase{"OldOwnSchemeInCapitals", "ZUDU://spotify:album:9x", "spotify:album:9x", "play_button_spotify.png",
                  false},
        ParseCase{"SpotifyDoubleSlash", "spotify://user:me:playlist:7p", "spotify:user:me:playlist:7p",
                  "play_button_spotify.png", true},
        ParseCase{"SpotifyTooShort", "spotify:", nullptr, nullptr, false},
        ParseCase{"OwnSchemeAlone", "hovra://", nullptr, nullptr, false},
        ParseCase{"NapsterScheme", "napster://tra.123", "napster://tra.123", "play_button_napster.png", false},
        ParseCase{"RhapsodyScheme", "rhapd://tra.9.mp3", "rhapd://tra.9.mp3", "play_button_rhapsody.png", false},
        ParseCase{"LastfmScheme", "lfm://artist/x", "lfm://artist/x", "play_button_lastfm.png", false},
        ParseCase{"RtspScheme", "rtsp://radio.example/live", "rtsp://radio.example/live", "play_button_unknown.png",
                  false},
        ParseCase{"SpotifyWebTrack", "http://open.spotify.com/track/6rqhFgbbKwnb9MLmUQDhG6",
                  "spotify://track:6rqhFgbbKwnb9MLmUQDhG6", "play_button_spotify.png", false},
        ParseCase{"SpotifyWebAlbumCutAtAmpersand", "http://open.spotify.com/album/2up3&x=1", "spotify:album:2up3",
                  "play_button_spotify.png", false},
        ParseCase{"SpotifyWebPlaylist", "http://open.spotify.com/user/me/playlist/5a",
                  "spotify:user:me:playlist:5a", "play_button_spotify.png", true},
        ParseCase{"SpotifyWebOneSegment", "http://open.spotify.com/abc", nullptr, nullptr, false},
        ParseCase{"SpotifyWebHostAlone", "open.spotify.com/", "http://open.spotify.com/", "play_button_spotify.png",
                  false},
        ParseCase{"YouTubeWatch", "http://www.youtube.com/watch?v=dQw4w9WgXcQ&feature=share", "youtube://dQw4w9WgXcQ",
                  "play_button_youtube.png", false},
        ParseCase{"YouTubeBehindDesktopUri", "http://m.youtube.com/?desktop_uri=%2Fwatch%3Fv%3DdQw4w9WgXcQ",
                  "youtube://dQw4w9WgXcQ", "play_button_youtube.png", false},
        ParseCase{"YouTubeWithoutWatch", "http://www.youtube.com/user/someone", nullptr, nullptr, false},
        ParseCase{"LastfmListen", "http://www.last.fm/listen/artist%2Bx/similarartists", "lfm://artist%2Bx/similarartists",
                  "play_button_lastfm.png", false},
        ParseCase{"LastfmWithoutListen", "http://www.last.fm/music/x", nullptr, nullptr, false},
        ParseCase{"PandoraShare", "http://www.pandora.com/?sc=sh123456", "pandora://123456.mp3",
                  "play_button_pandora.png", false},
        ParseCase{"PandoraTwoStations", "http://www.pandora.com/?sc=sh1&sc=sh2", nullptr, nullptr, false},
        ParseCase{"PandoraNoNumber", "http://www.pandora.com/?sc=shx", nullptr, nullptr, false},
        ParseCase{"SlackerStation", "http://www.slacker.com/?sid=stations/42", "slacker://stations/42.mp3",
                  "play_button_slacker.png", false},
        ParseCase{"SlackerWithoutSid", "http://www.slacker.com/artist/x", nullptr, nullptr, false},
        ParseCase{"NapsterTracksPath", "http://home.napster.com/artist/x/tracks/55,66", "napster://55.wma",
                  "play_button_napster.png", false},
        ParseCase{"NapsterTrackAnchor", "http://free.napster.com/view#track77", "napster://77.wma",
                  "play_button_napster.png", false},
        ParseCase{"NapsterIdQuery", "http://free.napster.com/view?id=88&x=1", "napster://88.wma",
                  "play_button_napster.png", false},
        ParseCase{"NapsterWithoutId", "http://free.napster.com/view/x", nullptr, nullptr, false},
        ParseCase{"RhapsodyTrack", "http://www.rhapsody.com/goto?rcid=tra.777", "rhapd://777.mp3",
                  "play_button_rhapsody.png", false},
        ParseCase{"RhapsodyStation", "http://www.rhapsody.com/goto?rcid=sta.12", "rhapd://12.mp3",
                  "play_button_rhapsody.png", false},
        ParseCase{"RhapsodyWithoutId", "http://www.rhapsody.com/artist", nullptr, nullptr, false},
        ParseCase{"WimpTrack", "http://wimpmusic.no/track/31", "wimp://31.mp3", "play_button_wimp.png", false},
        ParseCase{"WimpAlbum", "http://wimpmusic.no/album/31", nullptr, nullptr, false},
        ParseCase{"PlainPage", "http://radio.example/stream.mp3", "http://radio.example/stream.mp3",
                  "play_button_unknown.png", false},
        ParseCase{"TextWithoutColon", "radio.example/live", "http://radio.example/live", "play_button_unknown.png",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RadioLinkAddressTest, MakesTextsWebAddressesByMode) {
    EXPECT_EQ(BVRadios::addHTTP("", true), std::nullopt);
    EXPECT_EQ(BVRadios::addHTTP("a.example", true), "http://a.example");
    EXPECT_EQ(BVRadios::addHTTP("spotify:x", true), "spotify:x");
    EXPECT_EQ(BVRadios::addHTTP("HTTP://a.example", false), "HTTP://a.example");
    EXPECT_EQ(BVRadios::addHTTP("https://a.example", false), "http://https://a.example");
}

// The pairs of competing keys fix the order: url comes before favorites_url, the dictionary named
// by itemsParams before params, and params before presetParams. Changing that order would make a
// row play a different link from the one expected.
TEST(RadioLinkFindTest, TakesTheFirstLinkInItsOrder) {
    Value params = Value::dictionary({{"favorites_url", "params"}});
    Value own = Value::dictionary({{"favorites_url", "own-params"}});
    Value preset = Value::dictionary({{"favorites_url", "preset"}});
    EXPECT_EQ(BVRadios::findUrl(item({{"url", "u"}, {"favorites_url", "f"}})), "u");
    // An explicit null counts as no link, so the search goes on to the next key instead of
    // stopping.
    EXPECT_EQ(BVRadios::findUrl(item({{"url", Value::null()}, {"favorites_url", "f"}})), "f");
    EXPECT_EQ(BVRadios::findUrl(item({{"params", params}, {"presetParams", preset}})), "params");
    // itemsParams holds the name of another key in the same item. Here "own" leads to the
    // dictionary stored under "own", which wins over params; in the next check the named key does
    // not exist, so params is used.
    EXPECT_EQ(BVRadios::findUrl(item({{"itemsParams", "own"}, {"own", own}, {"params", params}})), "own-params");
    EXPECT_EQ(BVRadios::findUrl(item({{"itemsParams", "missing"}, {"params", params}})), "params");
    EXPECT_EQ(BVRadios::findUrl(item({{"presetParams", preset}})), "preset");
    // A number is turned into its text rather than skipped.
    EXPECT_EQ(BVRadios::findUrl(item({{"url", 42}})), "42");
    EXPECT_EQ(BVRadios::findUrl(item({{"title", "t"}})), std::nullopt);
    EXPECT_EQ(BVRadios::findUrl(Value("not a dictionary")), std::nullopt);
}

// Link menus and share data with the fake server current ("Kitchen").
class RadioLinkMenuTest : public MenuScreenTest {
protected:
    // The mail override is static and would outlive the test, so it is cleared here, even for
    // tests that stopped early on a failed assertion.
    void TearDown() override {
        MailComposeViewController::setCanSendMailForTesting(std::nullopt);
        MenuScreenTest::TearDown();
    }
    // Keeps the order of the entries, so comparing the result checks the menu's order as well as
    // its content.
    static std::vector<std::string> texts(const Value& entries) {
        std::vector<std::string> shown;
        for (const Value& entry : entries.items()) shown.push_back(entry["text"].string());
        return shown;
    }
    // Looks under "do" first and falls back to "go", so one helper serves both kinds of entry.
    static Value command(const Value& entry) {
        Value actions = entry["actions"];
        return actions["do"] ? actions["do"]["cmd"] : actions["go"]["cmd"];
    }
};

TEST_F(RadioLinkMenuTest, EntriesSendTheServerCommandsForTheLink) {
    const std::string url = "http://radio.example/a.mp3";
    Value entries = BVRadios::urlCommandForDict(Value::dictionary({{"url", url}}));
    ASSERT_EQ(texts(entries), (std::vector<std::string>{"Play", "Play next", "Add to end", "Save to Favorites"}));
    // The whole word list is compared, so the fade-in parameter must come last and the url must
    // reach the server unchanged.
    EXPECT_EQ(command(entries.objectAtIndex(0)), words({"playlist", "load", url, "fadeInSecs:1"}));
    EXPECT_EQ(entries.objectAtIndex(0)["actions"]["do"]["nextWindow"], Value("nowPlaying"));
    EXPECT_EQ(command(entries.objectAtIndex(1)), words({"playlist", "insert", url}));
    EXPECT_EQ(entries.objectAtIndex(1)["actions"]["do"]["nextWindow"], Value("playNextParent"));
    EXPECT_EQ(command(entries.objectAtIndex(2)), words({"playlist", "add", url}));
    EXPECT_EQ(entries.objectAtIndex(2)["actions"]["do"]["nextWindow"], Value("parent"));
    // Saving sends nothing straight away: its entry opens a further menu whose first row asks for
    // the title and carries the favorites command. That row sits one window deeper than "Add to
    // end", which fits its nextWindow of "grandparent" where the other has "parent".
    Value title = entries.objectAtIndex(3)["item_loop"].objectAtIndex(0);
    EXPECT_EQ(entries.objectAtIndex(3)["window"]["isContextMenu"], Value("1"));
    EXPECT_EQ(title["input"]["initialText"], Value("Untitled"));
    EXPECT_EQ(title["nextWindow"], Value("grandparent"));
    EXPECT_EQ(title["actions"]["do"]["cmd"], words({"favorites", "add"}));
    // The title parameter is the marker "__TAGGEDINPUT__", not the initial text "Untitled", while
    // the url is already filled in.
    EXPECT_EQ(title["actions"]["do"]["params"],
              Value::dictionary({{"title", "__TAGGEDINPUT__"}, {"url", url}}));
}

TEST_F(RadioLinkMenuTest, RestrictionsLeaveEntriesOut) {
    struct Case {
        Value playLink;
        bool partyMode;
        std::vector<std::string> shown;
    };
    // Restrictions come from two places. The first case gets them from the parser, which marks a
    // playlist with blockAdd and blockPlayNext, leaving Play and Save. Party mode drops just Play,
    // though the link itself has no flags. The last case shows that addClearClipboard adds an
    // entry at the end instead of removing one.
    const Case cases[] = {
        {BVRadios::parsePlaybackURLString("spotify:user:me:playlist:1"), false, {"Play", "Save to Favorites"}},
        {Value::dictionary({{"url", "u"}}), true, {"Play next", "Add to end", "Save to Favorites"}},
        {Value::dictionary({{"url", "u"}, {"blockPlay", "1"}, {"blockFav", "1"}}), false, {"Play next", "Add to end"}},
        {Value::dictionary({{"url", "u"}, {"addClearClipboard", Value::boolean(true)}}),
         false,
         {"Play", "Play next", "Add to end", "Save to Favorites", "Clear Clipboard"}},
    };
    for (const Case& restricted : cases) {
        // The flag lives in the shared AppState, so every case sets or removes it rather than
        // relying on the one before. The last case has party mode off, which leaves the flag
        // removed when the loop ends; keep it that way when adding cases.
        if (restricted.partyMode) {
            AppState::add(Value(1), Value("partyModeEnabled"));
        } else {
            AppState::remove(Value("partyModeEnabled"));
        }
        EXPECT_EQ(texts(BVRadios::urlCommandForDict(restricted.playLink)), restricted.shown)
            << restricted.playLink.description();
    }
}

TEST_F(RadioLinkMenuTest, ClipboardMenuEndsWithClearClipboard) {
    // The link carries the app's own scheme in front of a web address. The table title below must
    // show the address without "hovra:", so the menu works on the parsed link and not on the raw
    // text.
    auto menu = BVRadios::urlContextMenu("hovra:http://radio.example/a.mp3", "Clipboard");
    ASSERT_TRUE(menu);
    showInTab(menu);
    ASSERT_TRUE(loaded(*menu));
    EXPECT_EQ(menu->title(), "Clipboard");
    EXPECT_EQ(menu->tableTitle()->text(), "Tune In URL\nhttp://radio.example/a.mp3");
    // Taken by count rather than by a fixed row, so the check holds however many play entries come
    // before it.
    Value last = menu->menuList()->entryForRow(menu->count() - 1);
    EXPECT_EQ(last["text"], Value("Clear Clipboard"));
    EXPECT_EQ(command(last), words({"hvclearclipboard"}));
}

TEST_F(RadioLinkMenuTest, MenuWithoutTitleIsTitledTuneInAndNoneForUnplayableLinks) {
    auto menu = BVRadios::urlContextMenu("http://radio.example/a.mp3");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Tune In URL");
    // A link the parser rejects gives a null menu rather than an empty one, so callers have to
    // test the pointer. This address names YouTube but has no watch part, like the
    // YouTubeWithoutWatch row above.
    EXPECT_FALSE(BVRadios::urlContextMenu("http://www.youtube.com/user/x"));
    EXPECT_FALSE(BVRadios::urlContextMenu(""));
}

TEST_F(RadioLinkMenuTest, PlayFromTheLinkMenuReachesTheServer) {
    auto menu = BVRadios::urlContextMenu("http://radio.example/a.mp3");
    ASSERT_TRUE(menu);
    showInTab(menu);
    ASSERT_TRUE(loaded(*menu));
    const std::string url = "http://radio.example/a.mp3";
    // The complete list of sent commands is compared, so a tap that sent an extra command would
    // fail too. Rows follow the unrestricted order: row 0 is Play and row 2 is Add to end.
    EXPECT_EQ(sentBy([&] { select(*menu, 0); }), std::vector<Value>{words({"playlist", "load", url, "fadeInSecs:1"})});
    EXPECT_EQ(sentBy([&] { select(*menu, 2); }), std::vector<Value>{words({"playlist", "add", url})});
}

struct ShareCase {
    const char* name;
    const char* link;
    const char* url;  // nullptr: not shareable
    // With a url set, nullptr here would mean that the share data must have no icon.
    const char* icon;
};

// Must stay beside ShareCase in its namespace, for the same lookup reason as the ParseCase
// printer.
void PrintTo(const ShareCase& row, std::ostream* out) { *out << row.name; }

class LinkShareTest : public ::testing::TestWithParam<ShareCase> {};

// Runs the opposite way to the parser: an internal play address goes in and one that can be handed
// to other people comes out, or nil when there is none.
TEST_P(LinkShareTest, GivesThePublicAddressOrNone) {
    const ShareCase& share = GetParam();
    Value data = BVRadios::createLinkShareData(share.link);
    if (!share.url) {
        EXPECT_TRUE(data.isNil()) << data.description();
        return;
    }
    EXPECT_EQ(data["url"], Value(share.url));
    EXPECT_EQ(data["icon"], share.icon ? Value(share.icon) : Value());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkShareTest,
    ::testing::Values(
        ShareCase{"PlainPage", "radio.example/a", "http://radio.example/a", "enterURL.png"},
        ShareCase{"File", "file:///music/a.mp3", nullptr, nullptr},
        ShareCase{"SecureWebIsNotShared", "https://radio.example/a", nullptr, nullptr},
        ShareCase{"SpotifyInsideWebLink", "http://x.example/spotify:track:9", "http://open.spotify.com/track/9",
                  "SpotifyLogi50.png"},
        ShareCase{"SpotifyTrack", "spotify://track:9", "http://open.spotify.com/track/9", "SpotifyLogi50.png"},
        ShareCase{"SpotifyWithoutParts", "spotify:x", nullptr, nullptr},
        ShareCase{"SpotifyRadio", "spotifyradio:artist=A B=x", "A%20B", "SpotifyLogi50.png"},
        ShareCase{"SpotifyRadioWithoutValue", "spotifyradio:artist", nullptr, nullptr},
        ShareCase{"Napster", "napster://55.wma", "hovra://napster://55.wma", "napster.png"},
        ShareCase{"YouTube", "youtube://dQw4", "http://www.youtube.com/watch?v=dQw4", "YouTube50.png"},
        ShareCase{"Pandora", "pandora://123.mp3", "http://www.pandora.com/?sc=sh123", "pandora.png"},
        ShareCase{"PandoraTooShort", "pandora://", nullptr, nullptr},
        ShareCase{"Lastfm", "lfm://x/y", "http://www.last.fm/listen/x/y", "lastfm.png"},
        ShareCase{"Slacker", "slacker://s/42.mp3", "http://www.slacker.com/?sid=s/42", "slacker.png"},
        ShareCase{"Rhapsody", "rhapd://777.mp3", "http://www.rhapsody.com/player?rcid=777", "rhapsody.png"},
        ShareCase{"RhapsodyIdKeepsShortMp3", "rhapd://.mp3", "http://www.rhapsody.com/player?rcid=.mp3", "rhapsody.png"},
        ShareCase{"UnknownScheme", "rtsp://radio.example/live", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkShareRoundTripTest, PandoraShareLinkLeadsBackToItsStation) {
    Value playLink = BVRadios::parsePlaybackURLString("http://www.pandora.com/?sc=sh987");
    EXPECT_EQ(BVRadios::createLinkShareData(playLink["url"].string())["url"], Value("http://www.pandora.com/?sc=sh987"));
}

// The top-level domain follows the locale's country.
TEST(LinkShareRoundTripTest, WimpAddressEndsInDenmarkOnlyForDanishCountry) {
    // The text is copied at once because setenv may invalidate the pointer getenv returned.
    // Afterwards the pointer is used only to tell whether the variable was set.
    const char* saved = std::getenv("LC_ALL");
    std::string kept = saved ? saved : "";
    // The pairs separate language from country: "en_DK" gives the Danish address although the
    // language is English, and "da_NO" gives the Norwegian one although the language is Danish.
    // "C" names no country and falls back to ".no".
    for (const auto& [locale, address] :
         {std::pair{"da_DK.UTF-8", "http://wimpmusic.dk/track/31"}, std::pair{"en_DK.UTF-8", "http://wimpmusic.dk/track/31"},
          std::pair{"da_NO.UTF-8", "http://wimpmusic.no/track/31"}, std::pair{"C", "http://wimpmusic.no/track/31"}}) {
        setenv("LC_ALL", locale, 1);
        Value data = BVRadios::createLinkShareData("wimp://31.mp3");
        // These are EXPECT checks, not ASSERT, so a failure still reaches the code below that
        // restores the environment.
        EXPECT_EQ(data["url"], Value(address)) << locale;
        EXPECT_FALSE(data["icon"]) << locale;
    }
    // An unset variable is removed again rather than set to an empty text, so the environment ends
    // as it began.
    if (saved) {
        setenv("LC_ALL", kept.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST_F(RadioLinkMenuTest, LinksIntoTheCurrentServerAreNotSharedByWholeHost) {
    std::string host = HVServer::currentServer()->host();
    EXPECT_FALSE(BVRadios::createLinkShareData("http://" + host + ":9000/music/1/download"));
    EXPECT_EQ(BVRadios::createLinkShareData("http://" + host + "2/a.mp3")["url"], Value("http://" + host + "2/a.mp3"));
    // With no current server there is nothing to compare with, so the same host becomes shareable.
    HVServer::setCurrentServer(nullptr);
    EXPECT_TRUE(BVRadios::createLinkShareData("http://" + host + "/a.mp3"));
}

TEST_F(RadioLinkMenuTest, ListeningTextTellsWhatPlays) {
    struct Case {
        Value data;
        bool includeLink;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {item({{"title", "Title"}, {"artist", "Artist"}, {"album", "Album"}}), false,
         "\u266A I'm listening to Artist, Title from Album"},
        {item({{"title", "Title"}, {"artist", "Artist"}, {"album", "Album"}, {"url", "pandora://1.mp3"}}), true,
         "\u266A I'm listening to Artist, Title from Album\nhttp://www.pandora.com/?sc=sh1"},
        {item({{"text", "Own text"}, {"artist", "Artist"}}), false, "\u266A I'm listening to Own text"},
        {item({{"title", "Title"}, {"remote_title", "Radio One"}, {"album", "Album"}}), false,
         "\u266A I'm listening to Title\n Radio One"},
        {item({{"url", "radio.example/a"}}), true, "\u266A I'm listening to http://radio.example/a"},
        {item({{"url", "file:///a.mp3"}}), true, std::nullopt},
        {item({}), false, std::nullopt},
    };
    for (const Case& shared : cases)
        EXPECT_EQ(BVRadios::createSharingString(shared.data, shared.includeLink), shared.text) << shared.data.description();
}

TEST_F(RadioLinkMenuTest, ShareEntryHasWeightZeroAndOnlyEnabledServices) {
    Value data = item({{"title", "Title"}});
    // Mail is switched off explicitly so that the result does not depend on the machine running
    // the test. With no service enabled the share entry is still built, just with an empty
    // item_loop.
    MailComposeViewController::setCanSendMailForTesting(false);
    Value none = BVRadios::shareCommandDict(data);
    EXPECT_EQ(none["text"], Value("Share this..."));
    EXPECT_EQ(none["weight"], Value(0));
    EXPECT_EQ(none["menuIconID"], Value("share"));
    EXPECT_EQ(none["item_loop"].count(), 0u);

    MailComposeViewController::setCanSendMailForTesting(true);
    // The two checks answer differently on purpose: a registered check is not enough, it must also
    // return true, so Facebook stays out of the list.
    Registration twitter = BVRadios::setTwitterEnabledCheck([] { return true; });
    Registration facebook = BVRadios::setFacebookEnabledCheck([] { return false; });
    // The entry is built anew because the one made earlier reflects the services enabled at that
    // moment.
    Value entries = BVRadios::shareCommandDict(data)["item_loop"];
    ASSERT_EQ(texts(entries), (std::vector<std::string>{"Share on Twitter", "Share by Mail"}));
    EXPECT_EQ(entries.objectAtIndex(1)["class"], Value("HVShareMailComposer"));
    EXPECT_EQ(entries.objectAtIndex(1)["menuIconID"], Value("mail"));
    EXPECT_EQ(entries.objectAtIndex(1)["HovraItemType"], Value(256));
    // The whole item travels with the entry, so the screen it opens has the data to share.
    EXPECT_EQ(entries.objectAtIndex(1)["modalData"], data);
    EXPECT_EQ(entries.objectAtIndex(0)["class"], Value("TweetViewController"));
}

// Sets just the status and content type, the two values these link checks vary; other fields keep
// their defaults.
FakeProbeAnswer probeAnswer(int status, const std::string& contentType) {
    FakeProbeAnswer answer;
    answer.status = status;
    answer.contentType = contentType;
    return answer;
}

// Links checked against the fake web on loopback.
class RadioLinkCheckTest : public RadioLinkMenuTest {
protected:
    void SetUp() override {
        RadioLinkMenuTest::SetUp();
        // The base fixture is set up first. A failed ASSERT in SetUp makes GoogleTest skip the
        // test body, so no test runs its probes against a web that did not start, while TearDown
        // still runs.
        ASSERT_TRUE(web.start());
    }
    // Undoes SetUp in reverse: the web stops before the base fixture is taken down.
    void TearDown() override {
        web.stop();
        RadioLinkMenuTest::TearDown();
    }
    // GoogleTest builds a new fixture for each test, so redirects, answers and request counts do
    // not carry over from one test's web to the next.
    FakeWebServices web;
};

// A share page leads to its stream once a run: the second parse asks nobody.
TEST_F(RadioLinkCheckTest, SoundCloudLinkFollowsItsShareAddressOnce) {
    // The service name stands in the path because the fake web's host is the loopback address. The
    // link is still treated as SoundCloud, so the match cannot depend on the host alone.
    web.redirect("/soundcloud.com/artist/song", "/stream/song.mp3");
    const std::string link = web.url("/soundcloud.com/artist/song");
    for (int parse = 0; parse < 2; ++parse) {
        Value playLink = BVRadios::parsePlaybackURLString(link);
        EXPECT_EQ(playLink["url"], Value(web.url("/stream/song.mp3"))) << parse;
        EXPECT_EQ(playLink["icon"], Value("play_button_soundcloud.png"));
    }
    // Counts the requests for the share page over both parses; a second one would mean the
    // remembered answer was not used.
    EXPECT_EQ(web.requestsFor("/soundcloud.com/artist/song").size(), 1u);
}

// A failed probe does not make the link unplayable: after a 404 the parser still returns a play
// link, with the original address in place of a stream address.
TEST_F(RadioLinkCheckTest, SoundCloudLinkThatFailsItsCheckStaysAsItWas) {
    web.answer("/soundcloud.com/gone", probeAnswer(404, "text/html"));
    const std::string link = web.url("/soundcloud.com/gone");
    EXPECT_EQ(BVRadios::parsePlaybackURLString(link)["url"], Value(link));
}

// A row's play button comes from its link's service: a share page is not
// asked again, nor waited for, to draw it.
TEST_F(RadioLinkCheckTest, ARowsSoundCloudLinkGetsItsButtonWithoutASecondProbe) {
    web.answer("/soundcloud.com/artist/song", probeAnswer(200, "audio/mpeg"));
    auto screen = shownMenu(words({item({{"text", "Hear " + web.url("/soundcloud.com/artist/song")}})}));
    ASSERT_TRUE(screen);
    Value row = screen->itemAt({0, 0});
    // The check finishes later, so the test keeps the event loop running until the key appears.
    // This works because row shares its dictionary with the screen's item; a separate copy would
    // never change.
    ASSERT_TRUE(runUntil([&] { return bool(row["executeURL"]); }));
    EXPECT_EQ(row["playIcon"], Value("play_button_soundcloud.png"));
    // One request has to serve both purposes, testing whether the link is music and choosing its
    // button.
    EXPECT_EQ(web.requestsFor("/soundcloud.com/artist/song").size(), 1u);
}

// A row's text holding a music link gets the link menu; a page's link stays a
// web link.
TEST_F(RadioLinkCheckTest, RowLinksCheckedAsMusicOpenTheirLinkMenu) {
    web.answer("/live", probeAnswer(200, "audio/mpeg"));
    web.page("/about", "<html><body>About</body></html>");
    auto screen = shownMenu(words({item({{"text", "Live: " + web.url("/live") + " now"}}),
                                   item({{"text", "See " + web.url("/about")}})}));
    ASSERT_TRUE(screen);
    window->layoutIfNeeded();
    Value music = screen->itemAt({0, 0});
    Value page = screen->itemAt({0, 1});
    // Both rows must be waited for, since their checks may finish in either order. A null
    // executeURL counts as present here: a missing key means the row is not checked yet, while
    // null means it was checked and is not music.
    ASSERT_TRUE(runUntil([&] { return music["executeURL"] && page["executeURL"]; }));
    EXPECT_EQ(music["executeURL"], Value(web.url("/live")));
    EXPECT_EQ(music["playIcon"], Value("play_button_unknown.png"));
    EXPECT_TRUE(page["executeURL"].isNull());
    EXPECT_TRUE(BVMenu::hasValidURL(music));
    EXPECT_FALSE(BVMenu::hasValidURL(page));

    select(*screen, 0);
    auto* menu = dynamic_cast<BVContextMenu*>(popoverScreen(*screen));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(loaded(*menu));
    // The title is the bare address, without the "Tune In URL" line that heads the clipboard menu.
    EXPECT_EQ(menu->tableTitle()->text(), web.url("/live"));
    EXPECT_EQ(menu->menuList()->entryForRow(0)["text"], Value("Play"));
}

// The link may stand inside other text, as "at " before the address shows. The content type
// decides: an address answering with audio/mpeg counts as music, an HTML page does not, and a text
// without a link gives false.
TEST_F(RadioLinkCheckTest, ItemMusicTestChecksTheItemsFirstLink) {
    web.answer("/stream", probeAnswer(200, "audio/mpeg"));
    web.page("/page", "<html></html>");
    EXPECT_TRUE(BVRadios::hasValidURL(item({{"favorites_url", "at " + web.url("/stream")}})));
    EXPECT_FALSE(BVRadios::hasValidURL(item({{"url", web.url("/page")}})));
    EXPECT_FALSE(BVRadios::hasValidURL(item({{"url", "no link"}})));
}

}  // namespace
}  // namespace hv
