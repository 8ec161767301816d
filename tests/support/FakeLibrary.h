#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/FakeArtwork.h"
#include "tests/support/FakeCommandTable.h"
#include "tests/support/FakeImages.h"
#include "tests/support/FakeLibraryContent.h"

namespace hv {

class FakeLibraryIndex;

// What a library query answers instead of its page (FakeLibrary::injectFault).
enum class FakeQueryFault {
    MissingLoop,  // "count" as due, the loop key absent
    EmptyPage,    // "count" as due, the loop an empty array
    // What the server does with a command it fails: over JSON-RPC the
    // connection is closed without a byte; over CometD the batch's reply for
    // the message says "successful": false, "error": "invalid request", and
    // nothing comes on the stream.
    Error,
    // No answer at all, the connection stays open (and over CometD no reply
    // message and nothing on the stream).
    Stall,
};

// A library query the fake server received.
struct FakeLibraryQuery {
    std::string command;  // "albums", "playlists tracks", ...
    int start = 0;
    int size = -1;  // -1: the size word was no number (every row)
    Value words;    // the command words as sent
    std::string playerId;
    std::string clientId;  // "" over JSON-RPC
    TimeInterval time = 0;  // Clock::shared().now() when it arrived
};

// The music library of the fake server: the library queries of a server of
// the family (FakeLibraryQueries.h lists them and their parameters) and its
// menu levels (FakeLibraryMenus.h) over a FakeLibraryContent, its covers
// over HTTP (FakeArtwork.h), faults to inject (menu levels included), and a
// record of every query.
//
// It is off until activate() or the first change of its content: until then
// library commands are not dispatchable and "/music/..." paths answer 404,
// as before. It starts with FakeLibraryContent::captured(). Scripted commands
// (FakeMusicServer::scriptCommand) still win over it.
//
// Test side: every public method may be called from any thread; it runs on
// the server's thread (while the server is not running, at once).
class FakeLibrary {
public:
    // Runs a function on the server's thread and waits for it.
    using Runner = std::function<void(const std::function<void()>&)>;

    explicit FakeLibrary(Runner run);
    ~FakeLibrary();
    FakeLibrary(const FakeLibrary&) = delete;
    FakeLibrary& operator=(const FakeLibrary&) = delete;

    // --- Content
    void activate();
    bool isActive() const;
    FakeLibraryContent content() const;
    void setContent(FakeLibraryContent content);
    void changeContent(const std::function<void(FakeLibraryContent&)>& change);
    // FakeLibraryContent::generated(count).
    void makeAlbums(int count);
    void setAlbums(std::vector<FakeAlbum> albums);
    // Keeps the first `count` albums (and their tracks), or adds albums made
    // as generatedAlbum(i) for the ids after the highest, with their tracks
    // and the artists not there yet: the count of the next query changes.
    void setAlbumCount(int count);
    // A player's "playlist save": the tracks of the playlist entries (by
    // their "id") become the saved playlist of exactly this name, replacing
    // one of that name or added after the others (in
    // "/srv/media/state/playlists"). Returns its id. Turns the library on.
    int savePlaylist(const std::string& name, const Value& entries);

    // --- Faults, each for one query. Page 0 is the next query of the
    // command (words as in FakeLibraryRequest::command) that starts at 0;
    // page k > 0 the k-th query of the command from now on that starts
    // beyond 0.
    void injectFault(const std::string& command, FakeQueryFault fault, int page = 1);
    void clearFaults();

    // --- What it received, in order. "" for every command.
    std::vector<FakeLibraryQuery> queries(const std::string& command = "") const;
    // (start, size) of each query of the command.
    std::vector<std::pair<int, int>> pages(const std::string& command) const;
    // Forgets the queries and the image requests.
    void clearRecords();

    // --- Images (FakeArtwork.h)
    void setArtworkBroken(const std::string& artworkId, bool broken = true);
    // A target ("/public/imageproxy?w=150&mode=o&u=...", or a path) that
    // answers a size x size image.
    void serveImage(const std::string& target, FakeImageFormat format, int size = 150);
    // A target answered with a whole response of the test's (FakeArtwork.h).
    void serveResponse(const std::string& target, std::string response);
    // The targets of the image requests answered, in order.
    std::vector<std::string> imageRequests() const;
    // How many image requests had this target or path.
    int imageRequestCount(const std::string& targetOrPath) const;
    // The colour of the pictures served for an artwork id or a registered target.
    static FakeImages::Color imageColor(const std::string& name) { return FakeImages::colorOf(name); }

    // --- Server side (the server's thread)
    // Nothing when the command is no library query or the library is off.
    std::optional<FakeReply> answer(const FakeCommand& command);
    // The tracks a "playlistcontrol" command names ("track_id" one or a
    // comma list, "playlist_id", "folder_id" (every track below the folder,
    // in the order of its levels), else the tracks of "album_id",
    // "artist_id", "genre_id", "year" in album and track order) as playlist
    // entries; nothing when the library is off.
    std::optional<Value> playlistEntries(const FakeCommand& command) const;
    // The tracks of a "favorites playlist play|add|insert" command: the
    // favourite of its "item_id:" (a folder's own), those of the top level
    // without one.
    std::optional<Value> favoriteEntries(const FakeCommand& command) const;
    // The audio items a plug-in's [<command>, "playlist", <mode>,
    // "item_id:<id>"] names (FakePlugin), as playlist entries: nothing when
    // the library is off or holds no such plug-in.
    std::optional<Value> pluginEntries(const FakeCommand& command) const;
    // The tracks of ["playlist", "playtracks"|"loadtracks"|"addtracks"|
    // "inserttracks", <key>=<value>, ...]: keys "track.titlesearch",
    // "album.titlesearch", "contributor.namesearch", "genre.namesearch"
    // (names the text finds, as "search" finds them), "track.id",
    // "album.id", "contributor.id", "genre.id"; every key must hold. In
    // album and track order. Values may be percent-escaped. Nothing when
    // the library is off.
    std::optional<Value> searchedEntries(const FakeCommand& command) const;
    // Nothing when the request is for no image or the library is off.
    std::optional<FakeHttpAnswer> answerHttp(const FakeHttpRequest& request);

private:
    struct Fault {
        std::string command;
        FakeQueryFault fault;
        int page;
        int seen = 0;  // queries beyond start 0 so far
    };

    void replaceContent(FakeLibraryContent content);
    // ["jiveplaylists","delete",... "playlist_id:N"]: the playlist (and
    // its music-folder entry) is gone; {} even for an unknown id.
    FakeReply deletePlaylist(const FakeCommand& command);
    // ["favorites", "add", "title:T", "url:U"] and ["favorites", "delete",
    // "item_id:N"]: the list changes; {} always.
    FakeReply addFavorite(const FakeCommand& command);
    FakeReply deleteFavorite(const FakeCommand& command);
    void addFolderTracks(int folderId, std::vector<int>& ids) const;
    bool trackHolds(const FakeTrack& track, const std::string& key, const std::string& value) const;
    Value entriesOf(const std::vector<int>& trackIds) const;
    std::optional<FakeQueryFault> takeFault(const std::string& command, size_t start);
    static void applyFault(FakeQueryFault fault, const std::string& loopKey, Value& result);

    Runner run_;
    bool active_ = false;
    std::unique_ptr<FakeLibraryIndex> index_;
    FakeArtwork artwork_;
    std::vector<Fault> faults_;
    std::vector<FakeLibraryQuery> queries_;
};

}  // namespace hv
