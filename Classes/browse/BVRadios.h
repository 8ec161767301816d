#pragma once

#include <memory>
#include <string>

#include "BVXML.h"
#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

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
    // The menu that plays, queues or keeps a typed link; nullptr when the
    // link is not playable. No link is offered anything yet: the sharing
    // services bring the link menus.
    static std::shared_ptr<ViewController> urlContextMenu(const std::string& link);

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
