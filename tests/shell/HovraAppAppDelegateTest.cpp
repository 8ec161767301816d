/*
 * Exercises the application delegate's class-level state and what of it survives on disk: keyed
 * application state, files in Documents, the caches read at launch and the device's identity. The
 * tests change state through the delegate, then look at the files or call restart(), after which
 * only what was saved can be found again. Log lines are captured where a failure has to be
 * reported or kept quiet. Since the state belongs to the class and not to an object, tests that
 * need a clean start reset it explicitly.
 */
#include <gtest/gtest.h>

#include "HovraVersion.h"
#include "Platform/Foundation/Log.h"
#include "ShellFixture.h"
#include "tests/support/FileModes.h"

namespace hv {
namespace {

using Delegate = HovraAppAppDelegate;

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// ---- Application state ----

class AppStateTest : public ShellTest {};

// The type of the key picks the store, so 7 and "7" are two separate entries. The value is the
// first argument and the key the second.
TEST_F(AppStateTest, NumberKeysLiveForTheRunStringKeysInTheUserDefaults) {
    Delegate::addAppState("for this run", 7);
    Delegate::addAppState("kept", "7", true);

    EXPECT_EQ(Delegate::getAppStateForKey(7), Value("for this run"));
    EXPECT_EQ(Delegate::getAppStateForKey("7"), Value("kept"));
    EXPECT_EQ(UserDefaults::standard().objectForKey("7"), Value("kept"));
    // One entry on disk means the value under the number 7 was not written along with the one
    // under "7".
    EXPECT_EQ(defaultsOnDisk().count(), 1u);

    restart();
    EXPECT_TRUE(Delegate::getAppStateForKey(7).isNil());
    EXPECT_EQ(Delegate::getAppStateForKey("7"), Value("kept"));
}

TEST_F(AppStateTest, OnlyTheStoreFlagOrAnExplicitStoreWritesToDisk) {
    Delegate::addAppState("unsaved", "a");
    Delegate::addAppState(Value::array({1, 2}), "b");
    EXPECT_TRUE(defaultsOnDisk().isNil());
    // Saves everything added so far, so "a" and "b" survive the restart, while "c", added
    // afterwards, is lost with the run.
    Delegate::storeAppStates();
    Delegate::addAppState("later", "c");

    restart();
    EXPECT_EQ(Delegate::getAppStateForKey("a"), Value("unsaved"));
    EXPECT_EQ(Delegate::getAppStateForKey("b"), Value::array({1, 2}));
    EXPECT_TRUE(Delegate::getAppStateForKey("c").isNil());

    // Only the second removal carries the store flag, but it saves the defaults as a whole, so the
    // removal of "a" reaches the disk too.
    Delegate::removeAppStateForKey("a");
    Delegate::removeAppStateForKey("b", true);
    restart();
    EXPECT_TRUE(Delegate::getAppStateForKey("a").isNil());
    EXPECT_TRUE(Delegate::getAppStateForKey("b").isNil());
}

TEST_F(AppStateTest, NilKeysAndValuesAreIgnored) {
    Delegate::addAppState("old", "k");
    Delegate::addAppState("old", 3);
    // A nil value is no way to delete: the old value stays under both kinds of key. With the store
    // flag set, an ignored call must not create the defaults file either, which the nil check of
    // the disk shows.
    Delegate::addAppState(Value(), "k");
    Delegate::addAppState(Value(), 3, true);
    Delegate::addAppState("value", Value(), true);
    Delegate::removeAppStateForKey(Value(), true);

    EXPECT_TRUE(Delegate::getAppStateForKey(Value()).isNil());
    EXPECT_EQ(Delegate::getAppStateForKey("k"), Value("old"));
    EXPECT_EQ(Delegate::getAppStateForKey(3), Value("old"));
    EXPECT_TRUE(defaultsOnDisk().isNil());

    Delegate::removeAppStateForKey(3);
    EXPECT_TRUE(Delegate::getAppStateForKey(3).isNil());
    EXPECT_EQ(Delegate::getAppStateForKey("k"), Value("old"));
}

// ---- Documents files ----

class DocumentsTest : public ShellTest {};

TEST_F(DocumentsTest, WritesReadsAndDeletesWholeFiles) {
    EXPECT_FALSE(Delegate::applicationDataFromFile("HVCacheAlbums"));

    EXPECT_TRUE(Delegate::writeApplicationData(bytesOf("first"), "HVCacheAlbums"));
    // The second write replaces the content; appending would give "firstsecond".
    EXPECT_TRUE(Delegate::writeApplicationData(bytesOf("second"), "HVCacheAlbums"));
    EXPECT_EQ(Delegate::applicationDataFromFile("HVCacheAlbums"), bytesOf("second"));

    Delegate::deleteApplicationDataFile("HVCacheAlbums");
    // Deleting a file that is already gone must be harmless, so callers need not check first.
    Delegate::deleteApplicationDataFile("HVCacheAlbums");
    EXPECT_FALSE(Delegate::applicationDataFromFile("HVCacheAlbums"));
    EXPECT_FALSE(FileSystem::fileExists(documentsFile("HVCacheAlbums")));
}

TEST_F(DocumentsTest, TheStateAndTheDocumentsAreTheOwnersAlone) {
    // The watch has to exist before the two writes, since it records the temporary file each goes
    // through. Their modes matter as much as those of the finished files: a temporary file open to
    // others would expose the content before it is moved into place.
    TemporaryFileWatch watch;
    Delegate::addAppState("kitchen", "lastServer", true);
    EXPECT_TRUE(Delegate::writeApplicationData(bytesOf("servers"), "HVCacheServers"));
    ASSERT_EQ(watch.sightings().size(), 2u);
    for (const auto& sighting : watch.sightings()) EXPECT_EQ(sighting.mode, 0600u) << sighting.path;
    EXPECT_EQ(permissionsOf(FileSystem::defaultsFilePath()), 0600u);
    EXPECT_EQ(permissionsOf(documentsFile("HVCacheServers")), 0600u);
    // The directory needs the owner's execute bit as well, without which the files in it could not
    // be opened; hence 0700 and not 0600.
    EXPECT_EQ(permissionsOf(FileSystem::joinPath(home_, "Documents")), 0700u);
}

TEST_F(DocumentsTest, WithoutADocumentsDirectoryWritingFailsAndSaysSo) {
    // A regular file as home makes it impossible to create Documents below it, even for a user
    // whom permission bits would not stop.
    std::string blocker = FileSystem::joinPath(home_, "not-a-directory");
    ASSERT_TRUE(FileSystem::writeFileAtomically(blocker, bytesOf("x")));
    FileSystem::setHomeDirectory(blocker);

    LogCapture log;
    EXPECT_FALSE(Delegate::writeApplicationData(bytesOf("data"), "HVCacheGenres"));
    Delegate::deleteApplicationDataFile("HVCacheGenres");
    EXPECT_FALSE(Delegate::applicationDataFromFile("HVCacheGenres"));
    // Write, delete and read all meet the missing directory, yet together they log the line twice,
    // not three times.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Documents directory not found!", "Documents directory not found!"}));
}

TEST_F(DocumentsTest, FileNamesThatLeaveTheDocumentsDirectoryAreRefused) {
    LogCapture log;
    for (const char* name : {"../defaults.plist", "sub/file", "..", ""}) {
        EXPECT_FALSE(Delegate::writeApplicationData(bytesOf("x"), name)) << name;
        EXPECT_FALSE(Delegate::applicationDataFromFile(name)) << name;
    }
    // Seen from Documents, "../defaults.plist" lies directly in the home directory, so a file here
    // would mean the write had got out.
    EXPECT_FALSE(FileSystem::fileExists(FileSystem::joinPath(home_, "defaults.plist")));
    // Each of the four names is refused twice, by the write and by the read, but logged once.
    EXPECT_EQ(log.count("Invalid data file name"), 4u);
}

// ---- Launch loading and storing ----

class AppDataTest : public ShellTest {};

TEST_F(AppDataTest, LegacyStateIsImportedOnceThenDeleted) {
    writeDocument("HVCacheApp", Value::dictionary({{"lastStartupVersion", "1.0"}, {"openTab", "albums"}}));
    // reloadAppData's result follows this string table file and not the legacy state. An empty
    // dictionary is enough for true, and it keeps the log free of a line about a missing file.
    writeDocument("HVCacheDict", Value::dictionary());

    LogCapture log;
    EXPECT_TRUE(Delegate::appDelegate()->reloadAppData());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(FileSystem::fileExists(documentsFile("HVCacheApp")));
    // The imported state reached the disk before its only other copy went away.
    restart();
    EXPECT_EQ(Delegate::getAppStateForKey("lastStartupVersion"), Value("1.0"));
    EXPECT_EQ(Delegate::getAppStateForKey("openTab"), Value("albums"));

    // The legacy file is gone by now, which costs one log line but not the result.
    EXPECT_TRUE(Delegate::appDelegate()->reloadAppData());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Data file not returned."});
}

TEST_F(AppDataTest, AnUnreadableLegacyFileStaysAndIsNotLogged) {
    writeDocument("HVCacheDict", Value::dictionary());
    // The first text is no property list at all. The second has the eight-character header of a
    // binary one and then just two bytes, so it gets past a check of the header and fails later.
    for (const std::string& corrupt : {std::string("not a property list"), std::string("bplist00\x01\x02", 10)}) {
        writeDocument("HVCacheApp", corrupt);
        LogCapture log;
        EXPECT_TRUE(Delegate::appDelegate()->reloadAppData());
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_TRUE(FileSystem::fileExists(documentsFile("HVCacheApp")));
    }
    // A property list that is no dictionary holds no state either.
    writeDocument("HVCacheApp", Value::array({"a"}));
    EXPECT_TRUE(Delegate::appDelegate()->reloadAppData());
    EXPECT_TRUE(FileSystem::fileExists(documentsFile("HVCacheApp")));
}

TEST_F(AppDataTest, TheStringTableCacheIsMergedOrItsFailureLogged) {
    auto delegate = Delegate::appDelegate();
    // The volume is set to show that a reload puts it back to -1 even when the reload itself
    // fails.
    delegate->setStartupVolume(0.5f);
    LogCapture log;
    EXPECT_FALSE(delegate->reloadAppData());
    EXPECT_EQ(delegate->startupVolume(), -1.0f);
    // One line for each absent file, the legacy state and the string table.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Data file not returned.", "Data file not returned."}));

    writeDocument("HVCacheDict", std::string("garbage"));
    log.clear();
    EXPECT_FALSE(delegate->reloadAppData());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].rfind("Plist not returned, error: ", 0), 0u) << log.lines()[1];
    EXPECT_GT(log.lines()[1].size(), std::string("Plist not returned, error: ").size());

    writeDocument("HVCacheDict", Value::dictionary({{"SEARCH", "Suche"}, {"PLAY", "Spielen"}}));
    Delegate::addGlobalDict(Value::dictionary({{"SEARCH", "Search"}, {"ALL", "All"}}));
    EXPECT_TRUE(delegate->reloadAppData());
    // On a clash the file wins: SEARCH turns from "Search" into "Suche". ALL, known only in
    // memory, stays, and PLAY is added.
    EXPECT_EQ(Delegate::globalDict(),
              Value::dictionary({{"SEARCH", "Suche"}, {"ALL", "All"}, {"PLAY", "Spielen"}}));
}

TEST_F(AppDataTest, StoringWritesTheDefaultsAndTheStringTableForTheNextLaunch) {
    Delegate::addAppState("albums", "openTab");
    Delegate::addGlobalDict(Value::dictionary({{"SEARCH", "Suche"}, {"COUNT", 3}}));
    Delegate::appDelegate()->storeAppData();

    auto bytes = FileSystem::readFile(documentsFile("HVCacheDict"));
    ASSERT_TRUE(bytes);
    // These eight characters open a binary property list, so the cache is not written in the XML
    // form.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");

    restart();
    EXPECT_EQ(Delegate::getAppStateForKey("openTab"), Value("albums"));
    // A restart alone does not bring the table back; it takes reloadAppData to read the cache.
    EXPECT_TRUE(Delegate::globalDict().entries().empty());
    EXPECT_TRUE(Delegate::appDelegate()->reloadAppData());
    EXPECT_EQ(Delegate::globalDictString("SEARCH", "Search"), "Suche");
    EXPECT_EQ(Delegate::globalDict().objectForKey("COUNT"), Value(3));
}

TEST_F(AppDataTest, ATableThatCannotBeSerialisedLeavesTheCacheAlone) {
    writeDocument("HVCacheDict", Value::dictionary({{"SEARCH", "Suche"}}));
    // globalDict() hands out the live table, so this changes what storeAppData will write. A plain
    // object has no property list form, which makes the whole table impossible to serialise.
    Delegate::globalDict().setObject(Value::object(std::make_shared<Object>()), "BROKEN");

    LogCapture log;
    Delegate::appDelegate()->storeAppData();
    EXPECT_EQ(log.lines().size(), 1u);
    // Drops the broken table from memory, so that whatever the reload yields can come only from
    // the file.
    Delegate::resetClassStateForTesting();
    EXPECT_TRUE(Delegate::appDelegate()->reloadAppData());
    EXPECT_EQ(Delegate::globalDict(), Value::dictionary({{"SEARCH", "Suche"}}));
}

// ---- Identity ----

class IdentityTest : public ShellTest {};

TEST_F(IdentityTest, MACDefaultsToZerosAndKeepsWhatWasSetInLowerCase) {
    EXPECT_EQ(Delegate::MAC(), "00:00:00:00:00:00");

    Delegate::setMAC("00:1A:2B:3C:4D:EF");
    EXPECT_EQ(Delegate::MAC(), "00:1a:2b:3c:4d:ef");
    EXPECT_EQ(Delegate::getAppStateForKey("MAC"), Value("00:1a:2b:3c:4d:ef"));
    EXPECT_TRUE(defaultsOnDisk().isNil()) << "setMAC does not write to disk by itself";

    Delegate::storeAppStates();
    restart();
    EXPECT_EQ(Delegate::MAC(), "00:1a:2b:3c:4d:ef");

    // Read once: later changes of the stored value behind its back are not seen.
    Delegate::addAppState("AA:BB:CC:DD:EE:FF", "MAC");
    EXPECT_EQ(Delegate::MAC(), "00:1a:2b:3c:4d:ef");
    Delegate::resetClassStateForTesting();
    EXPECT_EQ(Delegate::MAC(), "aa:bb:cc:dd:ee:ff");
}

TEST_F(IdentityTest, UUIDIsMadeOnceAndStableAcrossRuns) {
    std::string uuid = Delegate::UUID();
    // 32 hexadecimal digits are 128 bits, written without hyphens and in upper case.
    EXPECT_EQ(uuid.size(), 32u);
    EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << uuid;
    EXPECT_EQ(Delegate::UUID(), uuid);

    restart();
    EXPECT_EQ(Delegate::UUID(), uuid);

    // Another device (a fresh data directory) is another identity.
    TearDown();
    SetUp();
    EXPECT_NE(Delegate::UUID(), uuid);
}

TEST_F(IdentityTest, PlatformFactsAndTheReplacementImages) {
    EXPECT_TRUE(Delegate::doesMultitask());
    EXPECT_FALSE(Delegate::didFinishLaunchingInPortrait());
    Delegate::setFinishedLaunchingInPortrait();
    EXPECT_TRUE(Delegate::didFinishLaunchingInPortrait());

    Value images = Delegate::replacementImages();
    EXPECT_EQ(images.count(), 11u);
    EXPECT_EQ(images.objectForKey("spotify/toptracks.png"), Value("spotify_toplist.png"));
    EXPECT_EQ(images.objectForKey("spotify/album-white.png"), Value("spotify_album.png"));
    // Unlike globalDict(), this returns a dictionary of the caller's own: emptying it leaves the
    // next call's 11 entries untouched.
    images.removeAllObjects();
    EXPECT_EQ(Delegate::replacementImages().count(), 11u);
}

// Servers see this text in the User-Agent and the handshake; it must follow
// the project's version.
TEST_F(IdentityTest, TheBundleVersionIsTheProjectVersion) {
    EXPECT_EQ(Delegate::bundleVersion(), kHovraVersion);
}

class LaterDelegate : public HovraAppAppDelegate {};

TEST_F(IdentityTest, TheDelegateIsOneObjectMadeOnFirstUseOrTheOneInstalled) {
    auto first = Delegate::appDelegate();
    EXPECT_EQ(Delegate::appDelegate(), first);

    auto installed = std::make_shared<LaterDelegate>();
    // Installing works even after a default delegate was made and handed out; later calls return
    // the new object, while "first" keeps the old one alive.
    Delegate::setAppDelegate(installed);
    EXPECT_EQ(Delegate::appDelegate(), installed);
}

}  // namespace
}  // namespace hv
