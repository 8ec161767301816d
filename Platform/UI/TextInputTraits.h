#pragma once

#include <string>

namespace hv {

// How a text field asks the keyboard to be: its layout, its return key's
// title, correction and capitalisation. The desktop types with a real
// keyboard, so they are kept and shown in the dumped tree.
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Next, Done, Search, Send, Join };
enum class TextAutocorrectionType { Default, No, Yes };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;

    // "keyboard=NumberPad return=Done ..." for what differs from the defaults.
    std::string described() const;
};

}  // namespace hv
