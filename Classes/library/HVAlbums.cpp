/*
 * Serves album covers for the album list and for tracks. A look-up answers at once from the cache
 * or with a placeholder and queues a request; pushImageLoad() hands requests to free loaders,
 * whose results come back through addImage() or imageError(), and both keep the queue moving.
 * Arrived images are cached and announced to the album catalogue's listeners. Queue, cache, id
 * index and loaders live in one shared Artwork object, used by every album list. When the album
 * master completes, its rows are indexed by id and the first covers are requested ahead of need.
 */
#include "Classes/library/HVAlbums.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <list>
#include <random>
#include <set>
#include <unordered_map>

#include "Classes/library/NSStringAlbums.h"
#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Image/Image.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

namespace {

// Compared as a whole in imageError(), where it decides whether the queue goes on, so it has to
// equal the request's error text exactly.
constexpr const char* kCannotConnect = "[CONN] Cannot connect to server.";

// Album ids, track ids and URLs are all brought to text, so that cache, queue search, failure
// marks and track map can compare them in one way.
std::string keyOf(const Value& value) { return value.isString() ? value.string() : value.description(); }

// Moved aside first, so that the main thread does not wait for the removal,
// under a name of its own, so that an earlier removal still running is no
// obstacle.
void removeInBackground(const std::string& path, const std::string& parent) {
    static std::atomic<unsigned> removals{0};
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    // Process id and counter make the name: process 412 uses "deleteMe-412-0", then
    // "deleteMe-412-1". The new place is in the same parent directory, so the move is a mere
    // renaming and does not copy the contents.
    std::string aside = FileSystem::joinPath(parent, "deleteMe-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(removals++));
    std::filesystem::rename(path, aside, error);
    if (error) {
        // It cannot be moved aside: it goes here and now.
        std::filesystem::remove_all(path, error);
        return;
    }
    auto remove = [aside] {
        std::error_code ignored;
        std::filesystem::remove_all(aside, ignored);
    };
    // Once the program is ending no thread starts: it goes here and now.
    if (!WorkerThreads::shared().start("cache removal", remove)) remove();
}

}  // namespace

// The class side of the artwork service.
struct HVAlbums::Artwork : ListListener, ServerAnnounce {
    // Empty stands for "none made yet": pushImageLoad() takes that as its cue to check the
    // connection and create them.
    std::vector<std::shared_ptr<HVBrowseArtworkLoader>> loaders;
    // The front is loaded next. Look-ups and retries enter at the front, covers fetched ahead at
    // the back.
    std::deque<std::shared_ptr<const HVArtworkStack>> queue;
    std::unordered_map<std::string, std::shared_ptr<Image>> cache;
    // The cache's keys, loaded longest ago first.
    std::list<std::string> recency;
    // Each key's place in the recency list, so that an entry can be taken out of the middle
    // without a search. List iterators stay valid while other entries come and go.
    std::unordered_map<std::string, std::list<std::string>::iterator> recencyAt;
    // The sum of the pixel sizes of the cached images; it has to change with every entry added or
    // removed.
    size_t cachedBytes = 0;
    // Keys whose request has failed once and is being tried again.
    std::set<std::string> failed;
    // The album master's rows ordered by "id".
    std::vector<Value> idIndex;
    // Track id to album id, both as text, for tracks whose album has been learnt.
    std::unordered_map<std::string, std::string> trackMap;
    std::shared_ptr<Image> cover;
    std::shared_ptr<Image> radio;
    std::shared_ptr<Image> big;
    bool placeholdersLoaded = false;
    Registration serverChanges = HVServer::registerServerNotifier(this, HVServer::EventCurrentServerChanged);
    // Failures are answered while their loader is still busy: the queue
    // goes on when it is free.
    DeferEvent pumpSoon{[] { pushImageLoad(); }, RunLoop::main()};

    void announceListComplete(HVBaseList* master) override { albumMasterCompleted(master); }
    void notifyServerChange(const Notification&) override { clearImageLoaders(); }
};

HVAlbums::Artwork& HVAlbums::artwork() {
    // Made on first use and never destroyed, so listeners and loaders that refer to it do not
    // outlive it at the program's end.
    static auto* shared = new Artwork;
    return *shared;
}

const CatalogueSpec& HVAlbums::spec() {
    // The list's own sortKey() is put under "sort" by cmdLoadDict(), so the value written here is
    // not sent.
    static const auto* spec = new CatalogueSpec{
        {"albums"}, {{"sort", ""}, {"tags", "ljywags"}}, "albums_loop", 100, 100, SortAlbum, 750, "HVCacheAlbums", 2};
    return *spec;
}

std::shared_ptr<HVBaseList> HVAlbums::albumsMaster() {
    // The listener is set before the master is made, so that the artwork side is in place when the
    // master's load completes. Setting it again after a release replaces the earlier registration.
    if (!catalogue().masterList()) catalogue().setClassListener(&artwork(), ListEventComplete);
    return master();
}

void HVAlbums::releaseMaster() {
    // The loaders are cancelled before the master goes; cached images and the queue are kept.
    clearImageLoaders();
    CatalogueList<HVAlbums>::releaseMaster();
}

size_t HVAlbums::cacheLimit() { return DeviceIdentity::doesMultitask() ? 500 : 400; }

// ---- placeholders

namespace {

void loadPlaceholders(std::shared_ptr<Image>& cover, std::shared_ptr<Image>& radio, std::shared_ptr<Image>& big,
                      bool& loaded) {
    if (loaded) return;
    // Set before the images are fetched, so a missing file is not looked for again at each call.
    loaded = true;
    cover = Image::imageNamed("cover75.png");
    radio = Image::imageNamed("radio75.png");
    big = Image::imageNamed("ostrelMissing.png");
}

}  // namespace

std::shared_ptr<Image> HVAlbums::coverImage() {
    Artwork& art = artwork();
    loadPlaceholders(art.cover, art.radio, art.big, art.placeholdersLoaded);
    return art.cover;
}

std::shared_ptr<Image> HVAlbums::radioImage() {
    coverImage();
    return artwork().radio;
}

std::shared_ptr<Image> HVAlbums::bigImage() {
    coverImage();
    return artwork().big;
}

// ---- looking up

std::shared_ptr<Image> HVAlbums::getArtworkWithID(const Value& albumId) {
    return getArtworkWithIDorURL(albumId, false, true, true);
}

std::shared_ptr<Image> HVAlbums::getArtworkWithIDorURL(const Value& key, bool isUrl, bool withStaticImage,
                                                       bool doScale) {
    Artwork& art = artwork();
    // This call also loads the radio and big placeholders, which are read directly from the shared
    // object below.
    std::shared_ptr<Image> placeholder = coverImage();
    std::string text = keyOf(key);
    // A hit does not renew the key's place in the recency list: age counts from loading, not from
    // use.
    if (auto cached = art.cache.find(text); cached != art.cache.end()) return cached->second;
    std::shared_ptr<Image> answer;
    // A URL gets the radio image when scaled and the big one otherwise; an album id gets the
    // cover. Without a static image the answer is null until the real one is announced.
    if (withStaticImage) answer = isUrl ? (doScale ? art.radio : art.big) : placeholder;
    auto queued = std::find_if(art.queue.begin(), art.queue.end(),
                               [&](const auto& request) { return keyOf(request->albumId) == text; });
    if (queued != art.queue.end()) {
        // Asked for again: a request far down the queue comes first now.
        if (size_t(queued - art.queue.begin()) >= kPromotedFrom) {
            // The pointer is copied first, as erasing destroys the queue's own. Erasing and
            // pushing also invalidate the iterator, which is not used again.
            std::shared_ptr<const HVArtworkStack> request = *queued;
            art.queue.erase(queued);
            art.queue.push_front(request);
        }
        return answer;
    }
    if (isUrl) {
        loadImageForURL(key, doScale);
    } else {
        loadImageForAlbumID(key);
    }
    return answer;
}

std::shared_ptr<Image> HVAlbums::getArtworkWithRow(int row) const {
    Value entry = entryForRow(row);
    return entry ? getArtworkWithID(entry.objectForKey("id")) : coverImage();
}

std::shared_ptr<Image> HVAlbums::getArtworkWithIndexPath(const IndexPath& path, bool offset) const {
    if (path.size() < 2) return coverImage();
    // With the offset, the table has one section ahead of the list's own. Path {3, 2} then means
    // index section 2; if that begins at row 40, the album is in row 42. Anything outside the list
    // gets the plain cover.
    int section = path[0] - (offset ? 1 : 0);
    if (section < 0 || size_t(section) >= indexes().size()) return coverImage();
    int row = indexes()[size_t(section)]->first() + path[1];
    if (row < 0 || row >= count()) return coverImage();
    return getArtworkWithRow(row);
}

Value HVAlbums::rowForAlbumID(const Value& albumId) {
    const std::vector<Value>& index = artwork().idIndex;
    // Once the master has completed, its sorted index is searched by halves. With ids 5, 9, 12 and
    // 20, looking for 10 tries 12, then 9, and ends with low and high both at 2: nil. An id beyond
    // either end is turned away before the search.
    if (!index.empty()) {
        if (numericCompare(albumId, index.front().objectForKey("id")) < 0 ||
            numericCompare(albumId, index.back().objectForKey("id")) > 0)
            return Value();
        size_t low = 0, high = index.size();
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            int order = numericCompare(albumId, index[middle].objectForKey("id"));
            if (order == 0) return index[middle];
            if (order < 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return Value();
    }
    // Before the index exists, the rows loaded so far are searched one after another.
    HVBaseList* master = masterList();
    if (!master) return Value();
    for (const Value& row : master->theList().items())
        if (row.objectForKey("id").isEqual(albumId)) return row;
    return Value();
}

Value HVAlbums::entryForID(const Value& albumId) const {
    // The index holds the master's rows, so only the master may answer from it; another album list
    // has to search its own.
    if (masterList() == this && !artwork().idIndex.empty()) return rowForAlbumID(albumId);
    return HVBaseList::entryForID(albumId);
}

// ---- the queue

void HVAlbums::queueAtHead(HVArtworkStack request) {
    // The latest request goes first, so the covers asked for last, such as those just scrolled to,
    // do not wait behind older ones.
    artwork().queue.push_front(std::make_shared<const HVArtworkStack>(std::move(request)));
}

void HVAlbums::loadImageForAlbumID(const Value& albumId) {
    // An album that is not in the master, or has no artwork track, is not queued; the caller keeps
    // its placeholder.
    Value row = rowForAlbumID(albumId);
    Value artId = row ? row.objectForKey("artwork_track_id") : Value();
    if (!artId) return;
    // The row is given as 0 wherever the album stands, so for these requests the album id, not the
    // row, tells which cover has arrived.
    queueAtHead({artId, albumId, 0, false});
    pushImageLoad();
}

void HVAlbums::loadImageForURL(const Value& url, bool doScale) {
    // The URL travels in the album id's field and so becomes the key for cache, retry and
    // announcement; row -1 marks that it belongs to no list row. The last field is the reverse of
    // doScale.
    queueAtHead({Value(), url, -1, !doScale});
    pushImageLoad();
}

void HVAlbums::createImageLoaders() {
    Artwork& art = artwork();
    art.loaders.clear();
    for (size_t i = 0; i < kLoaderCount; ++i) {
        // A loader is tied to the server current at its making, which is why a change of server
        // throws the loaders away.
        auto loader = HVBrowseArtworkLoader::initWithServer(HVServer::currentServer());
        loader->setTarget(&art, HVBrowseArtworkLoader::ArtworkSelector("addImage:withElement:", &HVAlbums::addImage),
                          HVErrorSelector("imageError:withLoader:", [](const std::string& text, HVJSONRPCRequest* loader) {
                              imageError(text, static_cast<HVBrowseArtworkLoader*>(loader));
                          }));
        art.loaders.push_back(std::move(loader));
    }
}

void HVAlbums::clearImageLoaders() {
    // Cancelled before they are let go, so that a running request is told to stop. Waiting
    // requests stay queued for the next set of loaders.
    for (const auto& loader : artwork().loaders) loader->cancel();
    artwork().loaders.clear();
}

void HVAlbums::pushImageLoad() {
    Artwork& art = artwork();
    if (art.loaders.empty()) {
        HVServer* server = HVServer::currentServer();
        bool connected = server && server->notificationStream() && server->notificationStream()->isConnected();
        // Loaders are made when the server's notification stream is connected, or when the server
        // has no My Music, connected or not. Otherwise, and without a server, the requests stay
        // queued.
        if (!connected && !(server && !server->hasMyMusic())) return;
        createImageLoaders();
    }
    // Each free loader takes one request from the front. With three requests and two free loaders
    // the third waits until an arrival or a failure brings control back here.
    for (const auto& loader : art.loaders) {
        if (art.queue.empty()) return;
        if (loader->busy()) continue;
        loader->setElement(art.queue.front());
        art.queue.pop_front();
        loader->call();
    }
}

std::vector<Value> HVAlbums::queuedKeys() {
    std::vector<Value> keys;
    for (const auto& request : artwork().queue) keys.push_back(request->albumId);
    return keys;
}

size_t HVAlbums::cachedImageCount() { return artwork().cache.size(); }

size_t HVAlbums::cachedImageBytes() { return artwork().cachedBytes; }

// ---- arrivals

void HVAlbums::addImage(const std::shared_ptr<Image>& image, const std::shared_ptr<const HVArtworkStack>& element) {
    // The image is cached before it is announced, so a listener that looks it up again in its
    // callback finds it. An arrival without image or key is dropped, but the queue goes on.
    if (element && element->albumId && image) {
        keepInCache(keyOf(element->albumId), image);
        notifyImage(image, element->row, element->albumId);
    }
    pushImageLoad();
}

// The newest image stays; older ones go while either bound is passed.
void HVAlbums::keepInCache(const std::string& key, const std::shared_ptr<Image>& image) {
    Artwork& art = artwork();
    // For a key already cached, the old image's bytes and recency entry go first; otherwise its
    // size would be counted twice and the list would hold the key twice.
    if (auto known = art.cache.find(key); known != art.cache.end()) {
        art.cachedBytes -= known->second->pixels().size();
        art.recency.erase(art.recencyAt[key]);
    }
    art.cache[key] = image;
    art.cachedBytes += image->pixels().size();
    // Inserting at the end makes the key the newest and yields the iterator for its later removal.
    art.recencyAt[key] = art.recency.insert(art.recency.end(), key);
    // The test for more than one entry keeps the image just added even if it alone exceeds the
    // byte limit. With a limit of 500 images, the 501st pushes out one.
    while (art.recency.size() > 1 && (art.recency.size() > cacheLimit() || art.cachedBytes > kCacheByteLimit))
        dropOldestCachedImage();
}

void HVAlbums::dropOldestCachedImage() {
    Artwork& art = artwork();
    // Copied, because pop_front() destroys the list's string while the key is still needed for the
    // maps and the byte count.
    std::string oldest = art.recency.front();
    art.recency.pop_front();
    art.recencyAt.erase(oldest);
    art.cachedBytes -= art.cache[oldest]->pixels().size();
    art.cache.erase(oldest);
}

// Every failed request is tried once more and then dropped; the queue goes
// on in any case, so one failure never holds back the covers behind it. Only
// when no connection can be made at all does the queue wait for the next
// look-up or arrival.
void HVAlbums::imageError(const std::string& text, HVBrowseArtworkLoader* loader) {
    if (text == kCannotConnect) return;
    Artwork& art = artwork();
    std::shared_ptr<const HVArtworkStack> element = loader ? loader->element() : nullptr;
    if (element && element->albumId) {
        std::string key = keyOf(element->albumId);
        // The first failure finds no mark, sets one and puts the request back at the front. The
        // second removes the mark and does not queue again, so a later look-up of the same key
        // starts afresh.
        if (art.failed.erase(key) == 0) {
            art.failed.insert(key);
            art.queue.push_front(element);
        }
    }
    art.pumpSoon.schedule();
}

void HVAlbums::notifyImage(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    catalogue().listeners().announce(ListEventImageLoaded, [&](ListListener* listener) {
        listener->announceImageLoaded(image, row, albumId);
    });
}

void HVAlbums::notifyTrackImage(const std::shared_ptr<Image>& image, const Value& trackId, const Value& albumId) {
    catalogue().listeners().announce(ListEventTrackImageLoaded, [&](ListListener* listener) {
        listener->announceTrackImageLoaded(image, trackId, albumId);
    });
}

void HVAlbums::clearImageStack() {
    Artwork& art = artwork();
    // Cache, order, iterators and byte count describe the same entries and have to be emptied
    // together. An image still held elsewhere lives on through its shared pointer.
    art.cache.clear();
    art.recency.clear();
    art.recencyAt.clear();
    art.cachedBytes = 0;
}

// ---- the master's completion: the id index and the first covers

void HVAlbums::albumMasterCompleted(HVBaseList* master) {
    // News from a list that is not the current master is ignored, since the index must match the
    // master's rows.
    if (!master || master != masterList()) return;
    Artwork& art = artwork();
    const auto& rows = master->theList().items();
    art.idIndex.assign(rows.begin(), rows.end());
    // Ordered by the same numericCompare() that rowForAlbumID() searches with; a different order
    // would make the search miss rows.
    std::stable_sort(art.idIndex.begin(), art.idIndex.end(), [](const Value& a, const Value& b) {
        return numericCompare(a.objectForKey("id"), b.objectForKey("id")) < 0;
    });
    size_t queued = 0;
    // Rows without an artwork track do not count towards the limit, so the search goes on past
    // them. The covers join at the back, behind those already asked for.
    for (size_t row = 0; row < rows.size() && queued < kPrefetchedCovers; ++row) {
        Value artId = rows[row].objectForKey("artwork_track_id");
        if (!artId) continue;
        art.queue.push_back(std::make_shared<const HVArtworkStack>(
            HVArtworkStack{artId, rows[row].objectForKey("id"), int(row), false}));
        ++queued;
    }
    // Made here directly, without the connection test that pushImageLoad() applies when it finds
    // no loaders.
    if (art.loaders.empty()) createImageLoaders();
    pushImageLoad();
}

// ---- clearing

void HVAlbums::clearList(bool bind) {
    // Clearing the master, or binding, also empties the shared artwork state, which depends on the
    // master's rows. Any other list loses only its own rows, and the covers stay.
    if (masterList() == this || bind) {
        HVBaseList::clearList(bind);
        clearImageLoaders();
        Artwork& art = artwork();
        clearImageStack();
        art.idIndex.clear();
        art.queue.clear();
        removeCaches();
    } else {
        HVBaseList::clearList(false);
    }
    // Done in both cases, so the loaders that follow belong to the server current now.
    createImageLoaders();
}

// The album covers go whole; the image-URL cache loses one of its 256
// buckets at random each time.
void HVAlbums::removeCaches() {
    std::string temporary = FileSystem::temporaryDirectory();
    if (temporary.empty()) return;
    removeInBackground(FileSystem::joinPath(temporary, "artcache"), temporary);
    static std::mt19937 random{std::random_device{}()};
    // Two hex digits and the closing zero: 10 becomes "0a", 255 becomes "ff".
    char bucket[3];
    snprintf(bucket, sizeof bucket, "%02x", unsigned(random() % 256));
    std::string netcache = FileSystem::joinPath(temporary, "netcache");
    removeInBackground(FileSystem::joinPath(netcache, bucket), netcache);
}

// ---- track covers

void HVAlbums::setTrackToAlbum(const Value& trackId, const Value& albumId) {
    // A pair with either id missing is ignored; a later album for the same track replaces the
    // earlier one.
    if (trackId && albumId) artwork().trackMap[keyOf(trackId)] = keyOf(albumId);
}

Value HVAlbums::getAlbum4Track(const Value& trackId) {
    auto known = artwork().trackMap.find(keyOf(trackId));
    return known == artwork().trackMap.end() ? Value() : Value(known->second);
}

std::shared_ptr<Image> HVAlbums::getArtworkWithTrackID(const Value& trackId) {
    // With the album known, this is an ordinary cover look-up. Otherwise the server is asked, the
    // plain cover serves meanwhile, and popTrackInfo() announces the result. A failed query is
    // ignored, so the plain cover stays.
    if (Value albumId = getAlbum4Track(trackId)) return getArtworkWithID(albumId);
    if (HVServer* server = HVServer::currentServer()) {
        server->requestCMD(Value::array({"songinfo", 0, 100, "track_id:" + keyOf(trackId), "tags:e"}), nullptr,
                           &artwork(),
                           HVResultSelector("popTrackInfo:", [](const Value& reply, HVPlayer*) { popTrackInfo(reply); }),
                           HVErrorSelector("popTrackError:", [](const std::string&, HVJSONRPCRequest*) {}));
    }
    return coverImage();
}

// The song information comes as one-entry dictionaries: the first album id
// and the first id found are the track's.
void HVAlbums::popTrackInfo(const Value& reply) {
    Value info = arrayForKey(reply, "songinfo_loop");
    if (!info) return;
    Value albumId, trackId;
    for (const Value& entry : info.items()) {
        if (!albumId) albumId = stringForKey(entry, "album_id");
        if (!trackId) trackId = stringForKey(entry, "id");
    }
    // Looked up even when the track id is missing, so the album's cover is still requested. The
    // image may be only the placeholder; the real cover is then announced later under its album
    // id.
    std::shared_ptr<Image> image = albumId ? getArtworkWithID(albumId) : nullptr;
    if (!albumId || !trackId) return;
    // Recorded before the announcement, so a listener that asks for the track's cover again does
    // not cause another server query.
    setTrackToAlbum(trackId, albumId);
    notifyTrackImage(image, trackId, albumId);
}

void HVAlbums::resetClassStateForTesting() {
    // Goes first, as it cancels the loaders before the state they deliver into is emptied. The
    // placeholders stay loaded.
    releaseMaster();
    Artwork& art = artwork();
    art.queue.clear();
    clearImageStack();
    art.failed.clear();
    art.idIndex.clear();
    art.trackMap.clear();
    // Withdraws a queue run that a failure may still have scheduled.
    art.pumpSoon.cancel();
}

}  // namespace hv
