#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// A command as the fake server received it, over JSON-RPC or CometD.
struct FakeCommand {
    std::string playerId;  // "" for server-wide commands
    Value words;           // the command words as sent (an array)
    std::string clientId;  // the CometD client, "" over JSON-RPC

    // Word i as text ("0" for the number 0); "" past the end.
    std::string word(size_t index) const;
    // Whether the words begin with these texts (numbers compare as text).
    bool startsWith(const std::vector<std::string>& prefix) const;
};

// What a scripted command answers.
class FakeReply {
public:
    enum class Kind { Result, NotDispatchable, NoAnswer };

    // The command's result: JSON-RPC "result", CometD "data".
    static FakeReply result(Value value);
    // What the server does with commands it cannot dispatch (unknown command,
    // unknown player): over JSON-RPC the connection is closed without a byte;
    // over CometD the request fails with the error text.
    static FakeReply notDispatchable(std::string cometdError = "invalid request");
    // A command that acts for a player asked without one.
    static FakeReply missingClient() { return notDispatchable("invalid request: Missing client!"); }
    // Nothing at all, the connection stays open (the server's behaviour for a
    // body its JSON parser dies on).
    static FakeReply noAnswer();

    Kind kind() const { return kind_; }
    const Value& value() const { return value_; }
    // Why a command was not dispatched, as a CometD reply says it.
    const std::string& cometdError() const { return cometdError_; }

private:
    Kind kind_ = Kind::NotDispatchable;
    Value value_;
    std::string cometdError_ = "invalid request";
};

using FakeCommandMatcher = std::function<bool(const FakeCommand&)>;
using FakeCommandHandler = std::function<FakeReply(const FakeCommand&)>;

// The scripted commands of the fake server. A command is answered by the
// most recently added script that matches it, else by the fallback; nothing
// answering means "not dispatchable", as on the real server.
class FakeCommandTable {
public:
    void add(FakeCommandMatcher matches, FakeCommandHandler handler);
    FakeReply answer(const FakeCommand& command) const;
    // A command that came from a client: kept on record, then answered.
    FakeReply receive(const FakeCommand& command);
    // The commands received, in arrival order (any thread).
    std::vector<FakeCommand> received() const;
    void clearReceived();
    // Forgets the scripts (not the fallback).
    void clear();
    // Answers what no script matches (the player model).
    void setFallback(FakeCommandHandler handler);

private:
    struct Script {
        FakeCommandMatcher matches;
        FakeCommandHandler handler;
    };
    std::vector<Script> scripts_;
    FakeCommandHandler fallback_;
    mutable std::mutex receivedMutex_;
    std::vector<FakeCommand> received_;
};

}  // namespace hv
