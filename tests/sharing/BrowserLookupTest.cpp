/*
 * Checks the look-up entries that a track's dictionary turns into. wikiCommand builds one entry
 * for each name the track has, in the order artist, album, title, and adds a lyrics search when
 * there is a title; wikiCommandDict wraps that array as the item_loop of a single "Lookup..."
 * entry. The fixture sets the server's language and both service addresses before each test, so
 * the expected addresses can be written out in full.
 */
#include <gtest/gtest.h>

#include "Classes/sharing/BVWebView.h"
#include "Classes/sharing/SharingScreens.h"
#include "Classes/links/ServiceAddresses.h"
#include "Classes/appstate/AppState.h"
#include "Classes/tablescreen/BVBase.h"
#include "tests/tablescreen/ListScreenTestSupport.h"

namespace hv {
namespace {

// The look-ups of a track: the encyclopedia in the server's language (or
// English when asked), then the lyrics search.
class BrowserLookupTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Given in capitals on purpose: the addresses expected below have the lower-case host
        // "de.wiki.test", put in place of {language}.
        server->setLanguage("DE");
        encyclopedia = ServiceAddresses::setAddress(ServiceRole::Encyclopedia, "http://{language}.wiki.test");
        lyrics = ServiceAddresses::setAddress(ServiceRole::Lyrics, "http://search.test");
    }
    void TearDown() override {
        // The key lives in state shared by the whole process, so it is removed after each test,
        // including those that did not set it; otherwise the English choice would leak into the
        // next test.
        AppState::remove(Value("useEnglishWiki"));
        ListScreenTest::TearDown();
    }
    // Keeps the entries' order, so one comparison checks the values, their number and their
    // sequence.
    static std::vector<std::string> column(const Value& entries, const char* key) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < entries.count(); ++i) texts.push_back(entries.objectAtIndex(i)[key].stringValue());
        return texts;
    }

    Registration encyclopedia;
    Registration lyrics;
};

// Names keep "&", "+", "=" and "?" as part of the search; the lyrics
// terms' own "+" separator stays.
TEST_F(BrowserLookupTest, AFullTrackGivesFourEntriesWithEscapedSearches) {
    // Each value holds characters with a meaning in a query: "&" must come out as %26, "=" as %3D,
    // "?" as %3F and "+" as %2B.
    Value track = Value::dictionary({{"artist", "Simon & Garfunkel"}, {"album", "A=B?"}, {"title", "1+1"}});
    Value entries = BVWebView::wikiCommand(track);
    EXPECT_EQ(column(entries, "text"), (std::vector<std::string>{"Artist: Simon & Garfunkel", "Album: A=B?",
                                                                 "Title: 1+1", "Search for Lyrics"}));
    // In the last address the bare "+" separates the terms and %2B is the title's own plus. The
    // album takes no part in the lyrics search.
    EXPECT_EQ(column(entries, "classCMD"),
              (std::vector<std::string>{
                  "http://de.wiki.test/wiki/Special:Search?search=Simon%20%26%20Garfunkel&useformat=mobile",
                  "http://de.wiki.test/wiki/Special:Search?search=A%3DB%3F&useformat=mobile",
                  "http://de.wiki.test/wiki/Special:Search?search=1%2B1&useformat=mobile",
                  "http://search.test/search?q=Lyrics+Simon%20%26%20Garfunkel+1%2B1"}));
    EXPECT_EQ(column(entries, "menuIconID"),
              (std::vector<std::string>{"hovrawiki", "hovrawiki", "hovrawiki", "hovragoogle"}));
    for (size_t i = 0; i < entries.count(); ++i) {
        EXPECT_EQ(entries.objectAtIndex(i)["class"], Value("BVWebView"));
        EXPECT_EQ(entries.objectAtIndex(i)["HovraItemType"], Value(128));
    }
}

// An album alone gets no lyrics search, and a track with none of the three names gives an empty
// array.
TEST_F(BrowserLookupTest, PartialTracksGiveTheirOwnEntries) {
    struct Case {
        Value track;
        std::vector<std::string> texts;
        std::string last;
    } cases[] = {
        {Value::dictionary({{"album", "Bookends"}}), {"Album: Bookends"},
         "http://de.wiki.test/wiki/Special:Search?search=Bookends&useformat=mobile"},
        // An empty artist still searches (for nothing); the lyrics start with the title.
        {Value::dictionary({{"artist", ""}, {"title", "America"}}), {"Artist: ", "Title: America", "Search for Lyrics"},
         "http://search.test/search?q=Lyrics+America"},
        {Value::dictionary({{"id", 7}}), {}, ""},
    };
    for (const Case& c : cases) {
        Value entries = BVWebView::wikiCommand(c.track);
        EXPECT_EQ(column(entries, "text"), c.texts) << c.track.description();
        // back() on an empty vector is undefined, so the case without entries stops at the
        // comparison of texts.
        if (!c.texts.empty()) {
            EXPECT_EQ(column(entries, "classCMD").back(), c.last);
        }
    }
}

TEST_F(BrowserLookupTest, EnglishIsAskedForWhateverTheServersLanguage) {
    // The fixture's language is still DE here, so the "en" host can only come from this setting.
    AppState::add(Value(1), Value("useEnglishWiki"));
    Value entries = BVWebView::wikiCommand(Value::dictionary({{"album", "Bookends"}}));
    EXPECT_EQ(column(entries, "classCMD"),
              (std::vector<std::string>{"http://en.wiki.test/wiki/Special:Search?search=Bookends&useformat=mobile"}));
}

// The list screens reach the entry through the hook the sharing side installs.
TEST_F(BrowserLookupTest, TheLookupEntryHoldsTheEntriesAndIsInstalledForTheListScreens) {
    Value track = Value::dictionary({{"title", "America"}});
    // Must come before installHooks: it shows that BVBase has no look-up of its own.
    EXPECT_FALSE(BVBase::wikiCommandDict(track));
    std::vector<Registration> hooks = SharingScreens::installHooks();
    Value entry = BVBase::wikiCommandDict(track);
    EXPECT_EQ(entry, Value::dictionary({{"text", "Lookup..."},
                                        {"menuIconID", "hovrabrowser"},
                                        {"weight", 0},
                                        {"window", Value::dictionary({{"isContextMenu", 1}})},
                                        {"item_loop", BVWebView::wikiCommand(track)}}));
    // With nothing to look up there is no entry at all, rather than a "Lookup..." entry with an
    // empty item_loop.
    EXPECT_FALSE(BVWebView::wikiCommandDict(Value::dictionary({{"id", 7}})));
}

}  // namespace
}  // namespace hv
