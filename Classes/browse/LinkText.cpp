#include "LinkText.h"

#include <cstdio>

#include "Platform/Foundation/TextScan.h"

namespace hv {

bool LinkText::startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool LinkText::contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string LinkText::joined(const std::vector<std::string>& parts, std::string_view joiner) {
    std::string text;
    for (size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) text += joiner;
        text += parts[index];
    }
    return text;
}

std::string LinkText::percentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t index = 0; index < text.size(); ++index) {
        int high = index + 2 < text.size() && text[index] == '%' ? hexDigitValue(text[index + 1]) : -1;
        int low = high >= 0 ? hexDigitValue(text[index + 2]) : -1;
        if (low < 0) {
            decoded += text[index];
            continue;
        }
        decoded += char(high * 16 + low);
        index += 2;
    }
    return decoded;
}

std::string LinkText::percentEscaped(std::string_view text) {
    static constexpr std::string_view kNeverPlain = "\"#%<>[\\]^`{|}";
    std::string escaped;
    char hex[4];
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || kNeverPlain.find(char(c)) != std::string_view::npos) {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        } else {
            escaped += char(c);
        }
    }
    return escaped;
}

std::string LinkText::withoutMp3(const std::string& id) {
    bool tail = id.size() >= 5 && id.compare(id.size() - 4, 4, ".mp3") == 0;
    return tail ? id.substr(0, id.size() - 4) : id;
}

}  // namespace hv
