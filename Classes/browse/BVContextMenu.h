#pragma once

#include <memory>
#include <string>

#include "BVMenu.h"
#include "Classes/library/HVContextMenu.h"

namespace hv {

class Label;

// What can be done with one item, in a popover: the server's context menu of
// it, a command's menu (track information, a context action), the legacy
// menu of a server without context menus, a menu of Play, Play next and Add
// to end made here, or an item's inline rows. A grouped table on blue with
// the item's title as its header, no section headers and no help overlay; a
// tapped row acts rather than opening a further context menu. Main thread only.
class BVContextMenu : public BVMenu {
public:
    static constexpr double kHeaderWidth = 300;
    static constexpr double kLargestHeaderHeight = 2000;

    static std::shared_ptr<BVContextMenu> initWithTitle(const Value& title, const std::string& itemTitle,
                                                        const Value& command, const Value& windowFields,
                                                        const Value& context);
    // {"cmd": ["contextmenu"], "params": the item plus "menu": the type}.
    static std::shared_ptr<BVContextMenu> initMenuWithTitle(const Value& title, const Value& itemType,
                                                            const Value& item);
    static std::shared_ptr<BVContextMenu> initLegacyMenuWithTitle(const Value& title, const std::string& itemTitle,
                                                                  const Value& item);
    static std::shared_ptr<BVContextMenu> initLegacyMenuWithTitle(const Value& title, const std::string& itemTitle,
                                                                  const Value& action, const Value& item);
    static std::shared_ptr<BVContextMenu> initGeneratedMenuWithTitle(const Value& title, const std::string& itemTitle,
                                                                     const Value& item);
    static std::shared_ptr<BVContextMenu> initGeneratedMenuWithMenu(const Value& title, const std::string& itemTitle,
                                                                    const Value& entries);
    // nullptr without an "item_loop" array; the screen's own title stays empty.
    static std::shared_ptr<BVContextMenu> initWithData(const std::string& title, const Value& data, int sortOrder);

    bool isContextMenu() const override { return true; }
    Label* tableTitle() const { return tableTitle_.get(); }

    void loadView() override;
    void announceListNew(HVBaseList* list) override;
    Color bvBackgroundColor() const override;
    Color bvTextColor() const override;
    Color bvLightTextColor() const override;
    Color bvSeparatorColor() const override;
    std::shared_ptr<DrawableImage> bvMenuImage(const std::shared_ptr<DrawableImage>& image) const override {
        return image;
    }
    std::shared_ptr<View> bvAccessoryView() const override { return nullptr; }
    std::string findCellIdentifierForIndexPath(const IndexPath& path) override;
    std::string titleForHeaderInSection(TableView&, int) override { return {}; }
    bool cancelItemplay(const Value& item) const override;
    bool didShowSplashHelp(bool) override { return true; }

protected:
    // The screen as every initialiser but the data one starts it.
    void beginContextMenu(const Value& title);
    void setMenuList(std::shared_ptr<HVMenu> list, const std::string& itemTitle);
    // A menu loaded from the command, its list titled with the item's title.
    void beginCommandContextMenu(const Value& title, const std::string& itemTitle, const Value& command,
                                 const Value& windowFields, const Value& context);

private:
    using ListMaker = std::shared_ptr<HVContextMenu> (*)(const std::string& title, const Value& item,
                                                         const void* target, HVBaseList::ListAction action);
    // A menu over the list the maker makes for the item.
    static std::shared_ptr<BVContextMenu> withListOf(const Value& title, const std::string& itemTitle,
                                                     const Value& item, ListMaker makeList);
    void showHeaderTitle(const std::string& text);

    std::shared_ptr<Label> tableTitle_;
    std::shared_ptr<View> tableTitleView_;
};

}  // namespace hv
