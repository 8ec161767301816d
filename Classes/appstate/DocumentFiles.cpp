#include "DocumentFiles.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

namespace {

// File names come from the system's own code; one that would leave the
// documents directory is refused rather than followed.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The path of the named file in the documents directory, empty when there is none.
std::string documentsPath(const std::string& fileName) {
    if (!isPlainFileName(fileName)) {
        HVLog("Invalid data file name: %s", fileName.c_str());
        return "";
    }
    std::string documents = FileSystem::documentsDirectory();
    if (documents.empty()) {
        HVLog("Documents directory not found!");
        return "";
    }
    return FileSystem::joinPath(documents, fileName);
}

}  // namespace

bool DocumentFiles::write(const std::vector<uint8_t>& data, const std::string& fileName) {
    std::string path = documentsPath(fileName);
    return !path.empty() && FileSystem::writeFileAtomically(path, data);
}

std::optional<std::vector<uint8_t>> DocumentFiles::read(const std::string& fileName) {
    if (!isPlainFileName(fileName)) return std::nullopt;
    std::string documents = FileSystem::documentsDirectory();
    if (documents.empty()) return std::nullopt;
    return FileSystem::readFile(FileSystem::joinPath(documents, fileName));
}

void DocumentFiles::remove(const std::string& fileName) {
    std::string path = documentsPath(fileName);
    if (!path.empty()) FileSystem::removeFile(path);
}

}  // namespace hv
