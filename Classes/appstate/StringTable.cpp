/*
 * Keeps one process-wide dictionary of texts, filled from the resource file and from server
 * replies, with lookups falling back to the caller's default. Later writes replace earlier ones
 * token by token, so loadResourceTexts has to run before add for the server's texts to win. Only
 * add runs the change hook; loading the resource and removing tokens do not.
 */
#include "StringTable.h"

#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Storage/Bundle.h"

namespace hv {

namespace {

struct Table {
    Value texts = Value::dictionary();
    HookSlot<std::function<void()>> changeHook;
};

Table& state() {
    static Table* shared = new Table;
    return *shared;
}

}  // namespace

std::string StringTable::text(std::string_view token, std::string_view defaultText) {
    Value text = state().texts.objectForKey(token);
    if (text.isString() && !text.str().empty()) return text.string();
    return std::string(defaultText);
}

Value StringTable::table() { return state().texts; }

void StringTable::add(const Value& dictionary) {
    if (!dictionary.isDictionary()) return;
    Value& texts = state().texts;
    for (const auto& [token, text] : dictionary.entries()) {
        // A null value is skipped, and the token keeps its earlier text.
        if (!text.isNull()) texts.setObject(text, token);
    }
    // Copied, so a hook that replaces itself is not destroyed while it runs.
    if (auto hook = state().changeHook.get()) hook();
}

void StringTable::addFromReply(const Value& reply) {
    if (!reply.isDictionary()) return;
    Value data = reply.objectForKey("data");
    // An empty "data" dictionary still runs the change hook through add; a reply without the
    // dictionary does not.
    if (data.isDictionary()) add(data);
}

void StringTable::loadResourceTexts() {
    Value strings = dictionaryFromTabSeparatedFile(Bundle::resourcePath("strings.txt"));
    if (!strings.isDictionary()) return;
    const Value language(Bundle::preferredLanguageCode());
    Value& texts = state().texts;
    // No fall-back to another language: a token without this one keeps what the table held.
    for (const auto& [token, translations] : strings.entries()) {
        Value text = translations.objectForKey(language);
        if (!text.isNil()) texts.setObject(text, token);
    }
}

void StringTable::remove(const Value& token) {
    if (!token.isNil()) state().texts.removeObjectForKey(token);
}

void StringTable::removeAll(const Value& tokens) {
    for (const Value& token : tokens.items()) remove(token);
}

Registration StringTable::setChangeHook(std::function<void()> hook) {
    return state().changeHook.install(std::move(hook));
}

void StringTable::resetForTesting() { state() = Table(); }

}  // namespace hv
