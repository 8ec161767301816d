/*
 * Loads music folder levels from a fake library and checks how the mix of item types shapes the
 * finished list. The fixture fills two parent folders before each test, one with tracks only and
 * one that also holds a folder and a playlist. Each test opens one of them through the same
 * helper, which waits for the load to end, and then compares rows, sort, sections and track count.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Classes/library/HVMusicFolder.h"
#include "TrackListWireTest.h"

namespace hv {
namespace {

constexpr int kTracksOnly = 100;
constexpr int kMixed = 200;

// Zero padding makes text order equal number order: "Track 009" sorts before "Track 010".
std::string trackName(int n) {
    char name[16];
    snprintf(name, sizeof name, "Track %03d", n);
    return name;
}

FakeFolderItem item(int id, int parentId, const std::string& filename, const std::string& type) {
    FakeFolderItem entry;
    entry.id = id;
    entry.parentId = parentId;
    entry.filename = filename;
    entry.type = type;
    return entry;
}

class MusicFolderTest : public TrackListWireTest {
protected:
    void SetUp() override {
        TrackListWireTest::SetUp();
        // Stored as b, a, c, so the a, b, c expected later cannot come from insertion order.
        library().changeContent([](FakeLibraryContent& content) {
            content.folders = {item(1, kTracksOnly, "b.flac", "track"), item(2, kTracksOnly, "a.flac", "track"),
                               item(3, kTracksOnly, "c.flac", "track")};
            int id = 10;
            for (int n = 1; n <= 130; ++n) {
                content.folders.push_back(item(++id, kMixed, trackName(n), "track"));
                // The suffix sorts this row between "Track 050" and "Track 051", in the middle of
                // the first page.
                if (n == 50) content.folders.push_back(item(++id, kMixed, trackName(n) + " extras", "folder"));
                if (n == 120) content.folders.push_back(item(++id, kMixed, trackName(n) + " live", "playlist"));
            }
        });
    }
    std::shared_ptr<HVMusicFolder> level(int folderId) {
        // File-name order is requested for both folders, so an unsorted result is the list's own
        // choice from what it loaded.
        auto list = HVBaseList::initWithCriterion<HVMusicFolder>(Value::dictionary({{"folder_id", folderId}}),
                                                                 SortFileName, &owner, owner.action(), 100);
        EXPECT_TRUE(loadedCompletely());
        return list;
    }
};

// Tracks alone stay in the server's order, in numbered chunks however few.
TEST_F(MusicFolderTest, ALevelOfTracksAloneIsUnsortedAndChunked) {
    auto list = level(kTracksOnly);
    EXPECT_EQ(list->sort(), SortUnsorted);
    EXPECT_EQ(column(*list, "filename"), (std::vector<std::string>{"a.flac", "b.flac", "c.flac"}));
    EXPECT_EQ(ranges(list->indexes()), (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(list->indexes().front()->key(), "0");
    EXPECT_EQ(list->indexArray(), std::vector<std::string>{"."});
    EXPECT_TRUE(list->hasImages());
    EXPECT_FALSE(list->hasSubfolders());
    EXPECT_EQ(list->playableTracks(), 3u);
}

// The tracks are numbered 1, 2, 3, ... over every page, the sub-folder and
// the playlist left out; they make the level a letter one.
TEST_F(MusicFolderTest, TracksAreNumberedAcrossPagesAndASubfolderGivesLetters) {
    auto list = level(kMixed);
    std::vector<std::string> names, numbers;
    for (int n = 1; n <= 130; ++n) {
        names.push_back(trackName(n));
        numbers.push_back(std::to_string(n));
        if (n == 50 || n == 120) {
            names.push_back(trackName(n) + (n == 50 ? " extras" : " live"));
            // column() gives "" for a row without the key, so unnumbered rows still hold their
            // place.
            numbers.push_back("");
        }
    }
    // 130 tracks, a folder and a playlist make 132 rows. Row 100 opens the second page with Track
    // 100, since the folder took row 50, so numbering by row would give 101.
    EXPECT_EQ(library().pages("musicfolder"), (std::vector<std::pair<int, int>>{{0, 100}, {100, 32}}));
    EXPECT_EQ(column(*list, "filename"), names);
    EXPECT_EQ(column(*list, "playlistIndex"), numbers);
    EXPECT_EQ(list->playableTracks(), 130u);
    EXPECT_TRUE(list->hasSubfolders());
    EXPECT_NE(list->sort(), SortUnsorted);
    EXPECT_EQ(list->indexArray(), HVBaseList::letterIndex());
    // Every name begins with "Track".
    EXPECT_TRUE(list->hasSectionForKey("T"));
    EXPECT_FALSE(list->hasSectionForKey("A"));
}

}  // namespace
}  // namespace hv
