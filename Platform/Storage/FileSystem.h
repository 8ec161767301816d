#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// Where the application keeps its data and its temporary files, and
// whole-file reads and writes. Data lives under HOVRA_HOME (default
// $XDG_DATA_HOME/hovra, else ~/.local/share/hovra): the defaults file, the
// credentials, Documents/ and caches, all of them the user's alone; the
// temporary directory is the user's alone too. Any thread.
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
// The program's own temporary directory (the covers' disk caches), as the
// tablet gives each application one of its own: "hovra" in the session's
// runtime directory ($XDG_RUNTIME_DIR), else "hovra/tmp" in the user's
// cache directory ($XDG_CACHE_HOME, else ~/.cache), made owner only when
// missing. A place that is a symbolic link, is no directory, is another
// user's or open to others, or lies on a path another user could change
// (a directory of theirs, or one others may write to that is not sticky),
// is refused, named once in the log, and the next one is taken. The path
// comes with its links resolved, so that nothing reached through it later
// follows a link another user could swap. Empty when no place is usable:
// nothing is kept on disk then. The shared /tmp (and $TMPDIR) is not used.
std::string temporaryDirectory();
// Why the directory cannot hold what the program alone may read and write
// (the rules above); empty when it can.
std::string whyNotPrivate(const std::string& directory);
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
