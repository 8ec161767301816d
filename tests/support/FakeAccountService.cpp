/*
 * Plays the online account service by scripting a fake music server. The constructor scripts the
 * register menu, a handler for commands that carry an email or password word, and the server
 * status. The handler works out the signature it expects, records the request with its verdict,
 * and then accepts or refuses it. mutex_ guards the recorded requests and the players, and each
 * lock is released before the music server is called.
 */
#include "tests/support/FakeAccountService.h"

#include "Platform/Foundation/Crypto.h"

namespace hv {

namespace {

// The value of the first "name:value" word of that name.
std::optional<std::string> parameter(const Value& words, std::string_view name) {
    for (const Value& word : words.items()) {
        if (!word.isString()) continue;
        const std::string& text = word.string();
        // The length check keeps text[name.size()] inside the text, and the colon check keeps a
        // longer word with the same beginning from matching. "client_id:abc" gives "abc"; "email:"
        // gives an empty text, which still counts as present.
        if (text.size() > name.size() && text.compare(0, name.size(), name) == 0 && text[name.size()] == ':')
            return text.substr(name.size() + 1);
    }
    return std::nullopt;
}

bool isAccountRequest(const FakeCommand& command) {
    return parameter(command.words, "email") || parameter(command.words, "password");
}

// The set-up window's menu: where the user gives the account's address and password.
Value registerMenu() {
    Value items = Value::array({
        Value::dictionary({{"text", "Email address"}, {"input", Value::dictionary({{"len", 1}})}}),
        Value::dictionary({{"text", "Password"}, {"input", Value::dictionary({{"len", 1}})}}),
    });
    return Value::dictionary({{"count", 2}, {"offset", 0}, {"item_loop", items}});
}

Value registeredMenu() {
    Value items = Value::array({Value::dictionary({{"text", "This device is registered."}})});
    return Value::dictionary({{"count", 1}, {"offset", 0}, {"item_loop", items}});
}

}  // namespace

FakeAccountService::FakeAccountService() {
    server_.scriptCommand({"register"}, registerMenu());
    // The handler keeps this, which stays right because the class cannot be copied.
    server_.scriptCommand(isAccountRequest, [this](const FakeCommand& command) { return answerAccountRequest(command); });
    scriptStatus();
}

bool FakeAccountService::start(uint16_t port) { return server_.start(port); }

void FakeAccountService::stop() { server_.stop(); }

std::string FakeAccountService::expectedSignature(const std::string& clientId,
                                                  const std::optional<std::string>& email,
                                                  const std::optional<std::string>& password) {
    // Names and values are joined without separators, in this fixed order, with the secret last:
    // client id "c1" and email "e" without a password give "client_idc1emaile" plus the secret. An
    // absent value leaves out its name too, while an empty one keeps the name.
    std::string text = "client_id" + clientId;
    if (email) text += "email" + *email;
    if (password) text += "password" + *password;
    text += Secret;
    auto digest = Crypto::sha1(text);
    return Crypto::hexString(digest.data(), digest.size());
}

FakeReply FakeAccountService::answerAccountRequest(const FakeCommand& command) {
    FakeAccountRequest request;
    request.words = command.words.deepCopy();
    request.email = parameter(command.words, "email");
    request.password = parameter(command.words, "password");
    request.clientId = parameter(command.words, "client_id").value_or("");
    request.sig = parameter(command.words, "sig").value_or("");
    // Both must hold: a request signed correctly for another client id is refused.
    request.signatureValid = request.clientId == ClientId &&
                             request.sig == expectedSignature(request.clientId, request.email, request.password);
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply and whatever the verdict, so refused requests count as well.
        requests_.push_back(request);
    }
    return request.signatureValid ? FakeReply::result(registeredMenu()) : FakeReply::notDispatchable();
}

std::vector<FakeAccountRequest> FakeAccountService::accountRequests() const {
    std::lock_guard lock(mutex_);
    std::vector<FakeAccountRequest> copies = requests_;
    // Copied deeply under the lock, so the caller's words are apart from the record.
    for (auto& request : copies) request.words = request.words.deepCopy();
    return copies;
}

bool FakeAccountService::waitForAccountRequests(size_t count, TimeInterval timeout) {
    // The condition takes the lock anew at each check, and more requests than asked for also
    // satisfy it.
    return server_.waitFor([&] { return accountRequests().size() >= count; }, timeout);
}

void FakeAccountService::addPlayer(const std::string& playerId, const std::string& name, bool mustRegister) {
    Value player = Value::dictionary({{"playerid", playerId}, {"name", name}, {"connected", 1}});
    // A registered player has no such key at all, rather than a 0.
    if (mustRegister) player.setObject(1, "must_register");
    {
        std::lock_guard lock(mutex_);
        players_.addObject(player);
    }
    // Called outside the block above because it locks mutex_ itself, and a std::mutex cannot be
    // locked twice by one thread.
    scriptStatus();
}

void FakeAccountService::scriptStatus() {
    Value players;
    {
        std::lock_guard lock(mutex_);
        // A deep copy, so that a later addPlayer does not alter the reply already handed to the
        // server.
        players = players_.deepCopy();
    }
    server_.scriptCommand({"serverstatus"},
                          Value::dictionary({{"player count", int(players.count())}, {"players_loop", players}}));
}

}  // namespace hv
