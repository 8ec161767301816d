#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// One account request as the service received it: a command whose words
// carry "email:" or "password:", with the service's verdict on its signature.
struct FakeAccountRequest {
    Value words;
    std::optional<std::string> email;
    std::optional<std::string> password;
    std::string clientId;  // the "client_id:" word's value
    std::string sig;       // the "sig:" word's value
    bool signatureValid = false;
};

// The online account service on 127.0.0.1: a music server on the real wire
// (FakeMusicServer: JSON-RPC, CometD, streaming connection) that
// - answers the "register" menu query of the set-up window,
// - checks the signature of every account request against the program's
//   client id and the shared secret, answering a signed one with a menu of
//   one item and refusing a badly signed one as the server refuses what it
//   cannot dispatch,
// - lists players in its server status, those not yet registered with
//   "must_register".
// Every method may be called from the test's thread.
class FakeAccountService {
public:
    static constexpr const char* ClientId = "5c1e9a07d3b2f48e61a0c7d95b3e2f14a8c60d7b";
    static constexpr const char* Secret = "e04b7c2d91f8a3650c2e9d41b7f6a08c3d5e1b92";

    FakeAccountService();
    FakeAccountService(const FakeAccountService&) = delete;
    FakeAccountService& operator=(const FakeAccountService&) = delete;

    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return server_.port(); }
    // The wire underneath, for scripting more and reading what arrived.
    FakeMusicServer& server() { return server_; }

    // The signature the service expects of a request with these values.
    static std::string expectedSignature(const std::string& clientId, const std::optional<std::string>& email,
                                         const std::optional<std::string>& password);

    std::vector<FakeAccountRequest> accountRequests() const;
    // Runs the calling thread's loop until `count` account requests arrived.
    bool waitForAccountRequests(size_t count, TimeInterval timeout = patience());

    // Adds a player to the server status (pushed to its subscribers).
    void addPlayer(const std::string& playerId, const std::string& name, bool mustRegister);

private:
    FakeReply answerAccountRequest(const FakeCommand& command);
    void scriptStatus();

    FakeMusicServer server_;
    mutable std::mutex mutex_;
    std::vector<FakeAccountRequest> requests_;
    Value players_ = Value::array();
};

}  // namespace hv
