#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/library/CatalogueList.h"
#include "Classes/server/HVArtworkStack.h"

namespace hv {

class HVBrowseArtworkLoader;
class Image;

// The albums of the current server's library (its master is shared and
// stored as "HVCacheAlbums") and, through its class side, the album artwork
// service every screen with covers uses: a queue of artwork requests worked
// off by three artwork loaders, newest first; an image cache bounded by
// count and by bytes that drops the image loaded longest ago; placeholders
// for covers not loaded
// yet; the map from track ids to album ids; and the announcements of arrived
// covers (ListEventImageLoaded) and track covers (ListEventTrackImageLoaded)
// to the album listeners. Main thread only.
class HVAlbums : public CatalogueList<HVAlbums> {
public:
    static constexpr size_t kPrefetchedCovers = 5;
    static constexpr size_t kPromotedFrom = 5;
    static constexpr size_t kLoaderCount = 3;
    // The pixels the image cache holds at most: the count limit of covers
    // at the thumbnail's size, with room for a few pictures fetched unscaled.
    static constexpr size_t kCacheByteLimit = 64 * 1024 * 1024;

    static const CatalogueSpec& spec();
    static std::shared_ptr<HVBaseList> albumsMaster();
    // Drops the master and its artwork loaders.
    static void releaseMaster();

    // ---- artwork service: a cached cover at once, else the placeholder (or
    // nil without static image) and a queued load.
    static std::shared_ptr<Image> getArtworkWithID(const Value& albumId);
    static std::shared_ptr<Image> getArtworkWithIDorURL(const Value& key, bool isUrl, bool withStaticImage = true,
                                                        bool doScale = true);
    std::shared_ptr<Image> getArtworkWithRow(int row) const;
    std::shared_ptr<Image> getArtworkWithIndexPath(const IndexPath& path, bool offset = false) const;
    // The cover of a track's album; while the album is unknown, the
    // placeholder and a song-information query.
    static std::shared_ptr<Image> getArtworkWithTrackID(const Value& trackId);
    static void setTrackToAlbum(const Value& trackId, const Value& albumId);
    // nil when unknown.
    static Value getAlbum4Track(const Value& trackId);
    static std::shared_ptr<Image> coverImage();
    static std::shared_ptr<Image> radioImage();
    static std::shared_ptr<Image> bigImage();
    // Drops the image cache.
    static void clearImageStack();

    // ---- the queue and its loaders
    static void createImageLoaders();
    static void clearImageLoaders();
    static void pushImageLoad();
    static void loadImageForAlbumID(const Value& albumId);
    static void loadImageForURL(const Value& url, bool doScale = true);
    static void notifyImage(const std::shared_ptr<Image>& image, int row, const Value& albumId);
    static void notifyTrackImage(const std::shared_ptr<Image>& image, const Value& trackId, const Value& albumId);

    // What waits, and what is kept (for inspection).
    static std::vector<Value> queuedKeys();
    static size_t cachedImageCount();
    static size_t cachedImageBytes();
    static size_t cacheLimit();

    // An album row by id, by binary search once the master is complete.
    Value entryForID(const Value& albumId) const override;
    // The master (or a list that binds) also drops the artwork caches.
    void clearList(bool bind) override;

    // Forgets the artwork service and the track map (a new run).
    static void resetClassStateForTesting();

protected:
    HVAlbums() = default;

private:
    friend class HVBaseList;
    struct Artwork;
    static Artwork& artwork();
    static void addImage(const std::shared_ptr<Image>& image, const std::shared_ptr<const HVArtworkStack>& element);
    static void keepInCache(const std::string& key, const std::shared_ptr<Image>& image);
    static void dropOldestCachedImage();
    static void imageError(const std::string& text, HVBrowseArtworkLoader* loader);
    static void popTrackInfo(const Value& reply);
    static void queueAtHead(HVArtworkStack request);
    static void removeCaches();
    static Value rowForAlbumID(const Value& albumId);
    static void albumMasterCompleted(HVBaseList* master);
};

}  // namespace hv
