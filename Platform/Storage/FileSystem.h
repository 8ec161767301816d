#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// Where the application keeps its data, and whole-file reads and writes.
// Data lives under HOVRA_HOME (default $XDG_DATA_HOME/hovra, else
// ~/.local/share/hovra): the defaults file, the credentials, Documents/ and
// caches, all of them the user's alone. Any thread.
namespace FileSystem {

// What the program writes holds its user's servers, state and passwords.
constexpr mode_t kOwnerOnlyFileMode = 0600;

// The data directory. On the first use of each path in a run it is made
// (owner only), an existing one that others could enter is closed to them
// (unless it is another user's or a shared sticky directory such as /tmp),
// and temporary files that a killed writer left in it and in its Documents/
// are removed.
std::string homeDirectory();
// The data directory's path as configured, neither made nor prepared: for
// naming it while another run of the program may be working in it.
std::string configuredHomeDirectory();
// Created on first use; empty when it cannot be made.
std::string documentsDirectory();
std::string temporaryDirectory();  // $TMPDIR, else /tmp
std::string defaultsFilePath();
// Overrides HOVRA_HOME for the rest of the run (the program's --data option, tests).
void setHomeDirectory(const std::string& path);

std::optional<std::vector<uint8_t>> readFile(const std::string& path);
// Writes to a new temporary file beside the target, made with the mode from
// its creation on (the umask may narrow it further), syncs it, then renames
// it over the target. On failure the temporary file is removed and the
// target left as it was.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         mode_t mode = kOwnerOnlyFileMode);
// Called with the temporary file's path once it is written, before the rename.
void setTemporaryFileObserverForTesting(std::function<void(const std::string& temporaryPath)> observer);
bool removeFile(const std::string& path);
bool fileExists(const std::string& path);
// Like mkdir -p; the directories it makes are the owner's alone.
bool makeDirectories(const std::string& path);
std::string joinPath(const std::string& directory, const std::string& name);

}  // namespace FileSystem

}  // namespace hv
