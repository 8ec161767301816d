/*
 * Runs a search in one or two requests and keeps the hits of all categories in one row array,
 * divided into sections. The new-request flag selects the command, loop key, page size and reply
 * handler, so it must be right before the loader is prepared. The first reply builds the sections;
 * in a long search it also arms a timer, whose title query then replaces the track section.
 * Starting again or cancelling stops that timer.
 */
#include "Classes/library/HVSearch.h"

#include <algorithm>
#include <vector>

#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVCometdLoader.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"

namespace hv {

namespace {

// The order fixes the section numbers, kTrackSection included, and each name plus "s_loop" is a
// reply key: "album" is read from "albums_loop".
const std::vector<std::string>& categories() {
    static const auto* names = new std::vector<std::string>{"contributor", "album", "genre", "track"};
    return *names;
}

constexpr size_t kTrackSection = 3;

// The rows [first, first + count) of the list (as far as they reach) replaced
// by the given ones.
void replaceRows(Value& rows, int first, int count, const Value& with) {
    // Needs first between 0 and the row count. The erase stops at the end: with 10 rows, first 8
    // and count 5, two go.
    auto& items = rows.mutableItems();
    auto from = items.begin() + first;
    items.erase(from, from + std::min(count, int(items.size()) - first));
    items.insert(items.begin() + first, with.items().begin(), with.items().end());
}

}  // namespace

HVSearch::HVSearch() : tracksStart_([this] { requestor()->startLoading(); }, RunLoop::main()) {}

std::shared_ptr<HVSearch> HVSearch::initWithTarget(const void* target, ListAction action) {
    std::shared_ptr<HVSearch> search(new HVSearch());
    search->setOwner(Value(), SortArtistYearAlbum, target, std::move(action));
    search->setCompareOptions(kDerivedCompareOptions);
    search->trackIndexArray() = std::vector<std::string>(categories().size(), " .");
    search->rows() = Value::arrayWithCapacity(kCapacity);
    return search;
}

std::optional<std::string> HVSearch::searchCategory(int section) {
    if (section < 0 || size_t(section) >= categories().size()) return std::nullopt;
    return categories()[size_t(section)];
}

// ---- the queries: the search while its hits are awaited, then the tracks

Value HVSearch::cmdLoadDict() const {
    if (newRequest())
        return Value::dictionary(
            {{"cmd", Value::array({"search"})}, {"params", Value::dictionary({{"term", sCriterion_}})}});
    Value params = Value::dictionary({{"sort", "title"}, {"tags", "altes"}, {"search", sCriterion_}});
    return Value::dictionary({{"cmd", Value::array({"titles"})}, {"params", params}});
}

std::string HVSearch::loopIdentifier() const { return newRequest() ? "%@s_loop" : "titles_loop"; }

void HVSearch::setIncrements() {
    int page = !newRequest() ? kTracksPage : longlist_ ? kLongPage : kShortPage;
    requestor()->setStartIncrement(page, HVCometdLoader::kOnePageOnly);
}

void HVSearch::startLoading(const std::string& text, bool all) {
    // What the search before still awaits must not come back into this one.
    cancelLoading();
    longlist_ = all;
    sCriterion_ = text;
    setNewRequest(true);
    prepareLoader();
    requestor()->startLoading();
}

void HVSearch::cancelLoading() {
    // A timer left from a long search would otherwise start the requestor again after the cancel.
    tracksStart_.cancel();
    if (requestor()) requestor()->cancel();
}

void HVSearch::cancel() {
    tracksStart_.cancel();
    HVTrackList::cancel();
}

void HVSearch::clearList(bool bind) {
    HVTrackList::clearList(bind);
    sections().clear();
}

// ---- the replies

void HVSearch::popList(const Value& reply) {
    setFailedBefore(false);
    setState(StateAdded);
    if (newRequest()) {
        takeCategories(reply);
    } else {
        takeTracks(reply);
    }
    // True just for the first reply of a long search. The flag is cleared ahead of prepareLoader
    // so that the next request is the title query; StateComplete waits for its reply.
    if (longlist_ && newRequest()) {
        setNewRequest(false);
        prepareLoader();
        tracksStart_.schedule(kTracksDelay);
    } else {
        setState(StateComplete);
    }
    setNewRequest(false);
    tellOwner();
}

void HVSearch::popError(const std::string&, HVJSONRPCRequest*) {}

void HVSearch::takeCategories(const Value& reply) {
    HVTrackList::clearList(false);
    sections().clear();
    setNumentries(listNumberForKey(reply, "count").value_or(0));
    for (const std::string& category : categories()) {
        Value hits = arrayForKey(reply, category + "s_loop");
        if (!hits) {
            // The empty section keeps later categories at their own index: 3 contributors, no
            // album loop and 2 genres give (0, 3), (-1, 0), (3, 2).
            sections().push_back(std::make_shared<HVIndexElement>(-1, 0));
            continue;
        }
        if (category == "album") completeAlbums(hits);
        sections().push_back(std::make_shared<HVIndexElement>(count(), int(hits.count())));
        for (const Value& row : hits.items()) rows().addObject(row);
    }
}

void HVSearch::completeAlbums(Value& albums) {
    if (HVBaseList* master = HVAlbums::masterList()) {
        for (Value& album : albums.mutableItems()) {
            Value albumId = nonNullObjextForKey(album, "album_id");
            if (!albumId) continue;
            Value entry = master->entryForID(albumId);
            Value artist = stringForKey(entry, "artist");
            if (!album.objectForKey("artist") && artist) album.setObject(artist, "artist");
            Value year = stringForKey(entry, "year");
            // Only gaps are filled: a year the reply brought stays, and a master year of "0" is
            // not copied.
            if (!album.objectForKey("year") && year && year.str() != "0") album.setObject(year, "year");
        }
    }
    sortByAlbumPreference(albums, SortAlbum);
}

void HVSearch::takeTracks(const Value& reply) {
    Value tracks = arrayForKey(reply, "titles_loop");
    tracks = tracks ? tracks.mutableCopy() : Value::array();
    sortByAlbumPreference(tracks, SortTitle);
    while (sections().size() <= kTrackSection) sections().push_back(std::make_shared<HVIndexElement>(count(), 0));
    HVIndexElement& section = *sections()[kTrackSection];
    // A category without hits has no place yet: its tracks go last.
    if (section.first() < 0 || section.first() > count()) section.setFirst(count());
    // Tracks are the last section, so no other section's first row shifts. With first 20 and count
    // 8, rows 20 to 27 make way for 60 tracks, and the count then becomes 60.
    replaceRows(rows(), section.first(), section.count(), tracks);
    section.setCount(int(tracks.count()));
}

// Sets the mode of the whole list but passes on just the given rows, so each section is sorted by
// itself.
void HVSearch::sortByAlbumPreference(Value& rows, int nameMode) {
    bool byName = AppState::get(Value("albumsortAlbum")).boolValue();
    setSort(byName ? nameMode : SortArtistYearAlbum);
    unthreadedSortList(rows);
}

int HVSearch::rowForIndexPath(const IndexPath& path, bool offset) const {
    if (numentries() <= 0 || count() == 0 || path.size() < 2) return -1;
    int section = path[0];
    if (section < 0 || size_t(section) >= indexes().size()) return -1;
    const HVIndexElement& element = *indexes()[size_t(section)];
    int inSection = path[1] - (offset ? 1 : 0);
    // An empty section ends here, so its first row of -1 is never used. With offset, path (1, 3)
    // in a section starting at 8 gives row 10.
    if (inSection < 0 || inSection >= element.count()) return -1;
    int row = element.first() + inSection;
    return row < count() ? row : -1;
}

}  // namespace hv
