/*
 * Builds the sample data behind the fake library: a small captured library, generated ones of a
 * chosen size, and menu and plug-in samples. Generated records are plain arithmetic on an id, so
 * one id gives the same album, artist and tracks whatever the count; FakeLibrary::setAlbumCount()
 * needs this to add albums one at a time. Records refer to each other by id, so generated() has to
 * lay out its artists, genres and playlists to fit what generatedAlbum() and generatedTracks()
 * compute.
 */
#include "tests/support/FakeLibraryContent.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tests/support/FakeLibraryText.h"

namespace hv {

using FakeLibraryText::percentEscaped;

namespace {

// One word for each letter from A to Z, which spreads generated names over the alphabet. The sizes
// of these tables return as the moduli below, so change both together.
const char* const FirstWords[26] = {"Amber",  "Blue",   "Cold",    "Distant", "Early",    "Falling", "Golden",
                                    "Hollow", "Iron",   "Jade",    "Kind",    "Lunar",    "Midnight", "Northern",
                                    "Open",   "Paper",  "Quiet",   "Restless", "Silver",  "Tidal",   "Urban",
                                    "Velvet", "Winter", "Xenon",   "Yellow",  "Zephyr"};
const char* const AlbumNouns[8] = {"Rooms", "Rivers", "Lights", "Signals", "Gardens", "Echoes", "Streets", "Waves"};
const char* const ArtistNouns[8] = {"Ensemble", "Collective", "Quartet", "Trio",
                                    "Band",     "Orchestra",  "Project", "Sisters"};
const char* const TrackNouns[8] = {"Song", "Dance", "Theme", "Prelude", "Etude", "Lullaby", "March", "Waltz"};
// As text "10" sorts before "2", as a number after it.
const char* const Numbers[4] = {"2", "10", "99", "1969"};
const char* const Diacritics[6] = {"Émile", "Ångström", "Øresund", "Über", "Çava", "Île"};
// A genre's id is its position plus 1; generatedAlbum() picks ids from 1 to 12.
const char* const GenreNames[12] = {"Ambient", "Blues", "Classical", "Country", "Electronic", "Folk",
                                    "Hip-Hop", "Jazz",  "Pop",       "Rock",    "Soul",       "World"};

// The time of the captured library's scan.
constexpr double ScanTime = 1797052400.0;

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 letters such as "É" pass
// through whole.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// A name mixing the forms sorting has to deal with, chosen by n % 10 (see generated()).
std::string mixedName(int n, const std::string& first, const std::string& noun) {
    // The last digit of n picks the form, the digits before it the table entry: 21 gives
    // Numbers[2], "99", and 12 gives Diacritics[1], "Ångström". Six names in ten stay plain.
    switch (n % 10) {
    case 0: return "The " + first + " " + noun;
    case 1: return std::string(Numbers[(n / 10) % 4]) + " " + noun;
    case 2: return std::string(Diacritics[(n / 10) % 6]) + " " + noun;
    case 3: return lowerCase(first + " " + noun);
    default: return first + " " + noun;
    }
}


std::string trackFileName(int tracknum, const std::string& title, const std::string& extension) {
    char number[16];
    // Pads to two digits, so that file names sort in track order up to 99: track 1 "White Noise"
    // of type "mp3" becomes "01 - White Noise.mp3".
    snprintf(number, sizeof number, "%02d - ", tracknum);
    return number + title + "." + extension;
}

// The type "flc" is the one whose files end differently; other types serve as the extension
// themselves.
std::string extensionOf(const std::string& type) { return type == "flc" ? "flac" : type; }

// Each part is escaped on its own, so the slashes between the parts stay separators.
std::string musicURL(const std::string& artist, const std::string& album, const std::string& file) {
    return "file:///srv/media/music/" + percentEscaped(artist) + "/" + percentEscaped(album) + "/" +
           percentEscaped(file);
}

FakeTrack capturedTrack(int id, const char* title, int albumId, int tracknum, double duration, const char* type,
                        const char* artist, const char* album) {
    return FakeTrack{id, title, albumId, tracknum, duration,
                     musicURL(artist, album, trackFileName(tracknum, title, extensionOf(type))), type};
}

FakePluginItem withImage(FakePluginItem item, std::string image) {
    item.image = std::move(image);
    return item;
}

FakePluginItem typed(std::string name, std::string type, std::vector<FakePluginItem> items = {}) {
    FakePluginItem item;
    item.name = std::move(name);
    item.type = std::move(type);
    item.items = std::move(items);
    return item;
}

}  // namespace

FakeLibraryContent FakeLibraryContent::captured() {
    FakeLibraryContent content;
    content.artists = {{2, "Noise Collective"}, {4, "Peer Tone Ensemble"}};
    content.genres = {{1, "Experimental"}, {2, "Electronic"}, {3, "Ambient"}};
    // The artwork ids are empty, so these albums have no covers until addCovers() gives them some.
    content.albums = {{1, "Colours of Noise", 2, 1, 2021, false, "", FakeImageFormat::Png, ScanTime},
                      {2, "Sine Studies", 4, 2, 2019, false, "", FakeImageFormat::Png, ScanTime},
                      {3, "Square Moods", 4, 3, 2020, false, "", FakeImageFormat::Png, ScanTime}};
    const char* noise = "Noise Collective";
    const char* peer = "Peer Tone Ensemble";
    content.tracks = {capturedTrack(1, "White Noise", 1, 1, 20, "mp3", noise, "Colours of Noise"),
                      capturedTrack(2, "Pink Noise", 1, 2, 17, "mp3", noise, "Colours of Noise"),
                      capturedTrack(3, "Brown Noise", 1, 3, 13, "wav", noise, "Colours of Noise"),
                      capturedTrack(4, "Study in A", 2, 1, 15, "flc", peer, "Sine Studies"),
                      capturedTrack(5, "Study in C", 2, 2, 12, "flc", peer, "Sine Studies"),
                      capturedTrack(6, "Study in E", 2, 3, 18, "flc", peer, "Sine Studies"),
                      capturedTrack(7, "Low Square", 3, 1, 13.637, "ogg", peer, "Square Moods"),
                      capturedTrack(8, "Mid Square", 3, 2, 15.663, "ogg", peer, "Square Moods")};
    content.playlists = {{9, "Evening", "file:///srv/media/state/playlists/Evening.m3u", {4, 5, 6}}};
    // Ids 11-14 as captured; the folder of album 1 was not, so it takes 15.
    auto folder = [](int id, int parentId, const std::string& name, const std::string& path) {
        return FakeFolderItem{id, parentId, name, "folder", "file:///srv/media/music/" + path};
    };
    content.folders = {folder(11, 0, noise, percentEscaped(noise)),
                       folder(12, 0, peer, percentEscaped(peer)),
                       folder(13, 12, "Sine Studies", percentEscaped(peer) + "/Sine%20Studies"),
                       folder(14, 12, "Square Moods", percentEscaped(peer) + "/Square%20Moods"),
                       folder(15, 11, "Colours of Noise", percentEscaped(noise) + "/Colours%20of%20Noise")};
    // Pairs of track id and folder id. A track's row reuses the track's own id, which
    // FakeLibrary::addFolderTracks() reads back as one; the folders' ids from 11 up keep clear of
    // those.
    const std::pair<int, int> trackFolders[] = {{1, 15}, {2, 15}, {3, 15}, {4, 13}, {5, 13}, {6, 13}, {7, 14}, {8, 14}};
    for (const auto& [trackId, folderId] : trackFolders) {
        // Holds only while the tracks above are listed by id from 1 without a gap.
        const FakeTrack& track = content.tracks[size_t(trackId - 1)];
        content.folders.push_back(
            {trackId, folderId, trackFileName(track.tracknum, track.title, extensionOf(track.type)), "track", track.url});
    }
    content.favorites = {{"0", "Study in C", 5}, {"1", "Low Square", 7}};
    return content;
}

std::vector<FakeMenuItem> FakeLibraryContent::sampleRadios() {
    return {{"local", "Local Radio", "xmlbrowser", "html/images/radio.png", 20},
            {"music", "Music Radio", "xmlbrowser", "html/images/radio.png", 30},
            {"search", "Search Radio", "xmlbrowser_search", "html/images/search.png", 110}};
}

std::vector<FakeMenuItem> FakeLibraryContent::sampleMusicServices() {
    return {{"soundarchive", "Sound Archive", "xmlbrowser", "html/images/musicservices.png", 40},
            {"cloudtunes", "Cloud Tunes", "xmlbrowser", "html/images/musicservices.png", 35}};
}

// A link, search or playlist counts as having items even when its list is empty, so it can be
// opened onto an empty level. Station Logos in podcasts() consists of such links.
bool FakePluginItem::hasItems() const {
    return !items.empty() || type == "link" || type == "search" || type == "playlist";
}

FakePluginItem FakePluginItem::text(std::string name) { return typed(std::move(name), "text"); }

FakePluginItem FakePluginItem::link(std::string name, std::vector<FakePluginItem> items) {
    return typed(std::move(name), "link", std::move(items));
}

FakePluginItem FakePluginItem::search(std::string name, std::vector<FakePluginItem> items) {
    return typed(std::move(name), "search", std::move(items));
}

// Both openable and audio: the type gives it a level of its own, and isaudio marks it playable as
// a whole.
FakePluginItem FakePluginItem::playlist(std::string name, std::vector<FakePluginItem> items, std::string image) {
    FakePluginItem item = typed(std::move(name), "playlist", std::move(items));
    item.isaudio = true;
    item.image = std::move(image);
    return item;
}

// FakeLibrary::pluginEntries() looks the trackId up in the library and treats the item as a stream
// when no such track exists.
FakePluginItem FakePluginItem::audio(std::string name, int trackId) {
    FakePluginItem item = typed(std::move(name), "audio");
    item.isaudio = true;
    item.trackId = trackId;
    return item;
}

// Numbered from 1: a count of 3 with the prefix "Row" gives "Row 1" to "Row 3". A count of 0 or
// less gives none.
std::vector<FakePluginItem> FakePluginItem::textRows(int count, const std::string& prefix) {
    std::vector<FakePluginItem> rows;
    for (int n = 1; n <= count; ++n) rows.push_back(text(prefix + " " + std::to_string(n)));
    return rows;
}

FakePlugin FakePlugin::podcasts() {
    // Tracks 4 to 6 are those of captured(). Generated track ids start at 11, so over generated
    // content these items play as streams.
    std::vector<FakePluginItem> studies = {FakePluginItem::audio("Study in A", 4),
                                           FakePluginItem::audio("Study in C", 5),
                                           FakePluginItem::audio("Study in E", 6)};
    std::vector<FakePluginItem> hour = {FakePluginItem::text("Three short studies in sine tones.")};
    // Copied rather than moved, since the search below uses the same studies again.
    hour.insert(hour.end(), studies.begin(), studies.end());
    std::vector<FakePluginItem> logos;
    for (const char* name : {"bbc", "somafm", "radiofeeds"})
        logos.push_back(withImage(FakePluginItem::link(std::string(name) + " Stations", {}),
                                  std::string("/plugins/") + name + ".png"));
    return {"podcast",
            {FakePluginItem::link("Science Talks",
                                  {FakePluginItem::playlist("Sine Hour", hour, "/imageproxy/sinehour.png")}),
             FakePluginItem::search("Find a Podcast", studies),
             FakePluginItem::text("Podcasts from the sample feeds."),
             FakePluginItem::link("Station Logos", logos)}};
}

// An odd factor makes it one to one, and the ids look like the server's cover ids.
std::string FakeLibraryContent::coverIdOf(int album) {
    char id[16];
    // The product wraps at 32 bits and is padded to eight hex digits: album 1 gives "9e3779b1",
    // album 2 gives "3c6ef362".
    snprintf(id, sizeof id, "%08x", unsigned(uint32_t(album) * 2654435761u));
    return id;
}

void FakeLibraryContent::addCovers() {
    for (FakeAlbum& album : albums) {
        // Albums that have a cover keep its id and format, so a second call changes nothing.
        if (!album.artworkTrackId.empty()) continue;
        album.artworkTrackId = coverIdOf(album.id);
        album.artworkFormat = FakeImageFormat::Png;
    }
}

// The number i must not be negative, as it indexes the word tables.
FakeAlbum FakeLibraryContent::generatedAlbum(int i) {
    FakeAlbum album;
    album.id = i;
    // 7 and 26 share no factor, so 26 albums in a row draw 26 different first words before the
    // noun moves on. The number at the end keeps titles unique: album 4 is "Cold Rooms 4", album 1
    // is "2 Rooms 1".
    album.title = mixedName(i, FirstWords[(i * 7) % 26], AlbumNouns[(i / 26) % 8]) + " " + std::to_string(i);
    // Three albums to an artist: 1 to 3 belong to artist 1, 4 to 6 to artist 2.
    album.artistId = (i + 2) / 3;
    album.genreId = 1 + i % 12;
    // Years run from 1960 to 2019; album 1 gets 1973.
    album.year = 1960 + (i * 13) % 60;
    album.compilation = i % 25 == 0;
    // Albums whose number ends in 9 have no cover, so the case without artwork is there too.
    if (i % 10 != 9) album.artworkTrackId = coverIdOf(i);
    album.artworkFormat = i % 2 == 0 ? FakeImageFormat::Jpeg : FakeImageFormat::Png;
    // 100003 is a prime above every album count, so no two albums share a time.
    album.added = ScanTime - double((int64_t(i) * 7919) % 100003) * 60.0;
    return album;
}

// The number at the end keeps names unique, as with albums: artist 1 is "2 Collective 1".
FakeArtist FakeLibraryContent::generatedArtist(int id) {
    return {id, mixedName(id, FirstWords[(id * 11) % 26], ArtistNouns[id % 8]) + " " + std::to_string(id)};
}

std::vector<FakeTrack> FakeLibraryContent::generatedTracks(const FakeAlbum& album) {
    std::vector<FakeTrack> tracks;
    const int i = album.id;
    // One to three tracks: album 1 has two, album 2 three, album 3 one.
    for (int tracknum = 1; tracknum <= 1 + i % 3; ++tracknum) {
        std::string title = std::string(FirstWords[(i * 3 + tracknum * 5) % 26]) + " " + TrackNouns[(i + tracknum) % 8];
        std::string type = (i + tracknum) % 2 == 0 ? "flc" : "mp3";
        std::string file = trackFileName(tracknum, title, extensionOf(type));
        // Ids stay unique because no album has more than nine tracks: album 4 holds 41 and 42.
        // Durations lie between 60 and 459 seconds.
        tracks.push_back({i * 10 + tracknum, title, i, tracknum, double(60 + (i * 37 + tracknum * 11) % 400),
                          musicURL(generatedArtist(album.artistId).name, album.title, file), type});
    }
    return tracks;
}

FakeLibraryContent FakeLibraryContent::generated(int albumCount) {
    FakeLibraryContent content = captured();
    content.artists.clear();
    content.albums.clear();
    content.tracks.clear();
    content.genres.clear();
    content.favorites.clear();
    for (int id = 1; id <= 12; ++id) content.genres.push_back({id, GenreNames[id - 1]});
    content.albums.reserve(size_t(std::max(albumCount, 0)));
    // Three per album is the most generatedTracks() makes.
    content.tracks.reserve(size_t(std::max(albumCount, 0)) * 3);
    for (int i = 1; i <= albumCount; ++i) {
        content.albums.push_back(generatedAlbum(i));
        // An artist's first album is 1, 4, 7 and so on, so each artist is added once, in the order
        // of the ids.
        if (i % 3 == 1) content.artists.push_back(generatedArtist(content.albums.back().artistId));
        for (FakeTrack& track : generatedTracks(content.albums.back())) content.tracks.push_back(std::move(track));
    }
    const char* const names[5] = {"Evening", "Morning Mix", "Road Trip", "Quiet Hours", "Éclairs"};
    content.playlists.clear();
    // With fewer than five albums there are fewer playlists, so each one made has at least the
    // first track of album p.
    for (int p = 1; p <= 5 && p <= albumCount; ++p) {
        FakePlaylist playlist{p, names[p - 1],
                              "file:///srv/media/state/playlists/" + percentEscaped(names[p - 1]) + ".m3u", {}};
        // Takes the first track of every fifth album, 20 at most. With 12 albums, playlist 2 holds
        // 21, 71 and 121. The steps keep the playlists from sharing a track.
        for (int album = p; album <= albumCount && playlist.trackIds.size() < 20; album += 5)
            playlist.trackIds.push_back(album * 10 + 1);
        content.playlists.push_back(std::move(playlist));
    }
    // The id 16 follows the captured folders, which end at 15 and are kept.
    content.folders.push_back({16, 0, "Evening.m3u", "playlist", "file:///srv/media/music/Evening.m3u"});
    return content;
}

}  // namespace hv
