#pragma once

#include <memory>
#include <string>

#include "Classes/library/HVMenu.h"

namespace hv {

class Image;

// What can be done with one item: the server's context menu of it, the older
// form to which the missing Play, Play next and Add to end entries are
// added, or a menu made here without asking the server. The server's
// playback entries are recognised by their command and get the system's
// icons and follow-ups; while party mode blocks playing, whatever would play
// (or delete) is left out. Main thread only.
class HVContextMenu : public HVMenu {
public:
    // The playback entries found (bits of itemsFound).
    enum Playback : int { FoundPlay = 1, FoundAdd = 2, FoundPlayNext = 4 };
    static constexpr int kGeneratedCapacity = 25;

    // The older form for an item given by its parameters: {"cmd":
    // ["contextmenu"], "params": the parameters plus "menu": 1}.
    static std::shared_ptr<HVContextMenu> legacyMenuWithTitle(const std::string& title, const Value& item,
                                                              const void* target, ListAction action);
    // The older form loading the command as given.
    static std::shared_ptr<HVContextMenu> init4LegacyMenuWithCommand(const Value& command, const void* target,
                                                                     ListAction action);
    // The playback entries of the item (a MenuItem with "actions", or its
    // parameters), asking the server nothing; the owner hears on the next turn.
    static std::shared_ptr<HVContextMenu> initGeneratedMenuWithItem(const std::string& title, const Value& item,
                                                                    const void* target, ListAction action);
    // The given entries, with their playback icons.
    static std::shared_ptr<HVContextMenu> initGeneratedMenuWithMenu(const std::string& title, const Value& entries,
                                                                    const void* target, ListAction action);
    // The "Play All Songs" entry of a play action; nil while party mode
    // blocks playing.
    static Value playAllCommand(const Value& action);

    const Value& menuItem() const { return menuItem_; }
    void setMenuItem(const Value& item) { menuItem_ = item; }
    bool isLegacyMenu() const { return isLegacyMenu_; }
    int itemsFound() const { return itemsFound_; }

    void addPlaybackIcons(Value& entries);
    void addPlaybackCommands(Value& entries);
    void addPlaybackCommandsFromActions(Value& entries);
    int preprocessList(Value& entries) override;
    void popCometdList(const Value& message, HVPlayer* player) override;

    // The playback icons of the resources (decoded once, then shared).
    static std::shared_ptr<Image> playImage();
    static std::shared_ptr<Image> addImage();
    static std::shared_ptr<Image> playNextImage();
    static std::shared_ptr<Image> playAllImage();

private:
    friend class HVMenu;
    HVContextMenu() = default;
    void beginGenerated(const std::string& title, const Value& item, const void* target, ListAction action);

    bool isLegacyMenu_ = false;
    Value menuItem_;
    int itemsFound_ = 0;
};

}  // namespace hv
