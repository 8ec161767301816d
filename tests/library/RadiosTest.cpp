#include <gtest/gtest.h>

#include "Classes/library/HVRadios.h"
#include "TrackListWireTest.h"

namespace hv {
namespace {

using Names = std::vector<std::string>;

class RadiosTest : public TrackListWireTest {
protected:
    // The captured server refuses both queries: these tests give it rows.
    void SetUp() override {
        TrackListWireTest::SetUp();
        library().changeContent([](FakeLibraryContent& content) {
            content.radios = FakeLibraryContent::sampleRadios();
            content.musicServices = FakeLibraryContent::sampleMusicServices();
        });
    }

    // As the radio screens make it: unsorted, with the owner's extra rows.
    std::shared_ptr<HVRadios> radios(const Value& extraRows) {
        return HVBaseList::initWithCriterion<HVRadios>(Value(), SortUnsorted, &owner, owner.action(), 50, extraRows);
    }

    const Value favorites = Value::array({Value::dictionary({{"name", "Favorites"}, {"cmd", "favorites"}})});
};

// The extra rows come first, then the radios; the music services follow a
// tenth of a second of the clock later, in one section with the rest.
TEST_F(RadiosTest, ExtraRowsThenRadiosThenMusicServicesATenthOfASecondLater) {
    auto list = radios(favorites);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(column(*list, "name"), (Names{"Favorites", "Local Radio", "Music Radio", "Search Radio"}));
    EXPECT_EQ(list->numentries(), 4);
    EXPECT_EQ(ranges(list->indexes()), (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(owner.states.back(), HVBaseList::StateComplete);

    ASSERT_TRUE(quiet());
    clock->advance(0.09);
    ASSERT_TRUE(quiet());
    EXPECT_TRUE(library().queries("music_services").empty()) << "before its time";
    advance(0.02, 0.02);
    ASSERT_TRUE(runUntil([&] { return list->count() == 6; }));
    EXPECT_EQ(column(*list, "name"),
              (Names{"Favorites", "Local Radio", "Music Radio", "Search Radio", "Cloud Tunes", "Sound Archive"}));
    EXPECT_EQ(list->numentries(), 6);
    EXPECT_EQ(ranges(list->indexes()), (std::vector<std::pair<int, int>>{{0, 6}}));
    EXPECT_EQ(library().pages("radios"), (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(library().pages("music_services"), (std::vector<std::pair<int, int>>{{0, 100}}));
    for (const char* command : {"local", "music", "search", "cloudtunes", "soundarchive"})
        EXPECT_TRUE(HVRadios::radioCommands().containsObject(command)) << command;
}

// Cancelled or gone before the music services are due, the list asks for
// nothing more and its owner hears nothing more.
TEST_F(RadiosTest, ACancelledOrReleasedListNeverAsksForTheMusicServices) {
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "released" : "cancelled");
        owner.states.clear();
        library().clearRecords();
        auto list = radios(Value());
        ASSERT_TRUE(ownerHeard(1));
        EXPECT_EQ(column(*list, "name"), (Names{"Local Radio", "Music Radio", "Search Radio"}));
        if (release) {
            list.reset();
        } else {
            list->cancel();
        }
        advance(1.0, 0.05);
        ASSERT_TRUE(quiet());
        EXPECT_TRUE(library().queries("music_services").empty());
        EXPECT_EQ(owner.states.size(), 1u);
    }
}

// Refused radios leave the extra rows, and the music services are still
// asked for; no query is retried and the owner hears of no failure.
TEST_F(RadiosTest, RefusedRadiosLeaveTheExtraRowsAndTheMusicServicesFollow) {
    library().injectFault("radios", FakeQueryFault::Error, 0);
    auto list = radios(favorites);
    ASSERT_TRUE(ownerHeard(1));
    EXPECT_EQ(column(*list, "name"), (Names{"Favorites"}));
    advance(0.2, 0.05);
    ASSERT_TRUE(runUntil([&] { return list->count() == 3; }));
    EXPECT_EQ(column(*list, "name"), (Names{"Favorites", "Cloud Tunes", "Sound Archive"}));
    advance(2.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(library().queries("radios").size(), 1u);
    EXPECT_EQ(library().queries("music_services").size(), 1u);
    for (int state : owner.states) EXPECT_FALSE(state & HVBaseList::StateFailed);
}

// A failed page of the music services keeps what the list has.
TEST_F(RadiosTest, AFailedMusicServicesQueryKeepsTheRows) {
    library().injectFault("music_services", FakeQueryFault::Error, 0);
    auto list = radios(favorites);
    ASSERT_TRUE(ownerHeard(1));
    advance(2.0);
    ASSERT_TRUE(quiet());
    EXPECT_EQ(library().queries("music_services").size(), 1u);
    EXPECT_EQ(column(*list, "name"), (Names{"Favorites", "Local Radio", "Music Radio", "Search Radio"}));
}

}  // namespace
}  // namespace hv
