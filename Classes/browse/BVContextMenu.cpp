/*
 * Builds the menu of actions for one item and shows it as a grouped table under the item's title.
 * The static makers create the screen, give it its title and command, and then attach a list that
 * gets the screen as its target. When a list is announced, its title is measured and put into the
 * header that loadView prepared. A screen made from ready data skips the common start and sets its
 * own sort order and window fields.
 */
#include "BVContextMenu.h"

#include "MenuValues.h"
#include "Classes/library/HVContextMenu.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StringDrawing.h"

namespace hv {

namespace {

constexpr int kContextSort = 0x200000;
constexpr double kHeaderMargin = 10;
const Color kContextBlue = Color::rgb255(36, 93, 160);

// Made at first use and kept until the process ends; the pointer is never freed, so no destructor
// runs at exit.
std::shared_ptr<Font> headerFont() {
    static auto* font = new std::shared_ptr<Font>(Font::boldSystemFontOfSize(18));
    return *font;
}

}  // namespace

// ---- making

void BVContextMenu::beginContextMenu(const Value& title) {
    std::string text = MenuValues::text(title);
    beginScreen(text, kContextSort);
    navigationItem().setTitle(text);
    setIsRoot(true);
}

// The title goes on first because the next line moves the pointer away. The list must not be null.
void BVContextMenu::setMenuList(std::shared_ptr<HVMenu> list, const std::string& itemTitle) {
    list->setTitle(itemTitle);
    setList(std::move(list));
}

std::shared_ptr<BVContextMenu> BVContextMenu::initWithTitle(const Value& title, const std::string& itemTitle,
                                                            const Value& command, const Value& windowFields,
                                                            const Value& context) {
    auto menu = std::make_shared<BVContextMenu>();
    menu->beginCommandContextMenu(title, itemTitle, command, windowFields, context);
    return menu;
}

// Context, command and window fields are in place before the list is made, as the list gets this
// screen as its target and may report back to it. A "setupWindow" value in the window fields makes
// the screen modal.
void BVContextMenu::beginCommandContextMenu(const Value& title, const std::string& itemTitle, const Value& command,
                                            const Value& windowFields, const Value& context) {
    beginContextMenu(title);
    setMenuContext(context);
    setCmd(command);
    setWindowFields(windowFields);
    setIsModal(MenuValues::holdsValue(windowFields, "setupWindow"));
    setMenuList(HVMenu::initWithCommand<HVContextMenu>(command, "", kContextSort, this, listAction(), kCapacity),
                itemTitle);
}

std::shared_ptr<BVContextMenu> BVContextMenu::initMenuWithTitle(const Value& title, const Value& itemType,
                                                                const Value& item) {
    auto menu = std::make_shared<BVContextMenu>();
    menu->beginContextMenu(title);
    // Works on a copy, so the "menu" key does not end up in the caller's item. An item
    // {"track_id": 5} of type "track" gives the params {"track_id": 5, "menu": "track"}; an item
    // that is not a dictionary gives just the "menu" key, and a "menu" already in the item is
    // replaced.
    Value params = item.isDictionary() ? item.copy() : Value::dictionary();
    params.setObject(itemType, "menu");
    Value command = Value::dictionary({{"cmd", Value::array({"contextmenu"})}, {"params", params}});
    menu->setCmd(command);
    menu->setList(HVMenu::initWithCommand<HVContextMenu>(command, "", kContextSort, menu.get(), menu->listAction(),
                                                         kCapacity));
    return menu;
}

// The screen has to exist before its list, since the maker takes it as the target. The item title
// goes to the maker, so setMenuList is not needed here.
std::shared_ptr<BVContextMenu> BVContextMenu::withListOf(const Value& title, const std::string& itemTitle,
                                                         const Value& item, ListMaker makeList) {
    auto menu = std::make_shared<BVContextMenu>();
    menu->beginContextMenu(title);
    menu->setList(makeList(itemTitle, item, menu.get(), menu->listAction()));
    return menu;
}

std::shared_ptr<BVContextMenu> BVContextMenu::initLegacyMenuWithTitle(const Value& title, const std::string& itemTitle,
                                                                      const Value& item) {
    return withListOf(title, itemTitle, item, &HVContextMenu::legacyMenuWithTitle);
}

std::shared_ptr<BVContextMenu> BVContextMenu::initLegacyMenuWithTitle(const Value& title, const std::string& itemTitle,
                                                                      const Value& action, const Value& item) {
    auto menu = std::make_shared<BVContextMenu>();
    menu->beginContextMenu(title);
    menu->setCmd(action);
    // The menu item is set while this function still owns the list; setMenuList then moves it into
    // the screen.
    auto list = HVContextMenu::init4LegacyMenuWithCommand(action, menu.get(), menu->listAction());
    list->setMenuItem(item);
    menu->setMenuList(std::move(list), itemTitle);
    return menu;
}

std::shared_ptr<BVContextMenu> BVContextMenu::initGeneratedMenuWithTitle(const Value& title,
                                                                         const std::string& itemTitle,
                                                                         const Value& item) {
    return withListOf(title, itemTitle, item, &HVContextMenu::initGeneratedMenuWithItem);
}

std::shared_ptr<BVContextMenu> BVContextMenu::initGeneratedMenuWithMenu(const Value& title,
                                                                        const std::string& itemTitle,
                                                                        const Value& entries) {
    return withListOf(title, itemTitle, entries, &HVContextMenu::initGeneratedMenuWithMenu);
}

// An empty "item_loop" is accepted and gives a list with capacity 0; only a missing one or a value
// that is not an array ends in nullptr. beginContextMenu is not called, so the caller's sort order
// stands in place of the context menus' own.
std::shared_ptr<BVContextMenu> BVContextMenu::initWithData(const std::string& title, const Value& data,
                                                           int sortOrder) {
    if (!data["item_loop"].isArray()) return nullptr;
    auto menu = std::make_shared<BVContextMenu>();
    menu->navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>("", BarButtonItemStyle::Plain, menu.get(), [](BarButtonItem&) {}));
    menu->setSortOrder(sortOrder);
    menu->setIsRoot(true);
    Value window = data["window"];
    // A "window" that is not a dictionary is stored as nil, so later readers find either a
    // dictionary or nothing.
    menu->setWindowFields(window.isDictionary() ? window : Value());
    menu->setIsModal(MenuValues::holdsValue(window, "setupWindow"));
    menu->setMenuList(HVMenu::initWithData(data, sortOrder, menu.get(), menu->listAction(), int(data["item_loop"].count())),
                      title);
    return menu;
}

// ---- looks

Color BVContextMenu::bvBackgroundColor() const { return Color::whiteColor(); }

Color BVContextMenu::bvTextColor() const { return Color::black(); }

Color BVContextMenu::bvLightTextColor() const { return Color::darkGray(); }

Color BVContextMenu::bvSeparatorColor() const { return Color::rgb255(204, 232, 238, 0.8); }

// Context menus draw no item images.
std::string BVContextMenu::findCellIdentifierForIndexPath(const IndexPath& path) {
    std::string identifier = BVMenu::findCellIdentifierForIndexPath(path);
    return identifier == "SBCellImage" ? "SBCellBase" : identifier;
}

// Outside a blocking party mode nothing is cancelled, and the menu's own check is not even asked.
bool BVContextMenu::cancelItemplay(const Value& item) const {
    return BVSPartyMode::blockPlay() && BVMenu::cancelItemplay(item);
}

// ---- the table and its header

void BVContextMenu::loadView() {
    auto table = makeTable(TableViewStyle::Grouped);
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    table->setSectionIndexMinimumDisplayRowCount(minRowsForIndex());
    auto background = std::make_shared<View>(Rect{});
    background->setBackgroundColor(kContextBlue);
    table->setBackgroundView(background);
    table->setBackgroundColor(kContextBlue);
    table->setSeparatorColor(bvSeparatorColor());
    table->setRowHeight(bvRowHeight());
    // Only a now-playing page changes the insets; under any other navigation controller the table
    // keeps its own.
    if (auto* page = dynamic_cast<HVNowPlayingPage*>(navigationController()))
        table->setContentInset(page->adaptInsets(table->contentInset()));
    // The height of 1 is a placeholder until showHeaderTitle has a text to measure. Zero lines
    // below means no limit, which lets a long title wrap.
    tableTitle_ = std::make_shared<Label>(Rect{kHeaderMargin, kHeaderMargin, kHeaderWidth, 1});
    tableTitle_->setTextColor(Color::whiteColor());
    tableTitle_->setShadowColor(Color::darkGray());
    tableTitle_->setShadowOffset({1, 1});
    tableTitle_->setBackgroundColor(kContextBlue);
    tableTitle_->setOpaque(true);
    tableTitle_->setFont(headerFont());
    tableTitle_->setNumberOfLines(0);
    tableTitle_->setLineBreakMode(LineBreakMode::WordWrap);
    tableTitleView_ = std::make_shared<View>(Rect{0, 0, 320, 20});
    tableTitleView_->addSubview(tableTitle_);
    table->setTableHeaderView(tableTitleView_);
    setTableView(std::move(table));
    if (inPopoverWrapper()) setPopoverSizeForContent();
}

// A list that is not an HVMenu, or whose title repeats the screen's, leaves the header as it is.
// The steps shared with other list screens come last, after the header has its new height.
void BVContextMenu::announceListNew(HVBaseList* list) {
    clearActiveCmds();
    auto* menu = dynamic_cast<HVMenu*>(list);
    // A menu without an item title (a track's "Song Info") keeps the
    // header's plain margin: an empty title would only make a blank band.
    if (menu && !menu->title().empty() && menu->title() != title()) showHeaderTitle(menu->title());
    forgetPlayModeButton();
    announceListNewAsTemplate(list);
}

// The header grows with the title, wrapped at 300 points, up to 2000.
void BVContextMenu::showHeaderTitle(const std::string& text) {
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(text, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    // The back button above is set even when the view is not loaded; the header needs the label
    // and table that loadView makes.
    if (!tableTitle_ || !hasTableView()) return;
    double height =
        sizeWithFont(text, *headerFont(), {kHeaderWidth, kLargestHeaderHeight}, LineBreakMode::WordWrap).height;
    tableTitle_->setText(text);
    // The label starts at 10 and ends one point above the bottom of its view: a text 22 high gives
    // a label of 31, ending at 41, in a view of 42.
    tableTitle_->setFrame({kHeaderMargin, kHeaderMargin, kHeaderWidth, height + 9});
    // A new view is made and assigned again so that the table takes up the new header height.
    // Adding the label to it also removes the label from the old view, as a view has one parent at
    // a time.
    tableTitleView_ = std::make_shared<View>(Rect{kHeaderMargin, kHeaderMargin, 320, height + 20});
    tableTitleView_->addSubview(tableTitle_);
    tableView().setTableHeaderView(tableTitleView_);
}

}  // namespace hv
