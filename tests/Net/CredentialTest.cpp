#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/FileModes.h"

namespace hv {
namespace {

using Method = URLProtectionSpace::AuthenticationMethod;
using Persistence = URLCredential::Persistence;

URLProtectionSpace squeezeCenter(int port = 9000) {
    return URLProtectionSpace("Music.Local", port, "HTTP", "SqueezeCenter", Method::HTTPBasic);
}

TEST(CredentialTest, BasicAuthorizationIsBase64OfUserAndPassword) {
    EXPECT_EQ(URLCredential("user", "secret", Persistence::None).basicAuthorization(), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_FALSE(URLCredential("user", "", Persistence::None).hasPassword());
}

TEST(CredentialTest, StorageKeepsCredentialsBySpaceAndPersistence) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "test-credentials.plist");
    URLCredential permanent("admin", "p1", Persistence::Permanent);
    URLCredential session("guest", "p2", Persistence::ForSession);
    {
        URLCredentialStorage storage(path);
        storage.setDefaultCredential(permanent, squeezeCenter());
        storage.setCredential(session, squeezeCenter());
        storage.setCredential(URLCredential("nobody", "p3", Persistence::None), squeezeCenter());
        // Host and protocol case do not matter; port, realm and method do.
        URLProtectionSpace sameSpace("music.local", 9000, "http", "SqueezeCenter", Method::HTTPBasic);
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(sameSpace), permanent);
        EXPECT_EQ(storage.credentialsForProtectionSpace(sameSpace).size(), 2u);
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(squeezeCenter(9001)), std::nullopt);
        EXPECT_EQ(storage.defaultCredentialForProtectionSpace(
                      URLProtectionSpace("music.local", 9000, "http", "Other", Method::HTTPBasic)),
                  std::nullopt);
    }
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A later run finds the permanent credential, and only that one.
    URLCredentialStorage reread(path);
    EXPECT_EQ(reread.defaultCredentialForProtectionSpace(squeezeCenter()), permanent);
    auto all = reread.credentialsForProtectionSpace(squeezeCenter());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.begin()->first, "admin");

    reread.removeCredential(permanent, squeezeCenter());
    EXPECT_EQ(reread.defaultCredentialForProtectionSpace(squeezeCenter()), std::nullopt);
    EXPECT_TRUE(URLCredentialStorage(path).credentialsForProtectionSpace(squeezeCenter()).empty());
}

TEST(CredentialTest, TheCredentialsFileIsNeverReadableByOthers) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "opened-credentials.plist");
    URLCredentialStorage(path).setCredential(URLCredential("admin", "p1", Persistence::Permanent), squeezeCenter());
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);

    TemporaryFileWatch watch;
    URLCredentialStorage(path).setCredential(URLCredential("guest", "p2", Persistence::Permanent), squeezeCenter());
    ASSERT_EQ(watch.sightings().size(), 1u);
    EXPECT_EQ(watch.sightings()[0].mode, 0600u);
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(URLCredentialStorage(path).credentialsForProtectionSpace(squeezeCenter()).size(), 2u);
}

TEST(CredentialTest, UnreadableCredentialsFileStartsEmpty) {
    std::string path = FileSystem::joinPath(FileSystem::homeDirectory(), "broken-credentials.plist");
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, {'n', 'o', 'p', 'e'}));
    URLCredentialStorage storage(path);
    EXPECT_TRUE(storage.credentialsForProtectionSpace(squeezeCenter()).empty());
    storage.setDefaultCredential(URLCredential("a", "b", Persistence::Permanent), squeezeCenter());
    EXPECT_TRUE(URLCredentialStorage(path).defaultCredentialForProtectionSpace(squeezeCenter()));
}

TEST(CredentialTest, ChallengeResponsesNameTheirSpace) {
    struct Case {
        int status;
        std::vector<std::string> fields;
        std::optional<Method> method;
        std::string realm;
        bool proxy;
    };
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
        for (const auto& field : c.fields) headers.add(c.status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", field);
        URLResponse response(*URL::create("http://Server:9000/jsonrpc.js"), c.status, headers);
        auto space = URLAuthenticationChallenge::protectionSpaceForResponse(response);
        ASSERT_EQ(space.has_value(), c.method.has_value());
        if (!space) continue;
        EXPECT_EQ(space->authenticationMethod(), *c.method);
        EXPECT_EQ(space->realm(), c.realm);
        EXPECT_EQ(space->isProxy(), c.proxy);
        EXPECT_EQ(space->host(), "server");
        EXPECT_EQ(space->port(), 9000);
        EXPECT_EQ(space->protocol(), "http");
    }
}

}  // namespace
}  // namespace hv
