/*
 * Checks how credentials are encoded, where they are kept and how a server's challenge is turned
 * into the protection space they are looked up by. The storage tests write through one
 * URLCredentialStorage and read through another on the same path, so that what is found must have
 * left the first object's memory. Those with a keyring start a PrivateKeyring before the storages
 * meant to use it and wait with awaitReady, because its answer arrives through the main loop. Each
 * test uses file names of its own in the home directory, which keeps their credentials apart.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/SecretServiceKeyring.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/FileModes.h"
#include "tests/support/Patience.h"
#include "tests/support/PrivateKeyring.h"

namespace hv {

// A failed check names the credential rather than its bytes.
void PrintTo(const URLCredential& credential, std::ostream* out) {
    *out << credential.user() << ":" << credential.password();
}

namespace {

using Method = URLProtectionSpace::AuthenticationMethod;
using Persistence = URLCredential::Persistence;

// Host and protocol are in mixed case on purpose: lookups with lower-case names have to match, and
// the keyring is expected to hold "music.local".
URLProtectionSpace squeezeCenter(int port = 9000) {
    return URLProtectionSpace("Music.Local", port, "HTTP", "SqueezeCenter", Method::HTTPBasic);
}

// Runs the main loop until the storage has heard the keyring's answer.
bool awaitReady(URLCredentialStorage& storage) {
    // Declared before the registration, so it is destroyed after it and the callback's reference
    // stays good while the registration lives.
    bool ready = false;
    Registration wait = storage.whenReady([&] { ready = true; });
    // False when the patience runs out first, which is why callers assert the result before they
    // go on.
    return RunLoop::main().runUntil([&] { return ready; }, kPatience);
}

// A missing or unreadable file gives an empty string, so a search that expects a password to be
// absent also succeeds where there is no file at all.
std::string fileText(const std::string& path) {
    auto bytes = FileSystem::readFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(CredentialTest, BasicAuthorizationIsBase64OfUserAndPassword) {
    // The encoded text is "user:secret", the two joined by a colon as HTTP Basic authentication
    // asks.
    EXPECT_EQ(URLCredential("user", "secret", Persistence::None).basicAuthorization(), "Basic dXNlcjpzZWNyZXQ=");
    // An empty password counts as having none.
    EXPECT_FALSE(URLCredential("user", "", Persistence::None).hasPassword());
}

TEST(CredentialTest, StorageKeepsCredentialsBySpaceAndPersistence) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "test-credentials.plist");
    URLCredential permanent("admin", "p1", Persistence::Permanent);
    URLCredential session("guest", "p2", Persistence::ForSession);
    {
        // Lives in a block of its own so that it is gone before the file is examined and read
        // again.
        URLCredentialStorage storage(path);
        storage.setDefaultCredential(permanent, squeezeCenter());
        storage.setCredential(session, squeezeCenter());
        // Accepted without complaint but not kept, so the count below is two, admin and guest, and
        // not three.
        storage.setCredential(URLCredential("nobody", "p3", Persistence::None), squeezeCenter());
        // Host and protocol case do not matter; port, realm and method do.
        URLProtectionSpace sameSpace("music.local", 9000, "http", "SqueezeCenter", Method::HTTPBasic);
        // admin stays the default although guest was stored after it, since only
        // setDefaultCredential changes the default.
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(sameSpace), permanent);
        EXPECT_EQ(storage.credentialsForProtectionSpace(sameSpace).size(), 2u);
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(squeezeCenter(9001)), std::nullopt);
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(
                      URLProtectionSpace("music.local", 9000, "http", "Other", Method::HTTPBasic)),
                  std::nullopt);
    }
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask strips the file type bits, leaving the permissions: read and write for the owner
    // and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A later run finds the permanent credential, and only that one.
    URLCredentialStorage reread(path);
    // The mark as default is stored with the credential, not only the name and password.
    EXPECT_EQ(reread.defaultCredentialForProtectionSpace(squeezeCenter()), permanent);
    auto all = reread.credentialsForProtectionSpace(squeezeCenter());
    // guest was for the session only and is missing here. Fatal, since the first entry is used
    // next.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.begin()->first, "admin");

    reread.removeCredential(permanent, squeezeCenter());
    EXPECT_EQ(reread.defaultCredentialForProtectionSpace(squeezeCenter()), std::nullopt);
    // A third storage on the same file shows that the removal was written out, not just dropped
    // from reread's memory.
    EXPECT_TRUE(URLCredentialStorage(path).credentialsForProtectionSpace(squeezeCenter()).empty());
}

TEST(CredentialTest, TheCredentialsFileIsNeverReadableByOthers) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "opened-credentials.plist");
    URLCredentialStorage(path).setCredential(URLCredential("admin", "p1", Persistence::Permanent), squeezeCenter());
    // Opens up the existing file, so a writer that took over the old file's mode for the new one
    // would be found out.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);

    // Has to be in place before the write, as the temporary file exists only for a moment.
    TemporaryFileWatch watch;
    URLCredentialStorage(path).setCredential(URLCredential("guest", "p2", Persistence::Permanent), squeezeCenter());
    ASSERT_EQ(watch.sightings().size(), 1u);
    // The mode seen on the temporary file itself, so it was private from the start and not
    // narrowed after its contents were in.
    EXPECT_EQ(watch.sightings()[0].mode, 0600u);
    EXPECT_EQ(permissionsOf(path), 0600u);
    // The second write began from what the file held, so admin is still there beside guest.
    EXPECT_EQ(URLCredentialStorage(path).credentialsForProtectionSpace(squeezeCenter()).size(), 2u);
}

TEST(CredentialTest, UnreadableCredentialsFileStartsEmpty) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "broken-credentials.plist");
    // Four letters that form no property list, so reading them as one has to fail.
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, {'n', 'o', 'p', 'e'}));
    URLCredentialStorage storage(path);
    EXPECT_TRUE(storage.credentialsForProtectionSpace(squeezeCenter()).empty());
    // A file that cannot be parsed must not block later use: the storage takes a new credential
    // and replaces the file with one that reads back.
    storage.setDefaultCredential(URLCredential("a", "b", Persistence::Permanent), squeezeCenter());
    EXPECT_TRUE(URLCredentialStorage(path).defaultCredentialForProtectionSpace(squeezeCenter()));
}

// Where the session bus has a Secret Service, permanent credentials are
// kept there: the file's move in and leave the file, one set now goes there
// alone, a session's is kept nowhere, and a later storage finds them there.
TEST(CredentialTest, TheDesktopsKeyringKeepsThePermanentCredentialsAndNoFileDoes) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "keyring-credentials.plist");
    URLCredential fromFile("admin", "kept-in-the-file", Persistence::Permanent);
    // Done before the keyring exists, so the credential starts out in the file and has to be
    // moved.
    URLCredentialStorage(path).setDefaultCredential(fromFile, squeezeCenter());
    // Shows that a password can be found in the file as plain text. Without this the later
    // searches for its absence would prove nothing.
    ASSERT_NE(fileText(path).find("kept-in-the-file"), std::string::npos);

    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning()) << keyring.daemonLog();
    URLCredential typed("listener", "typed-at-the-prompt", Persistence::Permanent);
    {
        LogCapture log;
        URLCredentialStorage storage(path);
        // Asked before the keyring has answered: the file's credentials are available at once, and
        // callers need not wait for them.
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(squeezeCenter()), fromFile);
        ASSERT_TRUE(awaitReady(storage));
        storage.setDefaultCredential(typed, squeezeCenter(9001));
        storage.setCredential(URLCredential("guest", "for-this-run", Persistence::ForSession), squeezeCenter());
        // A new keyring holds nothing, hence 0 found. The text stops before the figure that
        // follows, so it matches as a part of the line.
        EXPECT_EQ(log.count("Credentials are kept in the desktop's keyring (0 found in "), 1u)
            << testing::PrintToString(log.lines());
    }
    // Read after the block has closed, when the storage has been destroyed and whatever it does at
    // its end is done.
    std::string text = fileText(path);
    for (const char* password : {"kept-in-the-file", "typed-at-the-prompt", "for-this-run"})
        EXPECT_EQ(text.find(password), std::string::npos) << password << " in " << text;

    // Keyed by password because each test password is unique, which makes the items easy to pick
    // out in whatever order the keyring lists them.
    std::map<std::string, std::map<std::string, std::string>> attributesByPassword;
    for (const PrivateKeyring::Item& item : keyring.items("org.hovra.Hovra.Credential"))
        attributesByPassword[item.secret] = item.attributes;
    // Two items: the one moved from the file and the one typed. The session's credential would
    // have made a third.
    ASSERT_EQ(attributesByPassword.size(), 2u);
    std::map<std::string, std::string> admin = attributesByPassword["kept-in-the-file"];
    EXPECT_EQ(admin["host"], "music.local");
    EXPECT_EQ(admin["port"], "9000");
    EXPECT_EQ(admin["realm"], "SqueezeCenter");
    EXPECT_EQ(admin["user"], "admin");
    EXPECT_EQ(attributesByPassword["typed-at-the-prompt"]["port"], "9001");

    URLCredentialStorage later(path);
    ASSERT_TRUE(awaitReady(later));
    EXPECT_EQ(later.defaultCredentialForProtectionSpace(squeezeCenter()), fromFile);
    EXPECT_EQ(later.defaultCredentialForProtectionSpace(squeezeCenter(9001)), typed);
    // Only admin is found for port 9000; guest ended with the storage that held it.
    EXPECT_EQ(later.credentialsForProtectionSpace(squeezeCenter()).size(), 1u);
    later.removeCredential(fromFile, squeezeCenter());
    // Same user and same space with another password, so this has to replace the item in the
    // keyring and not add a second.
    later.setDefaultCredential(URLCredential("listener", "changed", Persistence::Permanent), squeezeCenter(9001));
    URLCredentialStorage last(path);
    ASSERT_TRUE(awaitReady(last));
    EXPECT_EQ(last.defaultCredentialForProtectionSpace(squeezeCenter()), std::nullopt);
    EXPECT_EQ(last.defaultCredentialForProtectionSpace(squeezeCenter(9001)),
              URLCredential("listener", "changed", Persistence::Permanent));
    // Of the two items admin was removed and listener replaced in place, which leaves one.
    EXPECT_EQ(keyring.items("org.hovra.Hovra.Credential").size(), 1u);
}

// The keyring's work of every storage is done in the order given: a storage
// made while another's changes are on their way to the keyring reads the
// keyring once they have reached it, new passwords and removals alike.
TEST(CredentialTest, AStorageMadeRightAfterAnotherChangedTheKeyringReadsTheChanges) {
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning()) << keyring.daemonLog();
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "changing-credentials.plist");
    URLCredentialStorage changing(path);
    ASSERT_TRUE(awaitReady(changing));
    // The round serves as the password, so a stale read can be told from a fresh one by its value.
    auto credentialOf = [](int user, int round) {
        return URLCredential("user-" + std::to_string(user), "round-" + std::to_string(round), Persistence::Permanent);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round removes one more user's credential and changes the
        // others' passwords.
        for (int user = round; user < 10; ++user) {
            if (user == round) {
                // Names the credential as the round before left it. In round 0 that is user 0, who
                // was never stored, so the removal has nothing to take away.
                changing.removeCredential(credentialOf(user, round - 1), squeezeCenter());
            } else {
                changing.setCredential(credentialOf(user, round), squeezeCenter());
            }
        }
        // A file of its own, which holds nothing: what it finds, the keyring told.
        URLCredentialStorage reading(path + ".reading");
        // Nothing waits for the changes above before this storage is made; that is the point of
        // the test, and a wait there would hide a wrong order.
        ASSERT_TRUE(awaitReady(reading));
        std::map<std::string, URLCredential> found = reading.credentialsForProtectionSpace(squeezeCenter());
        for (int user = 0; user < 10; ++user) {
            auto kept = found.find(credentialOf(user, round).user());
            // After round 2 users 0 to 2 must be gone and users 3 to 9 must have the password
            // "round-2". An older password would mean the read overtook the changes.
            if (user <= round) {
                EXPECT_EQ(kept, found.end()) << user;
            } else {
                ASSERT_NE(kept, found.end()) << user;
                EXPECT_EQ(kept->second, credentialOf(user, round));
            }
        }
    }
}

// Another program changes its own credentials in the keyring while
// storages read it: each storage finds every credential that stays there,
// and none falls back to the file.
TEST(CredentialTest, TheKeyringsCredentialsAreFoundWhileAnotherProgramChangesItsOwn) {
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning()) << keyring.daemonLog();
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "busy-keyring-credentials.plist");
    URLCredential kept("listener", "stays-in-the-keyring", Persistence::Permanent);
    {
        // Stores the credential and is destroyed before the other thread starts, so the keyring
        // already holds it when the contest begins.
        URLCredentialStorage storage(path);
        ASSERT_TRUE(awaitReady(storage));
        storage.setDefaultCredential(kept, squeezeCenter());
    }
    struct OtherProgram {
        // Both atomics come before the thread because members are initialised in that order, and
        // the thread uses them as soon as it starts.
        std::atomic<bool> ending = false;
        std::atomic<int> changes = 0;
        std::thread thread{[this] {
            std::string problem;
            // Opens its own access to the keyring, as a separate program would, instead of sharing
            // a storage's. If that fails the loop does not run, changes stays 0 and the last check
            // of the test reports it.
            std::unique_ptr<SecretServiceKeyring> service = SecretServiceKeyring::open(problem);
            // Uses port 9001, a different space from the one the storages ask about, so its coming
            // and going must not alter their answers.
            StoredCredential passing{squeezeCenter(9001), URLCredential("other", "comes-and-goes", Persistence::Permanent),
                                     true};
            while (service && !ending) {
                service->store(passing, problem);
                service->remove(passing.space, "other", problem);
                ++changes;
            }
        }};
        // The flag has to be set before the join, or the join would wait for ever. Without the
        // join, destroying a running std::thread would end the program, and this also covers a
        // test that returns early from a failed assertion.
        ~OtherProgram() {
            ending = true;
            thread.join();
        }
    } other;
    // Repeated because a read only now and then meets a change half done; a single one could pass
    // by luck.
    for (int read = 0; read < 20; ++read) {
        SCOPED_TRACE(read);
        LogCapture log;
        URLCredentialStorage storage(path);
        ASSERT_TRUE(awaitReady(storage));
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(squeezeCenter()), kept);
        // One such line for each storage, written when the keyring is used, so none of them gave
        // up and turned to the file.
        EXPECT_EQ(log.count("Credentials are kept in the desktop's keyring"), 1u) << testing::PrintToString(log.lines());
    }
    // Makes sure the other thread really changed something; otherwise the reads above had no
    // rival.
    EXPECT_GT(other.changes, 0);
}

// The run's end waits for the keyring to take what it was given; what it
// has not taken by the deadline (it answers late) is kept in the file, one
// log line saying so, and a later run finds it.
TEST(CredentialTest, TheEndWaitsForTheKeyringAndKeepsInTheFileWhatItHasNotTakenByThen) {
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning()) << keyring.daemonLog();
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "ending-credentials.plist");
    URLCredential taken("admin", "taken-in-time", Persistence::Permanent);
    URLCredential late("listener", "typed-at-the-end", Persistence::Permanent);
    {
        LogCapture log;
        URLCredentialStorage storage(path);
        ASSERT_TRUE(awaitReady(storage));
        storage.setDefaultCredential(taken, squeezeCenter());
        // A generous deadline, so finish returns with the keyring already holding the item, which
        // the next line checks without running the main loop.
        storage.finish(WorkerThreads::after(kPatience));
        ASSERT_EQ(keyring.items("org.hovra.Hovra.Credential").size(), 1u);

        // From here the keyring gives no answer, so the next credential cannot be taken before the
        // short deadline.
        keyring.pause();
        storage.setDefaultCredential(late, squeezeCenter(9001));
        // The end's bound passes while the keyring answers nothing.
        storage.finish(WorkerThreads::after(0.1));
        std::string text = fileText(path);
        // Only what the keyring has not confirmed goes to the file: the late credential is there,
        // while the one already taken is not copied.
        EXPECT_NE(text.find("typed-at-the-end"), std::string::npos) << text;
        EXPECT_EQ(text.find("taken-in-time"), std::string::npos) << text;
        EXPECT_EQ(log.count("Credentials are kept in " + path +
                            " (mode 0600): the keyring had not taken them by the end."),
                  1u)
            << testing::PrintToString(log.lines());
        // Comes before the block ends, so the storage is destroyed with a keyring that answers
        // again.
        keyring.resume();
    }
    URLCredentialStorage later(path);
    ASSERT_TRUE(awaitReady(later));
    EXPECT_EQ(later.defaultCredentialForProtectionSpace(squeezeCenter()), taken);
    // Either place may have supplied it, the file or the keyring once it resumed; what counts is
    // that the credential is not lost.
    EXPECT_EQ(later.defaultCredentialForProtectionSpace(squeezeCenter(9001)), late);
}

// A credential the file holds, and one set later, stay in the file (0600)
// where no keyring takes them, with one log line saying why; a later
// storage finds both.
TEST(CredentialTest, WhereNoKeyringTakesThemPermanentCredentialsStayInTheFile) {
    // The two locked cases differ in whether the keyring holds an item before it is locked, and
    // the log gives a different reason for each.
    enum class Desktop { NoBus, LockedKeyring, LockedKeyringHoldingOne };
    struct Case {
        const char* where;
        Desktop desktop;
        // The end of the expected log line without its full stop, which the check adds.
        const char* why;
    };
    const std::vector<Case> cases = {
        {"no session bus", Desktop::NoBus, "there is no session bus"},
        {"a locked keyring", Desktop::LockedKeyring,
         "the keyring did not take them (Cannot create an item in a locked collection)"},
        {"a locked keyring holding one", Desktop::LockedKeyringHoldingOne, "the keyring stays locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "unkept-credentials.plist");
        // All cases share one path, so what the case before left there has to go first.
        FileSystem::removeFile(path);
        URLCredential fromFile("admin", "kept-in-the-file", Persistence::Permanent);
        URLCredential typed("listener", "typed-at-the-prompt", Persistence::Permanent);
        // Set while this case has no keyring yet, so it is certain to begin in the file.
        URLCredentialStorage(path).setDefaultCredential(fromFile, squeezeCenter());
        // Stays null where there is no bus. Otherwise every case gets a keyring of its own, which
        // ends with its turn of the loop.
        std::unique_ptr<PrivateKeyring> keyring;
        if (c.desktop != Desktop::NoBus) {
            keyring = std::make_unique<PrivateKeyring>();
            ASSERT_TRUE(keyring->isRunning()) << keyring->daemonLog();
        }
        if (c.desktop == Desktop::LockedKeyringHoldingOne) {
            // Uses a file of its own so that "locked-away" cannot turn up in the file under test,
            // and is destroyed at the end of this block, before the keyring is locked.
            URLCredentialStorage other(path + ".other");
            ASSERT_TRUE(awaitReady(other));
            other.setCredential(URLCredential("earlier", "locked-away", Persistence::Permanent), squeezeCenter());
        }
        if (keyring) {
            // Has to follow the block above: once locked, the keyring takes no new item.
            ASSERT_TRUE(keyring->lock());
        }
        // Begins after the preparations, so their storages' lines are not counted with those of
        // the storage under test.
        LogCapture log;
        {
            URLCredentialStorage storage(path);
            ASSERT_TRUE(awaitReady(storage));
            storage.setDefaultCredential(typed, squeezeCenter(9001));
        }
        // The beginning and the reason are checked apart, as each must occur exactly once. A
        // storage that logged again for the second credential would fail here.
        EXPECT_EQ(log.count("Credentials are kept in " + path + " (mode 0600): "), 1u)
            << testing::PrintToString(log.lines());
        EXPECT_EQ(log.count(std::string(c.why) + "."), 1u) << testing::PrintToString(log.lines());
        EXPECT_EQ(permissionsOf(path), 0600u);
        // Both the credential that began in the file and the one set after the keyring's refusal
        // have to be in it.
        std::string text = fileText(path);
        for (const char* password : {"kept-in-the-file", "typed-at-the-prompt"})
            EXPECT_NE(text.find(password), std::string::npos) << password << " in " << text;
        // Faces the same missing or locked keyring, so both credentials can only have come from
        // the file.
        URLCredentialStorage later(path);
        ASSERT_TRUE(awaitReady(later));
        EXPECT_EQ(later.defaultCredentialForProtectionSpace(squeezeCenter()), fromFile);
        EXPECT_EQ(later.defaultCredentialForProtectionSpace(squeezeCenter(9001)), typed);
    }
}

TEST(CredentialTest, ChallengeResponsesNameTheirSpace) {
    struct Case {
        int status;
        std::vector<std::string> fields;
        // Empty where the response must yield no protection space; realm and proxy are then not
        // looked at.
        std::optional<Method> method;
        std::string realm;
        bool proxy;
    };
    // Where one field offers Basic and Digest, Digest is chosen along with its own realm, "d".
    // Negotiate is passed over, so the Basic challenge in the second field is used, and alone it
    // yields nothing. A scheme without a realm gives an empty one, and a 200 is no challenge even
    // when it has the header.
    const std::vector<Case> cases = {
        {401, {"Basic realm=\"SqueezeCenter\""}, Method::HTTPBasic, "SqueezeCenter", false},
        {401, {"basic realm=Music"}, Method::HTTPBasic, "Music", false},
        {401, {"Basic realm=\"say \\\"hi\\\", please\""}, Method::HTTPBasic, "say \"hi\", please", false},
        {401, {"Basic"}, Method::HTTPBasic, "", false},
        {401, {"Basic realm=\"b\", Digest realm=\"d\", nonce=\"n\""}, Method::HTTPDigest, "d", false},
        {401, {"Negotiate abc==", "Basic realm=\"second field\""}, Method::HTTPBasic, "second field", false},
        {407, {"Basic realm=\"proxy\""}, Method::HTTPBasic, "proxy", true},
        {401, {"Negotiate abc=="}, std::nullopt, "", false},
        {401, {}, std::nullopt, "", false},
        {200, {"Basic realm=\"x\""}, std::nullopt, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.empty() ? "(none)" : c.fields[0]);
        HTTPHeaderFields headers;
        // A proxy's challenge comes with status 407 in a header of its own. Several challenges are
        // added as separate fields of the same name, as a server may send them.
        for (const auto& field : c.fields) headers.add(c.status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", field);
        URLResponse response(*URL::create("http://Server:9000/jsonrpc.js"), c.status, headers);
        auto space = URLAuthenticationChallenge::protectionSpaceForResponse(response);
        // Fatal, because past this point either both have a value or neither has, and the checks
        // below dereference both.
        ASSERT_EQ(space.has_value(), c.method.has_value());
        if (!space) continue;
        EXPECT_EQ(space->authenticationMethod(), *c.method);
        EXPECT_EQ(space->realm(), c.realm);
        EXPECT_EQ(space->isProxy(), c.proxy);
        // The URL spells the host "Server"; the space holds it in lower case, so that spelling
        // cannot split one server's credentials in two.
        EXPECT_EQ(space->host(), "server");
        EXPECT_EQ(space->port(), 9000);
        EXPECT_EQ(space->protocol(), "http");
    }
}

}  // namespace
}  // namespace hv
