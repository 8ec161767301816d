#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeHttpRequestReader.h"
#include "tests/support/FakeImages.h"
#include "tests/support/FakeLibraryContent.h"

namespace hv {

// What the fake server writes for an HTTP request.
struct FakeHttpAnswer {
    std::string bytes;   // the whole response
    bool close = false;  // the connection is closed after it
};

// A cover the server has: the artwork id whose colour it is drawn in, and
// how it is encoded.
struct FakeCover {
    std::string artworkId;
    FakeImageFormat format = FakeImageFormat::Png;
};

// The images of the fake server. Covers by artwork id, and by the id of
// each track of an album with a cover (as a real server answers both), at
// "/music/<id>/cover[_<w>x<h>[_<mode>]][.<ext>]" (also "thumb..."): a
// picture of the artwork id's own colour (FakeImages::colorOf(id)) of the size
// asked for (300x300 when none is, at most 1024), in the cover's format
// whatever the extension. A broken id answers 200 with an HTML body under
// the image's content type; an unknown id 404 (the real server sends a
// placeholder PNG there; 404 lets a test see the miss). Besides, targets a
// test registers answer an image of their own colour: matched against the
// whole request target first ("/public/imageproxy?u=..."), then its path;
// so do targets registered with a whole response of their own. Every
// request it answers is recorded.
class FakeArtwork {
public:
    // The covers that exist: artwork or track id -> cover (made from the albums).
    void setCovers(std::map<std::string, FakeCover> covers) { covers_ = std::move(covers); }
    void setBroken(const std::string& id, bool broken);
    void serveImage(const std::string& target, FakeImageFormat format, int size);
    // A target answered with these bytes as they stand (the head included);
    // the connection then stays open, as if more were to come.
    void serveResponse(const std::string& target, std::string response);

    // The answer to a GET for an image; nothing when the request is for another path.
    std::optional<FakeHttpAnswer> answer(const FakeHttpRequest& request);

    // The targets of the requests answered, in order.
    const std::vector<std::string>& requests() const { return requests_; }
    // How many of them had this target or this path.
    int requestCount(const std::string& targetOrPath) const;
    void clearRequests();

private:
    struct Registered {
        FakeImageFormat format;
        int size;
    };

    FakeHttpAnswer image(const std::string& name, FakeImageFormat format, int width, int height);

    std::map<std::string, FakeCover> covers_;
    std::set<std::string> broken_;
    std::map<std::string, Registered> registered_;
    std::map<std::string, std::string> responses_;
    std::map<std::string, std::string> encoded_;  // "<format>:<w>x<h>:<name>" -> bytes
    std::vector<std::string> requests_;
    std::vector<std::string> paths_;  // the path of each request
};

}  // namespace hv
