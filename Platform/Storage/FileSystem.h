#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// Where the application keeps its data, and whole-file reads and writes.
// Data lives under HOVRA_HOME (default $XDG_DATA_HOME/hovra, else
// ~/.local/share/hovra): the defaults file, Documents/ and caches. Any thread.
namespace FileSystem {

std::string homeDirectory();
// Created on first use; empty when it cannot be made.
std::string documentsDirectory();
std::string temporaryDirectory();  // $TMPDIR, else /tmp
std::string defaultsFilePath();
// Overrides HOVRA_HOME for the rest of the run (the program's --data option, tests).
void setHomeDirectory(const std::string& path);

std::optional<std::vector<uint8_t>> readFile(const std::string& path);
// Writes to a temporary file beside the target, then renames it over the target.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
bool removeFile(const std::string& path);
bool fileExists(const std::string& path);
bool makeDirectories(const std::string& path);
std::string joinPath(const std::string& directory, const std::string& name);

}  // namespace FileSystem

}  // namespace hv
