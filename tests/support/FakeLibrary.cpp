/*
 * Answers a fake music server's library commands and cover requests from content held in memory,
 * and lets tests change that content, inject faults and read back what was asked. The test-side
 * methods reach the state through run_; answer(), answerHttp() and the methods that return
 * playlist entries use it directly, so they must already be on the server's thread. Content is not
 * edited in place: a change alters a copy and hands it to replaceContent(), which rebuilds the
 * index and the covers together. Pointers taken from index_ are dead after that.
 */
#include "tests/support/FakeLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/support/FakeLibraryIndex.h"
#include "tests/support/FakeLibraryMenus.h"
#include "tests/support/FakeLibraryQueries.h"
#include "tests/support/FakeLibraryText.h"
#include "tests/support/FakePluginTree.h"

namespace hv {

// The captured content is indexed at once, but active_ stays false, so nothing is answered from it
// yet.
FakeLibrary::FakeLibrary(Runner run)
    : run_(std::move(run)), index_(std::make_unique<FakeLibraryIndex>(FakeLibraryContent::captured())) {}

// Defined here because the header only declares FakeLibraryIndex, and unique_ptr needs the
// complete type to delete it.
FakeLibrary::~FakeLibrary() = default;

// ---- content ----

void FakeLibrary::activate() {
    run_([&] { active_ = true; });
}

bool FakeLibrary::isActive() const {
    bool active = false;
    // run_ waits until the function has run, so a local captured by reference is filled before it
    // is returned. The other getters rely on this too.
    run_([&] { active = active_; });
    return active;
}

FakeLibraryContent FakeLibrary::content() const {
    FakeLibraryContent copy;
    run_([&] { copy = index_->content(); });
    return copy;
}

void FakeLibrary::setContent(FakeLibraryContent content) {
    run_([&] { replaceContent(std::move(content)); });
}

void FakeLibrary::changeContent(const std::function<void(FakeLibraryContent&)>& change) {
    // Copy, change and swap share one run_ call, so no query is answered halfway through. The
    // callback itself therefore runs on the server's thread.
    run_([&] {
        FakeLibraryContent content = index_->content();
        change(content);
        replaceContent(std::move(content));
    });
}

void FakeLibrary::makeAlbums(int count) { setContent(FakeLibraryContent::generated(count)); }

void FakeLibrary::setAlbums(std::vector<FakeAlbum> albums) {
    // Swaps the albums alone; tracks, artists and genres stay, so the caller has to keep their ids
    // in agreement.
    changeContent([&](FakeLibraryContent& content) { content.albums = std::move(albums); });
}

void FakeLibrary::setAlbumCount(int count) {
    changeContent([&](FakeLibraryContent& content) {
        auto& albums = content.albums;
        // A negative count is taken as 0 before the cast, which would turn it into a huge number.
        // An equal count also comes this way and leaves the albums as they are.
        if (size_t(std::max(count, 0)) <= albums.size()) {
            albums.resize(size_t(std::max(count, 0)));
            std::set<int> kept;
            for (const FakeAlbum& album : albums) kept.insert(album.id);
            // Playlists and favourites may still name the tracks dropped here; entriesOf() skips
            // ids it cannot find.
            std::erase_if(content.tracks, [&](const FakeTrack& track) { return !kept.count(track.albumId); });
            return;
        }
        // New ids start after the highest one, as the albums need be neither sorted nor without
        // gaps. From the captured albums 1 to 3, a count of 5 adds 4 and 5; both have artistId 2,
        // which exists already, so no artist is added.
        int next = 1;
        for (const FakeAlbum& album : albums) next = std::max(next, album.id + 1);
        std::set<int> artists;
        for (const FakeArtist& artist : content.artists) artists.insert(artist.id);
        while (int(albums.size()) < count) {
            FakeAlbum album = FakeLibraryContent::generatedAlbum(next++);
            // insert() tells whether the id was new, so an artist with several new albums is added
            // once.
            if (artists.insert(album.artistId).second)
                content.artists.push_back(FakeLibraryContent::generatedArtist(album.artistId));
            for (FakeTrack& track : FakeLibraryContent::generatedTracks(album)) content.tracks.push_back(track);
            albums.push_back(std::move(album));
        }
    });
}

int FakeLibrary::savePlaylist(const std::string& name, const Value& entries) {
    std::vector<int> trackIds;
    // Entries without a positive id are left out: pluginEntries() numbers its streams below zero,
    // and those are no library tracks.
    for (const Value& entry : entries.items())
        if (int id = entry["id"].intValue(); id > 0) trackIds.push_back(id);
    int savedId = 0;
    changeContent([&](FakeLibraryContent& content) {
        auto& playlists = content.playlists;
        auto same = std::find_if(playlists.begin(), playlists.end(),
                                 [&](const FakePlaylist& playlist) { return playlist.name == name; });
        // A playlist of this name keeps its id and URL and only gets new tracks. A new one takes
        // the id after the highest: 10 when the captured playlist 9 is the only one.
        if (same == playlists.end()) {
            int next = 1;
            for (const FakePlaylist& playlist : playlists) next = std::max(next, playlist.id + 1);
            std::string url = "file:///srv/media/state/playlists/" + FakeLibraryText::percentEscaped(name) + ".m3u";
            // The iterator is taken afresh from insert(), because the vector may have moved its
            // elements.
            same = playlists.insert(playlists.end(), FakePlaylist{next, name, url, {}});
        }
        same->trackIds = std::move(trackIds);
        savedId = same->id;
    });
    return savedId;
}

// Every change of content ends here. It also turns the library on, so a test that sets content
// needs no activate().
void FakeLibrary::replaceContent(FakeLibraryContent content) {
    active_ = true;
    index_ = std::make_unique<FakeLibraryIndex>(std::move(content));
    // The content has been moved into the index, so the covers are read back from there. Each is
    // filed under the album's artwork id and under the ids of the album's tracks; an album without
    // an artwork id gets neither. emplace() keeps the first entry, so an artwork id wins over a
    // track id of the same text.
    std::map<std::string, FakeCover> covers;
    auto addCover = [&](const std::string& id, const FakeAlbum& album) {
        if (!album.artworkTrackId.empty()) covers.emplace(id, FakeCover{album.artworkTrackId, album.artworkFormat});
    };
    for (const FakeAlbum& album : index_->content().albums) addCover(album.artworkTrackId, album);
    for (const FakeTrack& track : index_->content().tracks) addCover(std::to_string(track.id), index_->albumOf(track));
    artwork_.setCovers(std::move(covers));
}

// ---- faults ----

void FakeLibrary::injectFault(const std::string& command, FakeQueryFault fault, int page) {
    run_([&] { faults_.push_back({command, fault, std::max(page, 0)}); });
}

void FakeLibrary::clearFaults() {
    run_([&] { faults_.clear(); });
}

// Finds the fault due for this query and removes it, so each fires once. Queries beyond start 0
// are counted in every waiting fault of the command, from its injection on. With page 2, the first
// such query makes seen 1 and passes; the second makes it 2 and takes the fault.
std::optional<FakeQueryFault> FakeLibrary::takeFault(const std::string& command, size_t start) {
    if (start > 0)
        for (Fault& fault : faults_)
            if (fault.command == command) ++fault.seen;
    // seen has been raised by now, so a page 0 fault cannot match a query beyond start 0. When
    // several are due, the one injected first is taken.
    auto due = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& fault) {
        return fault.command == command && (start == 0 ? fault.page == 0 : fault.page == fault.seen);
    });
    if (due == faults_.end()) return std::nullopt;
    FakeQueryFault taken = due->fault;
    faults_.erase(due);
    return taken;
}

// Alters a finished answer in place and leaves its other keys, such as "count", alone. Error and
// Stall are settled in answer() and do not get here.
void FakeLibrary::applyFault(FakeQueryFault fault, const std::string& loopKey, Value& result) {
    // The keys are gathered first, so that the dictionary is not changed while it is being walked.
    std::vector<Value> loops;
    for (const Value& key : result.allKeys())
        if (key.str().ends_with("_loop")) loops.push_back(key);
    // If the answer carries no loop key, the command's own is used, so EmptyPage still yields an
    // empty array.
    if (loops.empty() && !loopKey.empty()) loops.push_back(loopKey);
    for (const Value& key : loops) {
        if (fault == FakeQueryFault::MissingLoop) {
            result.removeObjectForKey(key);
        } else {
            result.setObject(Value::array(), key);
        }
    }
}

// ---- records ----

std::vector<FakeLibraryQuery> FakeLibrary::queries(const std::string& command) const {
    std::vector<FakeLibraryQuery> copies;
    run_([&] {
        for (const FakeLibraryQuery& query : queries_) {
            if (!command.empty() && query.command != command) continue;
            copies.push_back(query);
            // A deep copy, so that the caller's records share no words with those kept on the
            // server's thread.
            copies.back().words = query.words.deepCopy();
        }
    });
    return copies;
}

std::vector<std::pair<int, int>> FakeLibrary::pages(const std::string& command) const {
    std::vector<std::pair<int, int>> pages;
    for (const FakeLibraryQuery& query : queries(command)) pages.emplace_back(query.start, query.size);
    return pages;
}

// Waiting faults and their counts stay; clearFaults() drops those.
void FakeLibrary::clearRecords() {
    run_([&] {
        queries_.clear();
        artwork_.clearRequests();
    });
}

// ---- images ----

void FakeLibrary::setArtworkBroken(const std::string& artworkId, bool broken) {
    run_([&] {
        // Turned on here because answerHttp() serves nothing while the library is off.
        active_ = true;
        artwork_.setBroken(artworkId, broken);
    });
}

void FakeLibrary::serveImage(const std::string& target, FakeImageFormat format, int size) {
    run_([&] {
        active_ = true;
        artwork_.serveImage(target, format, size);
    });
}

void FakeLibrary::serveResponse(const std::string& target, std::string response) {
    run_([&] {
        active_ = true;
        artwork_.serveResponse(target, std::move(response));
    });
}

std::vector<std::string> FakeLibrary::imageRequests() const {
    std::vector<std::string> targets;
    run_([&] { targets = artwork_.requests(); });
    return targets;
}

int FakeLibrary::imageRequestCount(const std::string& targetOrPath) const {
    int count = 0;
    run_([&] { count = artwork_.requestCount(targetOrPath); });
    return count;
}

// ---- server side ----

std::optional<FakeReply> FakeLibrary::answer(const FakeCommand& command) {
    if (!active_) return std::nullopt;
    // These commands are told by their first words, before the general request is read. Of them,
    // only a playlist deletion is recorded in queries_.
    if (command.startsWith({"jiveplaylists", "delete"})) return deletePlaylist(command);
    if (command.startsWith({"jivefavorites", "add"})) {
        if (command.playerId.empty()) return FakeReply::missingClient();
        auto params = FakeLibraryRequest::taggedWords(command, 2);
        return FakeReply::result(FakeLibraryMenus::addFavoriteQuestion(params["title"], params["url"]));
    }
    if (command.startsWith({"favorites", "add"})) return addFavorite(command);
    if (command.startsWith({"favorites", "delete"})) return deleteFavorite(command);
    auto request = FakeLibraryRequest::read(command);
    FakeLibraryQueries catalogue(*index_);
    if (!request || !catalogue.serves(*request)) return std::nullopt;
    // Recorded ahead of the checks below, so a query that ends in an error, a stall or a missing
    // player still shows up in queries().
    queries_.push_back({request->command, int(request->start), request->size ? int(*request->size) : -1,
                        command.words.deepCopy(), command.playerId, command.clientId, Clock::shared().now()});
    // Comes before takeFault(), so a query refused for want of a player neither uses up a fault
    // nor counts towards one.
    if (command.playerId.empty() && catalogue.actsForPlayer(*request)) return FakeReply::missingClient();
    auto fault = takeFault(request->command, request->start);
    if (fault == FakeQueryFault::Error) return FakeReply::notDispatchable();
    if (fault == FakeQueryFault::Stall) return FakeReply::noAnswer();
    // MissingLoop and EmptyPage need the real answer first, because they keep its count.
    Value result = catalogue.answer(*request);
    if (!result) return FakeReply::notDispatchable();
    if (fault) applyFault(*fault, FakeLibraryQueries::loopKey(request->command), result);
    return FakeReply::result(result);
}

// The first parameter that is filled decides: track_id, then playlist_id, then folder_id, then the
// track filters. An unknown id, or a command that names nothing, gives an empty array; nullopt
// means the library is off.
std::optional<Value> FakeLibrary::playlistEntries(const FakeCommand& command) const {
    if (!active_) return std::nullopt;
    FakeLibraryRequest request;
    request.command = "titles";
    request.params = FakeLibraryRequest::taggedWords(command, 1);
    std::vector<int> ids;
    if (std::string list = request.param("track_id"); !list.empty()) {
        std::stringstream numbers(list);
        // A piece that is no number reads as 0, and entriesOf() drops it unless a track has that
        // id.
        for (std::string number; std::getline(numbers, number, ',');) ids.push_back(std::atoi(number.c_str()));
    } else if (std::string playlist = request.param("playlist_id"); !playlist.empty()) {
        if (const FakePlaylist* found = index_->playlist(std::atoi(playlist.c_str()))) ids = found->trackIds;
    } else if (std::string folder = request.param("folder_id"); !folder.empty()) {
        addFolderTracks(std::atoi(folder.c_str()), ids);
    } else if (std::any_of(std::begin(FakeLibraryRequest::TrackFilters), std::end(FakeLibraryRequest::TrackFilters),
                           [&](const char* filter) { return !request.param(filter).empty(); })) {
        // The filters are answered as a "titles" query. It goes straight to the catalogue, so it
        // leaves no record and meets no injected fault.
        request.params["sort"] = "albumtrack";
        Value titles = FakeLibraryQueries(*index_).answer(request);
        for (const Value& row : titles["titles_loop"].items()) ids.push_back(row["id"].intValue());
    }
    return entriesOf(ids);
}

std::optional<Value> FakeLibrary::favoriteEntries(const FakeCommand& command) const {
    if (!active_) return std::nullopt;
    std::string id = FakeLibraryRequest::taggedWords(command, 3)["item_id"];
    std::vector<FakeFavorite> level = index_->content().favorites;
    if (!id.empty()) {
        const FakeFavorite* named = index_->favorite(id);
        // An unknown id gives an empty level, a folder its items, and a single favourite a list of
        // one.
        level = !named ? std::vector<FakeFavorite>{} : named->folder ? named->items : std::vector<FakeFavorite>{*named};
    }
    std::vector<int> ids;
    for (const FakeFavorite& favorite : level)
        if (favorite.trackId) ids.push_back(favorite.trackId);
    return entriesOf(ids);
}

std::optional<Value> FakeLibrary::pluginEntries(const FakeCommand& command) const {
    const FakePlugin* plugin = active_ ? index_->plugin(command.word(0)) : nullptr;
    if (!plugin) return std::nullopt;
    auto params = FakeLibraryRequest::taggedWords(command, 3);
    Value entries = Value::array();
    for (const FakePluginItem* item : FakePluginTree(*plugin).playable(params["item_id"])) {
        if (const FakeTrack* track = index_->track(item->trackId)) {
            entries.addObject(index_->playlistEntry(*track));
            continue;
        }
        // The server numbers streams it does not know below zero.
        int id = -1 - int(entries.count());
        // With two entries already in the list the id is -1 - 2 = -3, so no two streams of one
        // answer share an id.
        entries.addObject(Value::dictionary({{"id", id}, {"title", item->name}, {"url", item->url}, {"remote", "1"}}));
    }
    return entries;
}

std::optional<Value> FakeLibrary::searchedEntries(const FakeCommand& command) const {
    if (!active_) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> terms;
    for (size_t i = 2; i < command.words.count(); ++i) {
        std::string word = command.word(i);
        // The split is at the first "=", so a value may hold more of them. A word without one is
        // skipped and narrows nothing.
        size_t equals = word.find('=');
        if (equals != std::string::npos)
            terms.emplace_back(word.substr(0, equals), FakeLibraryText::percentUnescaped(word.substr(equals + 1)));
    }
    std::vector<int> ids;
    // all_of() is true for an empty list; the test on terms keeps a command without any from
    // naming the whole library.
    for (const FakeTrack* track : index_->tracks("albumtrack"))
        if (!terms.empty() && std::all_of(terms.begin(), terms.end(), [&](const auto& term) {
                return trackHolds(*track, term.first, term.second);
            }))
            ids.push_back(track->id);
    return entriesOf(ids);
}

// Whether the track holds the search key's value; an unknown key holds for none.
bool FakeLibrary::trackHolds(const FakeTrack& track, const std::string& key, const std::string& value) const {
    const FakeAlbum& album = index_->albumOf(track);
    int number = std::atoi(value.c_str());
    if (key == "track.titlesearch") return FakeLibraryText::matches(track.title, value);
    if (key == "album.titlesearch") return FakeLibraryText::matches(album.title, value);
    if (key == "contributor.namesearch") return FakeLibraryText::matches(index_->artistName(album.artistId), value);
    if (key == "genre.namesearch") return FakeLibraryText::matches(index_->genreName(album.genreId), value);
    if (key == "track.id") return track.id == number;
    if (key == "album.id") return album.id == number;
    if (key == "contributor.id") return album.artistId == number;
    if (key == "genre.id") return album.genreId == number;
    return false;
}

// A new favourite goes last at the top level; one of a URL the library
// has not is a stream that plays nothing here.
FakeReply FakeLibrary::addFavorite(const FakeCommand& command) {
    auto params = FakeLibraryRequest::taggedWords(command, 2);
    FakeLibraryContent content = index_->content();
    // Only the top level counts for the new id. After the captured "0" and "1" comes "2"; an empty
    // list starts at "0".
    int next = 0;
    for (const FakeFavorite& favorite : content.favorites) next = std::max(next, std::atoi(favorite.id.c_str()) + 1);
    // Used before replaceContent(), which destroys the index this pointer leads into.
    const FakeTrack* track = index_->trackWithURL(params["url"]);
    content.favorites.push_back({std::to_string(next), params["title"], track ? track->id : 0});
    replaceContent(std::move(content));
    return FakeReply::result(Value::dictionary());
}

// {} even for an unknown id.
FakeReply FakeLibrary::deleteFavorite(const FakeCommand& command) {
    std::string id = FakeLibraryRequest::taggedWords(command, 2)["item_id"];
    FakeLibraryContent content = index_->content();
    // A std::function, so that the lambda can call itself for the items of folders. Matches go
    // before the descent, so a deleted folder takes its items along. The favourites left keep
    // their ids.
    std::function<void(std::vector<FakeFavorite>&)> remove = [&](std::vector<FakeFavorite>& level) {
        std::erase_if(level, [&](const FakeFavorite& favorite) { return favorite.id == id; });
        for (FakeFavorite& favorite : level) remove(favorite.items);
    };
    remove(content.favorites);
    replaceContent(std::move(content));
    return FakeReply::result(Value::dictionary());
}

// A folder's level in the order "musicfolder" lists it, subfolders opened where they stand.
void FakeLibrary::addFolderTracks(int folderId, std::vector<int>& ids) const {
    // Asks the catalogue for one level and descends at each folder row. Rows of other types than
    // track and folder are passed over. The folders must form a tree, as one placed below itself
    // would be opened without end.
    FakeLibraryRequest level;
    level.command = "musicfolder";
    level.params["folder_id"] = std::to_string(folderId);
    Value rows = FakeLibraryQueries(*index_).answer(level)["folder_loop"];
    for (const Value& row : rows.items()) {
        if (row["type"].string() == "track") ids.push_back(row["id"].intValue());
        if (row["type"].string() == "folder") addFolderTracks(row["id"].intValue(), ids);
    }
}

// Keeps the order and the repeats of the ids and leaves out those the library lacks.
Value FakeLibrary::entriesOf(const std::vector<int>& trackIds) const {
    Value entries = Value::array();
    for (int id : trackIds)
        if (const FakeTrack* track = index_->track(id)) entries.addObject(index_->playlistEntry(*track));
    return entries;
}

FakeReply FakeLibrary::deletePlaylist(const FakeCommand& command) {
    // Recorded before the lookup, so the deletion of an unknown id can be seen as well.
    queries_.push_back({"jiveplaylists delete", 0, -1, command.words.deepCopy(), command.playerId, command.clientId,
                        Clock::shared().now()});
    int id = std::atoi(FakeLibraryRequest::taggedWords(command, 2)["playlist_id"].c_str());
    FakeLibraryContent content = index_->content();
    // Points into index_, not into the copy, so erasing from the copy leaves it valid.
    const FakePlaylist* playlist = index_->playlist(id);
    if (!playlist) return FakeReply::result(Value::dictionary());
    std::string url = playlist->url;
    std::erase_if(content.playlists, [&](const FakePlaylist& entry) { return entry.id == id; });
    std::erase_if(content.folders, [&](const FakeFolderItem& item) { return item.type == "playlist" && item.url == url; });
    replaceContent(std::move(content));
    return FakeReply::result(Value::dictionary());
}

std::optional<FakeHttpAnswer> FakeLibrary::answerHttp(const FakeHttpRequest& request) {
    if (!active_ || request.method != "GET") return std::nullopt;
    return artwork_.answer(request);
}

}  // namespace hv
