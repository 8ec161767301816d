/*
 * Matches a command's words against scripts and turns the outcome into a reply object. receive()
 * puts a copy of the command on record and then hands it to answer(), which tries the scripts
 * before the fallback. The record has its own mutex, which received() and clearReceived() also
 * take.
 */
#include "tests/support/FakeCommandTable.h"

#include <utility>

namespace hv {

std::string FakeCommand::word(size_t index) const {
    Value item = words.objectAtIndex(index);
    return item.isString() || item.isNumber() ? item.stringValue() : std::string();
}

bool FakeCommand::startsWith(const std::vector<std::string>& prefix) const {
    if (!words.isArray() || words.count() < prefix.size()) return false;
    // An item that is neither a string nor a number reads as "", so it equals an empty prefix
    // text. An empty prefix matches any array.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (word(i) != prefix[i]) return false;
    return true;
}

FakeReply FakeReply::result(Value value) {
    FakeReply reply;
    reply.kind_ = Kind::Result;
    reply.value_ = std::move(value);
    return reply;
}

FakeReply FakeReply::notDispatchable(std::string cometdError) {
    FakeReply reply;
    reply.cometdError_ = std::move(cometdError);
    return reply;
}

FakeReply FakeReply::noAnswer() {
    FakeReply reply;
    reply.kind_ = Kind::NoAnswer;
    return reply;
}

void FakeCommandTable::add(FakeCommandMatcher matches, FakeCommandHandler handler) {
    scripts_.push_back({std::move(matches), std::move(handler)});
}

FakeReply FakeCommandTable::answer(const FakeCommand& command) const {
    // Going backwards lets a test override an earlier script by adding a new one, without removing
    // the old.
    for (auto script = scripts_.rbegin(); script != scripts_.rend(); ++script)
        if (script->matches(command)) return script->handler(command);
    return fallback_ ? fallback_(command) : FakeReply::notDispatchable();
}

FakeReply FakeCommandTable::receive(const FakeCommand& command) {
    {
        // The lock ends before answer() runs, so a handler may call received() or clearReceived()
        // without deadlocking.
        std::lock_guard lock(receivedMutex_);
        received_.push_back({command.playerId, command.words.deepCopy(), command.clientId});
    }
    return answer(command);
}

std::vector<FakeCommand> FakeCommandTable::received() const {
    std::lock_guard lock(receivedMutex_);
    std::vector<FakeCommand> copies;
    for (const FakeCommand& command : received_)
        copies.push_back({command.playerId, command.words.deepCopy(), command.clientId});
    return copies;
}

void FakeCommandTable::clearReceived() {
    std::lock_guard lock(receivedMutex_);
    received_.clear();
}

void FakeCommandTable::clear() { scripts_.clear(); }

void FakeCommandTable::setFallback(FakeCommandHandler handler) { fallback_ = std::move(handler); }

}  // namespace hv
