#pragma once

#include <string>
#include <vector>

#include "Platform/Net/StoredCredential.h"

namespace hv {

// The property-list file of the permanent credentials that no keyring
// keeps, readable by its owner alone (0600) from the moment it is made: one
// dictionary per credential with its space, user, password and whether it
// is the space's default. Used under its owner's lock.
class CredentialsFile {
public:
    explicit CredentialsFile(std::string path);

    const std::string& path() const { return path_; }
    // None when there is no file, or it is unreadable (said in the log).
    std::vector<StoredCredential> read();
    // Replaces the file's credentials when they differ from those read or
    // written last: no file is made for none.
    void write(const std::vector<StoredCredential>& credentials);

private:
    std::string path_;
    // The file's bytes as last read or written: no file reads as no credentials.
    std::vector<uint8_t> known_;
};

}  // namespace hv
