/*
 * Finds the hardware address of an IPv4 neighbour in the kernel's text table. A lookup goes
 * through entries(), which reads the file and hands its text to parse(). The path is the one state
 * shared by all callers, held in a single KernelTableFile.
 */
#include "ArpTable.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "Platform/Net/KernelTableFile.h"

namespace hv {

namespace {

// Made on first use and not deleted, so it stays valid for threads that run while the process
// ends.
KernelTableFile& tableFile() {
    static KernelTableFile* file = new KernelTableFile(ArpTable::DefaultPath);
    return *file;
}

bool isIPv4(const std::string& text) {
    in_addr parsed;
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// Six hexadecimal pairs joined by ":", in lower case; nullopt otherwise.
std::optional<std::string> normalisedMAC(std::string text) {
    // Six pairs and five separators: 6 * 2 + 5 = 17.
    if (text.size() != 17) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        // Separators fall at 2, 5, 8, 11 and 14.
        bool separator = i % 3 == 2;
        if (separator ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    if (text == "00:00:00:00:00:00") return std::nullopt;
    return text;
}

}  // namespace

void ArpTable::setPath(const std::string& path) { tableFile().setPath(path); }

std::string ArpTable::path() { return tableFile().path(); }

std::map<std::string, std::string> ArpTable::entries() {
    auto text = tableFile().read();
    return text ? parse(*text) : std::map<std::string, std::string>();
}

std::optional<std::string> ArpTable::macForAddress(const std::string& ipv4) {
    auto table = entries();
    auto found = table.find(ipv4);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::map<std::string, std::string> ArpTable::parse(std::string_view text) {
    std::map<std::string, std::string> table;
    for (const std::vector<std::string>& fields : KernelTableFile::rows(text)) {
        // Address, hardware type, flags, hardware address: the header line
        // fails the address test.
        if (fields.size() < 4 || !isIPv4(fields[0])) continue;
        // ATF_COM (0x2) marks a completed entry.
        unsigned long flags = std::strtoul(fields[2].c_str(), nullptr, 16);
        // "0x2" and "0x6" pass; "0x0" is skipped.
        if ((flags & 0x2) == 0) continue;
        // A later row for the same address replaces the earlier one.
        if (auto mac = normalisedMAC(fields[3])) table[fields[0]] = *mac;
    }
    return table;
}

}  // namespace hv
