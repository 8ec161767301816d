/*
 * Reads a kernel text table from its default path, or from an overriding one, and splits such text
 * into rows of words.
 */
#include "KernelTableFile.h"

#include <sstream>

#include "Platform/Storage/FileSystem.h"

namespace hv {

void KernelTableFile::setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    overriddenPath_ = path;
}

std::string KernelTableFile::path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overriddenPath_.empty() ? defaultPath_ : overriddenPath_;
}

std::optional<std::string> KernelTableFile::read() const {
    // path() returns a copy, so the lock is not held while the file is read.
    auto bytes = FileSystem::readFile(path());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::vector<std::string>> KernelTableFile::rows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        // An empty line still gives a row, without words, so code that indexes columns must check
        // the row's size first.
        std::vector<std::string>& fields = rows.emplace_back();
        for (std::string word; words >> word;) fields.push_back(word);
    }
    return rows;
}

}  // namespace hv
