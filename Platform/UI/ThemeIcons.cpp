#include "ThemeIcons.h"

#include <gtk/gtk.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Image/Image.h"

namespace hv {

namespace {

// GTK's fallback theme, which every GTK desktop has: a user's own theme
// would make the headless runs (and the tests) differ from the window.
constexpr const char* kThemeName = "Adwaita";
// Where the system's package puts it: GLib takes its data directories from
// XDG_DATA_DIRS once a process, and a desktop, sandbox or test may name
// others there.
constexpr const char* kSystemIcons = "/usr/share/icons";
// The home menu's pictures are 30 points square, the lists' shuffle mark 24.
constexpr int kMenuIcon = 30;
constexpr int kListMark = 24;

constexpr ThemeIcons::Mapping kMappings[] = {
    {"settings.png", "emblem-system-symbolic", kMenuIcon},
    {"SearchMore.png", "system-search-symbolic", kMenuIcon},
    {"heartIconWhite.png", "emblem-favorite-symbolic", kMenuIcon},
    {"iFolderWhite1.png", "folder-symbolic", kMenuIcon},
    {"ListIconPlaylists.png", "view-list-bullet-symbolic", kMenuIcon},
    {"ListIconPodcasts.png", "application-rss+xml-symbolic", kMenuIcon},
    {"info.png", "help-browser-symbolic", kMenuIcon},
    {"myappsbw.png", "view-app-grid-symbolic", kMenuIcon},
    {"ListIconSongs.png", "folder-music-symbolic", kMenuIcon},
    {"ListIconArtists.png", "avatar-default-symbolic", kMenuIcon},
    {"ListIconAlbums.png", "media-optical-cd-audio-symbolic", kMenuIcon},
    {"ListIconGenres.png", "applications-multimedia-symbolic", kMenuIcon},
    {"iTimeWhite.png", "x-office-calendar-symbolic", kMenuIcon},
    {"iRandom2.png", "media-playlist-shuffle-symbolic", kMenuIcon},
    {"iNewWhite.png", "star-new-symbolic", kMenuIcon},
    {"radioicon.png", "network-cellular-symbolic", kMenuIcon},
    {"extras.png", "application-x-addon-symbolic", kMenuIcon},
    {"worldbw.png", "web-browser-symbolic", kMenuIcon},
    {"bwOstrel.png", "preferences-system-symbolic", kMenuIcon},
    {"iAlarmWhite.png", "alarm-symbolic", kMenuIcon},
    {"zzz.png", "weather-clear-night-symbolic", kMenuIcon},
    {"mixerSmall.png", "audio-speakers-symbolic", kMenuIcon},
    {"xfade.png", "media-playlist-consecutive-symbolic", kMenuIcon},
    {"gain2Big.png", "audio-volume-high-symbolic", kMenuIcon},
    {"audioScrobbler.png", "emblem-shared-symbolic", kMenuIcon},
    {"mp3.png", "power-profile-performance-symbolic", kMenuIcon},
    {"libraryViews.png", "accessories-dictionary-symbolic", kMenuIcon},
    {"remoteLibraries.png", "folder-remote-symbolic", kMenuIcon},
    {"disksAndFolders.png", "drive-harddisk-symbolic", kMenuIcon},
    {"topTracks.png", "view-sort-descending-symbolic", kMenuIcon},
    {"flopTracks.png", "view-sort-ascending-symbolic", kMenuIcon},
    {"shuffle_list_icon.png", "media-playlist-shuffle-symbolic", kListMark},
};

const ThemeIcons::Mapping* mappingFor(const std::string& name) {
    for (const auto& mapping : kMappings)
        if (name == mapping.imageName) return &mapping;
    return nullptr;
}

// GdkPixbuf rows may be padded and may lack alpha; ours are tight RGBA.
std::shared_ptr<Image> imageOfPixbuf(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const guchar* pixel = source + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
            uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            std::memcpy(out, pixel, 3);
            out[3] = channels == 4 ? pixel[3] : 255;
        }
    }
    return std::make_shared<Image>(width, height, std::move(rgba));
}

// The theme's icon drawn in the ink; nullptr (logged) when it has none.
std::shared_ptr<Image> loadIcon(GtkIconTheme* theme, const ThemeIcons::Mapping& mapping) {
    GtkIconInfo* info = gtk_icon_theme_lookup_icon_for_scale(theme, mapping.iconName, mapping.pixelSize, 1,
                                                             GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!info) {
        HVLog("The icon theme has no %s for %s; the drawn picture shows", mapping.iconName, mapping.imageName);
        return nullptr;
    }
    Color ink = ThemeIcons::ink();
    GdkRGBA colour{ink.red, ink.green, ink.blue, ink.alpha};
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gtk_icon_info_load_symbolic(info, &colour, nullptr, nullptr, nullptr, nullptr, &error);
    g_object_unref(info);
    if (!pixbuf) {
        HVLog("The theme's icon %s could not be drawn (%s); the drawn picture shows", mapping.iconName,
              error ? error->message : "no reason given");
        if (error) g_error_free(error);
        return nullptr;
    }
    std::shared_ptr<Image> image = imageOfPixbuf(pixbuf);
    g_object_unref(pixbuf);
    return image;
}

}  // namespace

std::span<const ThemeIcons::Mapping> ThemeIcons::mappings() { return kMappings; }

Color ThemeIcons::ink() { return Color::rgb255(38, 44, 54); }

std::shared_ptr<Image> ThemeIcons::imageNamed(const std::string& name) {
    const Mapping* mapping = mappingFor(name);
    if (!mapping) return nullptr;
    // GtkIconTheme is no thread's own but takes one caller at a time. Made
    // without a display (no gtk_init), so headless runs find it too; kept
    // for the process, as the icons it made are.
    static std::mutex mutex;
    static GtkIconTheme* theme = nullptr;
    static auto* made = new std::map<std::string, std::shared_ptr<Image>>;
    std::lock_guard lock(mutex);
    if (auto known = made->find(name); known != made->end()) return known->second;
    if (!theme) {
        theme = gtk_icon_theme_new();
        gtk_icon_theme_append_search_path(theme, kSystemIcons);
        gtk_icon_theme_set_custom_theme(theme, kThemeName);
    }
    std::shared_ptr<Image> image = loadIcon(theme, *mapping);
    made->emplace(name, image);
    return image;
}

Registration ThemeIcons::installAsNamedImageSource() { return Image::setNamedImageSource(&ThemeIcons::imageNamed); }

}  // namespace hv
