/*
 * Answers image requests by trying sources in a fixed order: whole responses, registered images,
 * then covers under the music path. A request that fits none gets no answer and is not recorded.
 * requests_ and paths_ grow and are cleared together, so one index means the same request in both.
 * Pictures are encoded once and reused.
 */
#include "tests/support/FakeArtwork.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Foundation/Clock.h"
#include "tests/support/FakeHttpResponses.h"

namespace hv {

namespace {

constexpr int UnsizedSide = 300;
constexpr int LargestSide = 1024;

constexpr std::string_view MusicPrefix = "/music/";

// The size in a cover name ("cover_150x150_f.png"), when it has one.
std::optional<std::pair<int, int>> sizeIn(const std::string& name) {
    size_t underscore = name.find('_');
    int width = 0, height = 0;
    // Both numbers must be read: "cover_150x150_f.png" gives 150 by 150 and ignores the rest,
    // while "cover_150.png" counts as having no size.
    if (underscore == std::string::npos || sscanf(name.c_str() + underscore, "_%dx%d", &width, &height) != 2)
        return std::nullopt;
    // Each side is held to 1 through 1024 by itself, so 2000x0 becomes 1024x1.
    return std::make_pair(std::clamp(width, 1, LargestSide), std::clamp(height, 1, LargestSide));
}

bool isCoverName(const std::string& name) { return name.rfind("cover", 0) == 0 || name.rfind("thumb", 0) == 0; }

}  // namespace

void FakeArtwork::setBroken(const std::string& id, bool broken) {
    if (broken) {
        broken_.insert(id);
    } else {
        broken_.erase(id);
    }
}

void FakeArtwork::serveImage(const std::string& target, FakeImageFormat format, int size) {
    registered_[target] = {format, std::clamp(size, 1, LargestSide)};
}

void FakeArtwork::serveResponse(const std::string& target, std::string response) {
    responses_[target] = std::move(response);
}

std::optional<FakeHttpAnswer> FakeArtwork::answer(const FakeHttpRequest& request) {
    // Matched by the whole target, query included, and looked up first, so it wins over an image
    // registered for the same target.
    if (auto response = responses_.find(request.target); response != responses_.end()) {
        requests_.push_back(request.target);
        paths_.push_back(request.path);
        return FakeHttpAnswer{response->second};
    }
    auto registered = registered_.find(request.target);
    // The path is the second choice, so an image registered without a query also answers requests
    // that carry one.
    if (registered == registered_.end()) registered = registered_.find(request.path);
    bool music = request.path.rfind(MusicPrefix, 0) == 0;
    if (registered == registered_.end() && !music) return std::nullopt;
    requests_.push_back(request.target);
    paths_.push_back(request.path);
    if (registered != registered_.end()) {
        const Registered& entry = registered->second;
        // Named by the registered key, not by the request, so the colour stays the same whatever
        // the query.
        return image(registered->first, entry.format, entry.size, entry.size);
    }

    // "/music/12/cover_150x150_f.png" leaves id "12" and name "cover_150x150_f.png". Without a
    // second slash the name is empty and the request ends in the 404 below, the one answer here
    // that closes the connection.
    std::string rest = request.path.substr(MusicPrefix.size());
    size_t slash = rest.find('/');
    std::string id = rest.substr(0, slash);
    std::string name = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    auto cover = covers_.find(id);
    if (cover == covers_.end() || !isCoverName(name))
        return FakeHttpAnswer{FakeHttpResponses::notFound(Clock::shared().date()), true};
    const FakeCover& found = cover->second;
    // Looked up by artwork id, not by the id in the path, so a broken cover is also broken when
    // asked for by a track's id.
    if (broken_.count(found.artworkId))
        return FakeHttpAnswer{FakeHttpResponses::file(FakeImages::contentType(found.format),
                                                      "<html><body>no picture here</body></html>\n",
                                                      Clock::shared().date())};
    auto size = sizeIn(name).value_or(std::make_pair(UnsizedSide, UnsizedSide));
    return image(found.artworkId, found.format, size.first, size.second);
}

int FakeArtwork::requestCount(const std::string& targetOrPath) const {
    int count = 0;
    // A request counts once even when its target and path are the same text.
    for (size_t i = 0; i < requests_.size(); ++i)
        if (requests_[i] == targetOrPath || paths_[i] == targetOrPath) ++count;
    return count;
}

void FakeArtwork::clearRequests() {
    requests_.clear();
    paths_.clear();
}

FakeHttpAnswer FakeArtwork::image(const std::string& name, FakeImageFormat format, int width, int height) {
    // The key holds all that the encoding depends on; requests by artwork id and by track id
    // therefore share one entry.
    std::string key = FakeImages::contentType(format) + ":" + std::to_string(width) + "x" + std::to_string(height) +
                      ":" + name;
    auto known = encoded_.find(key);
    if (known == encoded_.end())
        known = encoded_.emplace(key, FakeImages::encode(format, width, height, FakeImages::colorOf(name))).first;
    // Only the picture is kept; the head is made anew with the clock's present date.
    return {FakeHttpResponses::file(FakeImages::contentType(format), known->second, Clock::shared().date())};
}

}  // namespace hv
