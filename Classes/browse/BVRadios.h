#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "BVXML.h"
#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

class BVContextMenu;
class DrawableImage;
class HVRadios;

// The root of internet radio and the music services ("Internet Radio"):
// the program's own "Tune In URL" row, where a stream's or service's link
// is typed, then the server's radio entry points, then its music services,
// each with its service's icon. An entry opens as a server menu on servers
// with context menus, else in the plug-in browser. The class also keeps the
// icons of known services by command word and the play buttons of links by
// their type. Main thread only.
class BVRadios : public BVBase {
public:
    static constexpr int kServerOrderSort = 0x200000;
    static constexpr double kRowHeight = 53;
    // The plug-in browser's entry parts.
    static constexpr int kEntryFieldTag = BVXML::kSearchFieldTag;
    static constexpr int kSearchMarkTag = BVXML::kSearchMarkTag;
    static constexpr int kIconTag = -5;

    // The command is not used.
    BVRadios(const std::string& title, const Value& command);

    // The icon of a radio or music service by its command word ("bbc.png"
    // for "webcaster_bbc"); nullptr for an unknown one. Loaded once a run.
    static std::shared_ptr<DrawableImage> commandIcon(const std::string& command);
    // The play button of a playable link by its type ("tunein" ->
    // "play_button_tunein.png"); nullptr for an unknown type.
    static std::shared_ptr<DrawableImage> playButtonImage(const std::string& linkType);
    // The names of those pictures; "" for an unknown key.
    static std::string commandIconName(const std::string& command);
    static std::string playButtonName(const std::string& linkType);

    // ---- links, link menus and share data (BVRadios+Links.cpp, BVRadios+Share.cpp)

    // The play link of a link: {"url": the form the server plays, "icon": the
    // name of the play button of the link's type, "blockAdd"/"blockPlayNext": "1" for
    // playlists}; nil when the link is not playable. A SoundCloud share
    // page's address is followed by a synchronous check, once a run: the
    // main loop turns meanwhile, so a caller must bear being entered again.
    static Value parsePlaybackURLString(const std::string& link);
    // The "icon" of the link's play link, found without a wait; "" when the
    // link is not playable or its type has no button.
    static std::string playButtonNameForLink(const std::string& link);
    // The link menu (Play, Play next, Add to end, Save to Favorites; Clear
    // Clipboard for the pasteboard's link, titled with the localised
    // "Clipboard"); nullptr when the link is not playable. It may wait, as
    // parsePlaybackURLString does.
    static std::shared_ptr<BVContextMenu> urlContextMenu(const std::string& link,
                                                         const std::optional<std::string>& title);
    static std::shared_ptr<BVContextMenu> urlContextMenu(const std::string& link);
    // The link menu's entries for a play link, as menu items the browse menu runs.
    static Value urlCommandForDict(const Value& playLink);
    // Whether the item's link is a music link (a synchronous check, at most
    // 12 s on the driven clock, the main loop turning meanwhile).
    static bool hasValidURL(const Value& shareData);
    // The item's link: "url", "favorites_url", its parameters' and its
    // preset parameters' "favorites_url", first found.
    static std::optional<std::string> findUrl(const Value& shareData);
    // {"url": the public web address to publish, "icon": the name of the
    // service's icon};
    // nil when the link is not shareable (a file, the current server's).
    static Value createLinkShareData(const std::string& link);
    // "♪ I'm listening to ...", the share address on a line of its own when
    // asked; nullopt when the item has nothing to tell.
    static std::optional<std::string> createSharingString(const Value& shareData, bool includeLink);
    // The share entries of the enabled services (Twitter, Facebook, mail).
    static Value shareCommand(const Value& shareData);
    // The "Share this..." entry (weight 0) holding the share entries.
    static Value shareCommandDict(const Value& shareData);
    // The text as a web address: conditional mode leaves a text holding ":"
    // alone, the other mode one beginning "http://"; nullopt for "".
    static std::optional<std::string> addHTTP(const std::string& text, bool conditional);

    // Whether a share service of a later layer (Twitter, Facebook) is enabled;
    // an uninstalled check counts as disabled.
    using ShareServiceCheck = std::function<bool()>;
    [[nodiscard]] static Registration setTwitterEnabledCheck(ShareServiceCheck check);
    [[nodiscard]] static Registration setFacebookEnabledCheck(ShareServiceCheck check);

    // The own row, put in front of the server's rows.
    static Value additionalItems();

    void viewWillAppear(bool animated) override;
    double bvRowHeight() const override { return kRowHeight; }
    int numberOfSectionsInTableView(TableView&) override { return 1; }
    // The rows the list holds (the own row alone until the server answers).
    int numberOfRowsInSection(TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return {}; }
    std::string titleForHeaderInSection(TableView&, int) override { return {}; }
    std::string cellIdentifier() const override { return "RadiosCell"; }
    // An entry row ("Tune In URL", a radio's search) keeps a cell of its
    // own. Rows arrive only after it, so what is being typed into it
    // outlives the reloads for the radios and then the music services.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool keepsEditingOnNewRows() const override { return true; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    std::string getElementForIndexPath(const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& key) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

private:
    void makeList();
    Value rowAt(int row) const;
    // The icon of a row and whether it was asked for by its address.
    std::shared_ptr<DrawableImage> iconFor(const Value& row, bool& byAddress);
    // The screen an entry opens, with the typed text (nullopt: none typed).
    std::shared_ptr<ViewController> targetFor(const std::string& command, const std::string& title,
                                              const std::optional<std::string>& typed) const;

    bool imageLoader_ = false;
    Registration artwork_;
};

}  // namespace hv
