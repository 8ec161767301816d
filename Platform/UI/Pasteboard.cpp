/*
 * Keeps one shared text, with each call choosing between an installed desktop clipboard and a file
 * in the home directory. A write to the file posts the change notice itself, while a write to the
 * desktop returns before that step.
 */
#include "Pasteboard.h"

#include "ClipboardAccess.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::string Pasteboard::path() { return FileSystem::joinPath(FileSystem::homeDirectory(), "pasteboard.txt"); }

std::optional<std::string> Pasteboard::string() const {
    if (desktop_) return desktop_->string();
    auto bytes = FileSystem::readFile(path());
    // An empty file counts as holding no text, so storing "" reads back as none.
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void Pasteboard::setString(const std::string& text) {
    if (desktop_) return desktop_->setString(text);
    FileSystem::writeFileAtomically(path(), std::vector<uint8_t>(text.begin(), text.end()));
    announceNewText();
}

void Pasteboard::announceNewText() {
    NotificationCenter::defaultCenter().post(ChangedNotification, this,
                                             Value::dictionary({{TypesAddedKey, Value::array({TextType})}}));
}

}  // namespace hv
