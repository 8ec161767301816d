/*
 * Renders keyboard traits as a short text of name=value pairs, listing just those that differ from
 * a default-constructed TextInputTraits. Each enum has a switch that gives its value's name, and
 * described joins the results in a fixed order: keyboard, return, autocorrection, capitalization.
 * With all of them at their defaults the result is empty.
 */
#include "TextInputTraits.h"

namespace hv {

namespace {

const char* keyboardName(KeyboardType type) {
    switch (type) {
        case KeyboardType::ASCIICapable: return "ASCIICapable";
        case KeyboardType::NumbersAndPunctuation: return "NumbersAndPunctuation";
        case KeyboardType::URL: return "URL";
        case KeyboardType::NumberPad: return "NumberPad";
        case KeyboardType::PhonePad: return "PhonePad";
        case KeyboardType::EmailAddress: return "EmailAddress";
        case KeyboardType::DecimalPad: return "DecimalPad";
        default: return "Default";
    }
}

const char* returnKeyName(ReturnKeyType type) {
    switch (type) {
        case ReturnKeyType::Go: return "Go";
        case ReturnKeyType::Next: return "Next";
        case ReturnKeyType::Done: return "Done";
        case ReturnKeyType::Search: return "Search";
        case ReturnKeyType::Send: return "Send";
        case ReturnKeyType::Join: return "Join";
        default: return "Default";
    }
}

const char* correctionName(TextAutocorrectionType type) {
    switch (type) {
        case TextAutocorrectionType::No: return "No";
        case TextAutocorrectionType::Yes: return "Yes";
        default: return "Default";
    }
}

const char* capitalizationName(TextAutocapitalizationType type) {
    switch (type) {
        case TextAutocapitalizationType::None: return "None";
        case TextAutocapitalizationType::Words: return "Words";
        case TextAutocapitalizationType::AllCharacters: return "AllCharacters";
        // Sentences is the default trait here, and this enum has no Default value to name, so it
        // takes the fallback.
        default: return "Sentences";
    }
}

void appendSetting(std::string& text, const char* name, const char* value) {
    // The space goes before every setting but the first: "keyboard=URL" followed by return and Go
    // becomes "keyboard=URL return=Go", with none at either end.
    if (!text.empty()) text += ' ';
    text += std::string(name) + "=" + value;
}

}  // namespace

std::string TextInputTraits::described() const {
    // Comparing with a fresh object keeps the struct's initializers the one place where defaults
    // are set.
    const TextInputTraits defaults;
    std::string text;
    if (keyboardType != defaults.keyboardType) appendSetting(text, "keyboard", keyboardName(keyboardType));
    if (returnKeyType != defaults.returnKeyType) appendSetting(text, "return", returnKeyName(returnKeyType));
    if (autocorrectionType != defaults.autocorrectionType) {
        appendSetting(text, "autocorrection", correctionName(autocorrectionType));
    }
    if (autocapitalizationType != defaults.autocapitalizationType) {
        appendSetting(text, "capitalization", capitalizationName(autocapitalizationType));
    }
    return text;
}

}  // namespace hv
