#pragma once

#include <memory>
#include <string>

#include "Platform/UI/View.h"

namespace hv {

class Label;

// The artist, track and album labels of a now-playing screen, spoken as
// one element: "artist. track", with " from album" when the album label
// holds a text (the server's "FROM"). Main thread only.
class NPUITitle : public View {
public:
    explicit NPUITitle(const Rect& frame = {});
    std::string className() const override { return "NPUITitle"; }
    std::string accessibilityLabel() const override;

    const std::shared_ptr<Label>& artist() const { return artist_; }
    void setArtist(std::shared_ptr<Label> label) { artist_ = std::move(label); }
    const std::shared_ptr<Label>& track() const { return track_; }
    void setTrack(std::shared_ptr<Label> label) { track_ = std::move(label); }
    const std::shared_ptr<Label>& album() const { return album_; }
    void setAlbum(std::shared_ptr<Label> label) { album_ = std::move(label); }

private:
    std::shared_ptr<Label> artist_;
    std::shared_ptr<Label> track_;
    std::shared_ptr<Label> album_;
};

}  // namespace hv
