#pragma once

#include "Classes/library/HVTrackList.h"

namespace hv {

// One level of the server's music folder: sub-folders, playlists and tracks
// in the server's order. A level with a sub-folder or playlist gets the
// letter index over "filename"; one of tracks alone stays unsorted in
// numbered chunks, its tracks numbered from 1 in "playlistIndex" across
// every page. Main thread only.
class HVMusicFolder : public HVTrackList {
public:
    static constexpr int kFurtherPage = 500;

    Value cmdLoadDict() const override;
    std::string loopIdentifier() const override { return "folder_loop"; }
    void setIncrements() override;
    void popList(const Value& reply) override;
    // Classifies the page's rows and chooses the mode from what the level
    // holds so far.
    void analyzeList(const Value& reply);
    // Some row is a track.
    bool hasImages() const { return hasImages_; }
    // Some row is a folder or a playlist.
    bool hasSubfolders() const { return hasSubfolders_; }
    unsigned playableTracks() const { return playableTracks_; }
    void setPlayableTracks(unsigned tracks) { playableTracks_ = tracks; }
    // File names are shown as they are: no article is skipped.
    std::vector<std::string> ignoredarticles() const override { return {}; }
    void indexMake() override { serverOrderSections(); }

protected:
    friend class HVBaseList;
    HVMusicFolder() = default;

private:
    bool hasImages_ = false;
    bool hasSubfolders_ = false;
    unsigned playableTracks_ = 0;
};

}  // namespace hv
