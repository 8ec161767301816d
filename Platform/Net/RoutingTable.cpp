/*
 * Turns the text of the kernel's route table into Route values. routes() reads the whole file
 * through one shared KernelTableFile, whose path setPath() changes, and hands the text to parse(),
 * which needs no file. A row counts only if each field it uses passes a strict number check.
 */
#include "RoutingTable.h"

#include <cctype>
#include <optional>

#include "Platform/Net/KernelTableFile.h"

namespace hv {

namespace {

KernelTableFile& routeTableFile() {
    // Never deleted, so a thread that still reads routes while the process exits finds it alive.
    static KernelTableFile* file = new KernelTableFile(RoutingTable::DefaultPath);
    return *file;
}

std::optional<unsigned long> hexNumber(const std::string& text, size_t maxDigits) {
    // std::stoul throws on text without a number; these checks leave it only digits, and few
    // enough to fit.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    for (unsigned char c : text)
        if (!std::isxdigit(c)) return std::nullopt;
    return std::stoul(text, nullptr, 16);
}

std::optional<int> decimalNumber(const std::string& text) {
    // Nine digits reach 999999999 at most, which fits an int.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return std::nullopt;
    return std::stoi(text);
}

}  // namespace

void RoutingTable::setPath(const std::string& path) { routeTableFile().setPath(path); }

std::string RoutingTable::path() { return routeTableFile().path(); }

std::vector<Route> RoutingTable::routes() {
    auto text = routeTableFile().read();
    return text ? parse(*text) : std::vector<Route>();
}

std::vector<Route> RoutingTable::parse(std::string_view text) {
    std::vector<Route> routes;
    for (const std::vector<std::string>& fields : KernelTableFile::rows(text)) {
        // The mask, at index 7, is the last field used.
        if (fields.size() < 8) continue;
        // The kernel prints each address word as the machine holds it, so the
        // number read back is already in network byte order; the header
        // line fails these tests.
        auto destination = hexNumber(fields[1], 8);
        auto gateway = hexNumber(fields[2], 8);
        auto flags = hexNumber(fields[3], 4);
        auto metric = decimalNumber(fields[6]);
        auto mask = hexNumber(fields[7], 8);
        if (!destination || !gateway || !flags || !metric || !mask) continue;
        Route route;
        route.interfaceName = fields[0];
        route.destination = uint32_t(*destination);
        route.gateway = uint32_t(*gateway);
        route.flags = unsigned(*flags);
        route.metric = *metric;
        route.mask = uint32_t(*mask);
        routes.push_back(std::move(route));
    }
    return routes;
}

}  // namespace hv
