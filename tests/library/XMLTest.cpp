#include <gtest/gtest.h>

#include "Classes/library/HVXML.h"
#include "TrackListWireTest.h"

namespace hv {
namespace {

FakePluginItem named(const std::string& name) {
    FakePluginItem item;
    item.name = name;
    return item;
}

FakePluginItem titled(const std::string& title) {
    FakePluginItem item;
    item.title = title;
    return item;
}

class XMLTest : public TrackListWireTest {
protected:
    // A plug-in's levels are a player's: the server refuses them without one.
    void SetUp() override {
        TrackListWireTest::SetUp();
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        ASSERT_TRUE(runUntil([] { return HVPlayer::currentPlayer() != nullptr; }));
    }
    void offer(std::vector<FakePluginItem> items) {
        library().changeContent([&](FakeLibraryContent& content) { content.plugins = {{"picks", std::move(items)}}; });
    }
    std::shared_ptr<HVXML> level(const Value& criterion = Value(), const std::optional<std::string>& search = {}) {
        owner.states.clear();
        auto list = HVXML::initWithCommand("picks", criterion, SortName, search, &owner, owner.action(), 100);
        EXPECT_TRUE(loadedCompletely());
        return list;
    }
};

// The first page decides: letters on "name" (or on "title" when the first
// row has no name) while the first characters never go back, else the
// server's order in numbered chunks.
TEST_F(XMLTest, TheFirstPageChoosesLettersOnlyForRowsInLetterOrder) {
    FakePluginItem nameless;
    nameless.type = "link";
    struct Case {
        const char* what;
        std::vector<FakePluginItem> items;
        int mode;
    };
    const Case cases[] = {
        {"ascending names", {named("alpha"), named("Beta"), named("Émile"), named("Echo"), named("zulu")}, SortName},
        {"a row without a name is skipped", {named("Alpha"), titled("Zeta"), named("Beta")}, SortName},
        {"a name goes back", {named("Beta"), named("Alpha"), named("Gamma")}, SortUnsorted},
        {"titles alone", {titled("Alpha"), titled("Beta")}, SortTitleIndexOnly},
        {"titles going back", {titled("Beta"), titled("Alpha")}, SortUnsorted},
        {"neither name nor title", {nameless, named("Alpha")}, SortUnsorted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        offer(c.items);
        auto list = level();
        EXPECT_EQ(list->sort(), c.mode);
        EXPECT_EQ(list->count(), int(c.items.size()));
        EXPECT_EQ(list->indexArray(),
                  c.mode == SortUnsorted ? std::vector<std::string>{"."} : HVBaseList::letterIndex());
    }
}

// Kinds of rows seen on the first page; the query's params, the
// criterion's replacing those of the same name.
TEST_F(XMLTest, TheFirstPageTellsMenuStyleAndImagesAndTheCriterionWins) {
    FakePluginItem text = named("About");
    text.type = "text";
    FakePluginItem pictured = named("Blue Note");
    pictured.image = "/imageproxy/blue.png";
    FakePluginItem jazz = FakePluginItem::link("Jazz", {named("Alpha"), text, pictured});
    jazz.id = "7";
    offer({jazz});
    auto plain = level(Value::dictionary({{"item_id", "7"}, {"want_url", 0}}), std::string("jazz"));
    EXPECT_TRUE(plain->isMenuStyle());
    EXPECT_TRUE(plain->hasImages());
    FakeLibraryQuery query = library().queries("picks items").front();
    EXPECT_EQ(query.playerId, FakePlayer::kitchen().id);
    Value words = query.words;
    EXPECT_EQ(words.objectAtIndex(0), Value("picks"));
    EXPECT_EQ(words.objectAtIndex(1), Value("items"));
    for (const char* word : {"want_url:0", "search:jazz", "item_id:7"}) EXPECT_TRUE(words.containsObject(word)) << word;
    EXPECT_FALSE(words.containsObject("want_url:1"));

    offer({named("Alpha"), named("Beta")});
    auto bare = level();
    EXPECT_FALSE(bare->isMenuStyle());
    EXPECT_FALSE(bare->hasImages());
    EXPECT_TRUE(library().queries("picks items").back().words.containsObject("want_url:1"));
}

// A long level out of letter order comes in pages of 100 then 300 and is
// shown in the server's order in chunks of 25 rows.
TEST_F(XMLTest, ALongUnorderedLevelIsPagedAndChunked) {
    std::vector<FakePluginItem> items;
    for (int n = 450; n >= 1; --n) items.push_back(named("Item " + std::to_string(n)));
    items.front().name = "Zebra";
    offer(items);
    auto list = level();
    EXPECT_EQ(library().pages("picks items"), (std::vector<std::pair<int, int>>{{0, 100}, {100, 300}, {400, 50}}));
    EXPECT_EQ(list->sort(), SortUnsorted);
    ASSERT_EQ(list->count(), 450);
    ASSERT_EQ(list->indexes().size(), 18u);
    EXPECT_EQ(ranges({list->indexes().back()}), (std::vector<std::pair<int, int>>{{425, 25}}));
    EXPECT_EQ(list->indexArray(), std::vector<std::string>(18, "."));
    EXPECT_EQ(list->theList().objectAtIndex(0)["name"], Value("Zebra"));
}

}  // namespace
}  // namespace hv
