#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/library/HVTrackList.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

// The library search: one section per category (contributors, albums,
// genres, tracks, in this order). A short search asks for a few hits of each;
// a long one asks for more, then replaces the tracks with those of a title
// search sorted like the albums. A search started again drops whatever the
// one before still awaits. Failures are ignored. Main thread only.
class HVSearch : public HVTrackList {
public:
    static constexpr int kShortPage = 8;
    static constexpr int kLongPage = 50;
    static constexpr int kTracksPage = 100;
    static constexpr int kCapacity = 100;
    // The tracks of a long search are asked for this long after its hits.
    static constexpr TimeInterval kTracksDelay = 0.1;

    // An idle search list.
    static std::shared_ptr<HVSearch> initWithTarget(const void* target, ListAction action);

    // Searches for the text: the long result when all.
    void startLoading(const std::string& text, bool all);
    void cancelLoading();
    // Rows and sections.
    using HVBaseList::clearList;
    void clearList(bool bind) override;
    // The offset is a leading row of the table's own in every section.
    int rowForIndexPath(const IndexPath& path, bool offset) const override;
    // The category of section i; none beyond the last.
    static std::optional<std::string> searchCategory(int section);
    const std::string& sCriterion() const { return sCriterion_; }
    void setSCriterion(const std::string& text) { sCriterion_ = text; }
    bool longlist() const { return longlist_; }

    Value cmdLoadDict() const override;
    std::string loopIdentifier() const override;
    void setIncrements() override;
    bool loaderFollowsPlayer() const override { return false; }
    void popList(const Value& reply) override;
    void popError(const std::string& text, HVJSONRPCRequest* request) override;
    // The sections are made with the rows.
    void indexMake() override {}
    void cancel() override;

private:
    friend class HVBaseList;
    HVSearch();

    // The hits of a search: every category's rows as a section.
    void takeCategories(const Value& reply);
    // The tracks of a long search in place of its track hits.
    void takeTracks(const Value& reply);
    // Artist and year from the album master, then in the albums' order.
    void completeAlbums(Value& albums);
    // Album name or title order when "albumsortAlbum" is on, else artist,
    // year, album.
    void sortByAlbumPreference(Value& rows, int nameMode);

    bool longlist_ = false;
    std::string sCriterion_;
    TimerEvent tracksStart_;
};

}  // namespace hv
