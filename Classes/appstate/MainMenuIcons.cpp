/*
 * Keeps one table from menu id to icon image for the home menu. create() fills it from a fixed
 * list of picture names, setIcon adds or replaces entries afterwards, and icon() looks them up.
 * The table is an optional held behind table(); while it is empty, look-ups give nullptr and
 * stores do nothing, so create() has to run first. Ids arriving as a Value are turned into text
 * before they touch the table, so strings and numbers share one set of keys.
 */
#include "MainMenuIcons.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/Image/Image.h"

namespace hv {

namespace {

// Picture: the menu ids it stands for.
const std::vector<std::pair<const char*, std::vector<const char*>>>& startingIcons() {
    // Built on the first call and never freed, so the reference returned stays valid for the whole
    // run. An id belongs in one row only: create() goes through the rows in order, and a later row
    // whose picture loads would replace an earlier one. Ids are matched by exact text, case
    // included.
    static const auto* table = new std::vector<std::pair<const char*, std::vector<const char*>>>{
        {"ListIconAlbums.png", {"myMusicAlbums"}},
        {"ListIconArtists.png", {"myMusicArtists"}},
        {"ListIconGenres.png", {"myMusicGenres"}},
        {"ListIconPlaylists.png", {"myMusicPlaylists"}},
        {"SearchMore.png", {"myMusicSearch", "homeSearchRecent", "myMusicSearchRecent"}},
        {"iNewWhite.png", {"myMusicNewMusic"}},
        {"radioicon.png", {"iradios", "radio", "radios"}},
        {"ListIconPodcasts.png", {"podcast", "opmlodeo", "opmlpodcastplayer"}},
        {"heartIconWhite.png", {"favorites"}},
        {"iFolderWhite1.png", {"myMusicMusicFolder"}},
        {"settings.png", {"settings"}},
        {"info.png", {"HovraHelp"}},
        {"iRandom2.png", {"randomplay"}},
        {"iTimeWhite.png", {"myMusicYears"}},
        {"extras.png", {"extras"}},
        {"custombrowse.png", {"custombrowse"}},
        {"trackstat.png", {"trackstat"}},
        {"dynamicplaylist.png", {"dynamicplaylist"}},
        {"featured.png", {"music_stores"}},
        {"XLRIconBW.png", {"digitalinput"}},
        {"NetOn.png", {"ondemand"}},
        {"ListIconSongs.png", {"myMusic"}},
        {"zzz.png", {"settingsSleep"}},
        {"iAlarmWhite.png", {"settingsAlarm"}},
        {"display.png", {"playerDisplaySettings", "squeezeboxDisplaySettings"}},
        {"mixerSmall.png", {"settingsAudio"}},
        {"audioScrobbler.png", {"audioscrobbler", "opmllfm", "opmllastfm"}},
        {"gain2Big.png", {"settingsReplayGain"}},
        {"xfade.png", {"settingsXfade"}},
        {"treble.png", {"settingsTreble"}},
        {"bass.png", {"settingsBass"}},
        {"lineIn.png", {"settingsLineInLevel"}},
        {"lineOut.png", {"settingsLineOut"}},
        {"switch.png", {"pluginSwitchPlayer"}},
        {"other1.png", {"pluginOtherPlayers"}},
        {"audysseysettings.png", {"pluginDenonAvpControl"}},
        {"surroundmodes.png", {"surroundmode"}},
        {"pandorabw.png", {"opmlpandora"}},
        {"napsterbw.png", {"opmlnapster"}},
        {"mediaflybw.png", {"opmlmediafly"}},
        {"mp3tunesbw.png", {"opmlmp3tunes"}},
        {"LMAbw.png", {"opmllma"}},
        {"deezerbw.png", {"opmldeezer"}},
        {"classicalbw.png", {"opmlclassical"}},
        {"facebookbw.png", {"opmlfacebook", "facebooksetup"}},
        {"gallerybw.png", {"opmlappgallery"}},
        {"myappsbw.png", {"opmlmyapps"}},
        {"amazonbw.png", {"opmlamazon"}},
        {"siriusbw.png", {"opmlsirius"}},
        {"queenbw.png", {"opmlqueen"}},
        {"live365bw.png", {"opmllive365"}},
        {"tunein.png", {"opmlradiotime", "opmltunein"}},
        {"radiode.png", {"opmlradiode"}},
        {"rhapsodybw.png", {"opmlrhapsodydirect"}},
        {"radioiobw.png", {"opmlradioio"}},
        {"bbcbw.png", {"opmlbbc"}},
        {"shoutcastbw.png", {"opmlshoutcast"}},
        {"newsbw.png", {"opmlnews"}},
        {"rssbw.png", {"opmlrss"}},
        {"flickrbw.png", {"opmlflickr"}},
        {"absoluteradiobw.png", {"opmlabsoluteradio"}},
        {"accuradiobw.png", {"opmlaccuradio"}},
        {"cbcbw.png", {"opmlcbc"}},
        {"difmbw.png", {"opmldifm"}},
        {"radiofeedsbw.png", {"opmlradiofeeds"}},
        {"skyfmbw.png", {"opmlskyfm"}},
        {"spotify30JS.png", {"opmlspotify", "opmlspotifylogi"}},
        {"alienbw.png", {"opmlalien"}},
        {"nprradiobw.png", {"opmlnpr"}},
        {"XMTrans.png", {"xmradioplay"}},
        {"barplayblack.png", {"play"}},
        {"barplusblack.png", {"add"}},
        {"barplaynextblack.png", {"insert"}},
        {"mp3.png", {"bitrateSettings"}},
        {"worldbw.png", {"hovrabrowser"}},
        {"google.png", {"hovragoogle"}},
        {"worldwide.png", {"bookmarkssetup"}},
        {"bwOstrel.png", {"HovraSettings"}},
        {"twitterbw.png", {"twittersetup", "hovratwitter"}},
        // Named without its extension, as the picture has always been.
        {"soundcloudbw", {"soundcloudsetup", "hovrasoundcloud"}},
        {"bubble.png", {"share"}},
        {"mail.png", {"mail"}},
        {"wikiIcon.png", {"hovrawiki"}},
        // Entries of the server's own home menu that would otherwise show no
        // icon, or the music stores' one, beside rows that have theirs.
        {"libraryViews.png", {"opmlselectVirtualLibrary"}},
        {"remoteLibraries.png", {"opmlselectRemoteLibrary"}},
        {"disksAndFolders.png", {"myMusicFileSystem"}},
        {"topTracks.png", {"myMusicTopTracks"}},
        {"flopTracks.png", {"myMusicFlopTracks"}},
    };
    return *table;
}

// The optional tells a table not made yet from one made but empty, as when no picture loads;
// create() does not run again in the second case.
std::optional<std::map<std::string, std::shared_ptr<Image>>>& table() {
    static auto* icons = new std::optional<std::map<std::string, std::shared_ptr<Image>>>;
    return *icons;
}

}  // namespace

void MainMenuIcons::create() {
    // Without this check a second call would lose the icons stored since by setIcon, for emplace()
    // destroys the old map.
    if (table()) return;
    auto& icons = table().emplace();
    for (const auto& [picture, ids] : startingIcons()) {
        std::shared_ptr<Image> image = Image::imageNamed(picture);
        // A picture that cannot be loaded leaves its ids without an entry, so icon() gives nullptr
        // for them until setIcon supplies one.
        if (!image) continue;
        // The ids of a row share one Image: "radioicon.png" is loaded once and entered under
        // "iradios", "radio" and "radios". Storing another icon for "radio" later changes that
        // entry alone.
        for (const char* id : ids) icons[id] = image;
    }
}

std::shared_ptr<Image> MainMenuIcons::icon(const Value& menuId) {
    if (!table() || !(menuId.isString() || menuId.isNumber())) return nullptr;
    // Uses find() because operator[] would add a null entry for each unknown id.
    auto found = table()->find(menuId.stringValue());
    return found != table()->end() ? found->second : nullptr;
}

// A Value that holds no Image gives a null pointer here, which the overload below drops.
void MainMenuIcons::setIcon(const Value& image, const Value& menuId) {
    if (menuId.isString() || menuId.isNumber()) setIcon(image.objectAs<Image>(), menuId.stringValue());
}

// Replaces whatever the id had, a starting picture included: after create(), an image stored under
// "favorites" takes the place of "heartIconWhite.png" there. A null image is dropped, so it cannot
// be used to clear an icon.
void MainMenuIcons::setIcon(const std::shared_ptr<Image>& image, const std::string& menuId) {
    if (table() && image) (*table())[menuId] = image;
}

void MainMenuIcons::resetForTesting() { table().reset(); }

}  // namespace hv
