/*
 * Builds and fills the rows of the multi-player screens and fits the popover around them. A row is
 * named by a path whose second entry is its kind; cellForKind reuses a cell or has createCell make
 * one by identifier, then runs configureCellOfKind, so whatever varies by row or editing state
 * belongs in the configure step, which finds the cell's parts by tag. Named images and a single
 * system volume view are shared by the screens for the whole run; that view moves to the row of a
 * player for which isMyself holds.
 */
#include "MPBase.h"

#include <algorithm>
#include <map>
#include <utility>

#include "NPUIMultiStateButton.h"
#include "NPUISmallMPVolumeSlider.h"
#include "NPUISmallVolumeSlider.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Toolbar.h"

namespace hv {

namespace {

constexpr double kRowWidth = MPBase::kPopoverWidth;
constexpr double kPlayerRowHeight = 53;
// Name and slider share the column from 87 to 297. While editing the slider is hidden, so the name
// takes the full row height of 53, and name and power button both move right by 10.
constexpr Rect kNameFrame{87, 8, 210, 22};
constexpr Rect kEditingNameFrame{97, 0, 210, 53};
constexpr Rect kSliderFrame{87, 33, 210, 22};
constexpr Rect kPowerFrame{11, 12, 67, 40};
constexpr Rect kEditingPowerFrame{21, 6.5, 67, 40};
constexpr Rect kStepsFrame{85, 29, 214, 32};

// What the multi-player screens keep for the whole run.
struct MPBaseClassState {
    // Plain images are kept under their file name, stretched ones under a longer key. A failed
    // lookup is stored as null, so it is not tried again.
    std::map<std::string, std::shared_ptr<DrawableImage>> images;
    // Null until a row first needs it. There is one view for all screens, so it can sit in only
    // one cell at a time.
    std::shared_ptr<NPUISmallMPVolumeSlider> volumeView;
};

MPBaseClassState& mpBaseState() {
    static MPBaseClassState state;
    return state;
}

// A named image, looked up once (nullptr when the resources lack it).
std::shared_ptr<DrawableImage> mpBaseImage(const std::string& name) {
    auto& images = mpBaseState().images;
    auto found = images.find(name);
    if (found != images.end()) return found->second;
    return images[name] = DrawableImage::imageNamed(name);
}

// A named image stretching from its caps, made once.
std::shared_ptr<DrawableImage> mpBaseStretched(const std::string& name, int leftCap, int topCap) {
    // The caps are part of the key, as the same image may be stretched in different ways:
    // "MPtitel.png" with caps 150 and 0 is kept as "MPtitel.png#150,0".
    std::string key = name + "#" + std::to_string(leftCap) + "," + std::to_string(topCap);
    auto& images = mpBaseState().images;
    auto found = images.find(key);
    if (found != images.end()) return found->second;
    auto image = mpBaseImage(name);
    return images[key] = image ? image->stretchableImage(leftCap, topCap) : nullptr;
}

std::shared_ptr<DrawableImage> mpBaseRowImage(const std::string& name) { return mpBaseStretched(name, 150, 30); }

// A missing image counts as zero by zero, so frames can be worked out from the result without a
// test.
Size mpBaseImageSize(const std::string& name) {
    auto image = mpBaseImage(name);
    return image ? image->size() : Size{};
}

std::shared_ptr<Label> mpBaseLabel(const Rect& frame, std::shared_ptr<Font> font) {
    auto label = std::make_shared<Label>(frame);
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clear());
    label->setFont(std::move(font));
    return label;
}

// Icons start hidden and are shown by the configure step, which finds them by their tag.
std::shared_ptr<ImageView> mpBaseIcon(const std::string& name, Point origin, int tag) {
    auto icon = std::make_shared<ImageView>(mpBaseImage(name));
    icon->setFrame({origin, mpBaseImageSize(name)});
    icon->setTag(tag);
    icon->setHidden(true);
    return icon;
}

// A softer or louder button: its image, pressed image and spoken label.
std::shared_ptr<Button> mpBaseStepButton(const std::string& image, Point origin, int tag, const char* token,
                                         const char* english) {
    // The button takes the size of its normal image; "volupButton" leads to "volupButton.png" and
    // "volupButtonPressed.png", so the name is passed without its ending.
    auto button = std::make_shared<Button>(Rect{origin, mpBaseImageSize(image + ".png")});
    button->setTag(tag);
    button->setImage(mpBaseImage(image + ".png"), StateNormal);
    button->setImage(mpBaseImage(image + "Pressed.png"), StateHighlighted);
    button->setAccessibilityLabel(StringTable::text(token, english));
    button->setAccessibilityTraits(TraitButton);
    return button;
}

// The name comes first and the role after it: "Kitchen" with the English text "Player" is spoken
// as "Kitchen. Player".
std::string mpBaseSpoken(const std::string& name, const char* token, const char* english) {
    return name + ". " + StringTable::text(token, english);
}

// The caller must have made sure that the path is there and has at least two entries, or that a
// lookup through it succeeded.
int mpBaseKind(const std::optional<IndexPath>& rowPath) { return (*rowPath)[1]; }

// Null both when no view has the tag and when the view is of another type, so one test by the
// caller covers both.
template <class T>
T* mpBaseTagged(TableViewCell& cell, int tag) {
    return dynamic_cast<T*>(cell.viewWithTag(tag));
}

}  // namespace

MPBase::MPBase() : selections_(Value::dictionaryWithCapacity(10)) {}

// The shared volume view outlives the screen, and its slider would go on calling a destroyed
// target if the screen did not take itself off.
MPBase::~MPBase() {
    if (auto& shared = mpBaseState().volumeView) shared->slider().removeTarget(this);
}

void MPBase::loadView() {
    auto table = makeTable(TableViewStyle::Plain);
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // Screen-sized at first, as the navigation controller's own views are:
    // a container of no size would shrink the table below zero on its way in.
    setTableView(std::move(table), std::make_shared<View>(Screen::mainScreen().bounds()));
    if (inPopoverWrapper()) schedulePopoverSizing();
}

void MPBase::viewDidAppear(bool animated) {
    BVFundament::viewDidAppear(animated);
    setPopoverSizeForContent();
}

void MPBase::setPopoverSizeForContent() {
    // Asking for the size before the table exists does nothing; viewDidAppear asks again.
    if (!hasTableView()) return;
    TableView& table = tableView();
    // The rows' heights count only once the table has asked for them: a
    // screen just pushed has not been laid out yet.
    table.layoutIfNeeded();
    double height = table.contentSize().height + table.contentInset().top + table.contentInset().bottom;
    // The screen's own size leaves out the bars, while the wrapper's size below includes them. The
    // height is capped separately each time, so the bars are added to the full content height:
    // rows of 300 with two bars of 44 ask for 388, if the cap allows it.
    setContentSizeForViewInPopover({kPopoverWidth, std::min(height, kMaxPopoverHeight)});
    auto* wrapper = dynamic_cast<MPRootIpad*>(navigationController());
    // Only the screen on top may size the popover; one lying beneath another would otherwise force
    // its own height on it.
    if (!wrapper || wrapper->topViewController() != this) return;
    height += wrapper->navigationBar().frame().height() + wrapper->toolbar().frame().height();
    wrapper->setPopoverContentSize({kPopoverWidth, std::min(height, kMaxPopoverHeight)});
    Rect frame = view().frame();
    frame.size.width = kPopoverWidth;
    view().setFrame(frame);
}

// ---- class side ----

std::shared_ptr<DrawableImage> MPBase::namedImage(const std::string& name) { return mpBaseImage(name); }

std::shared_ptr<DrawableImage> MPBase::checkedImage() { return mpBaseImage("redChecked.png"); }

std::shared_ptr<DrawableImage> MPBase::unCheckedImage() { return mpBaseImage("unchecked.png"); }

Color MPBase::cellBackgroundColor() { return Color::rgb255(117, 163, 217); }

void MPBase::castTextShadow(Label& label, const Color& color) {
    label.setShadowColor(color);
    label.setShadowOffset({0, -1});
}

NPUISmallMPVolumeSlider* MPBase::sharedVolumeView() { return mpBaseState().volumeView.get(); }

// The view stays as long as a player other than the leaving one is still isMyself. With no such
// player it is taken out of its cell and released, and showSystemVolume makes a new one when
// needed.
void MPBase::deleteMPVolView(const HVPlayer* leaving) {
    auto& shared = mpBaseState().volumeView;
    if (!shared) return;
    for (HVPlayer* player : HVPlayer::allPlayers())
        if (player != leaving && player->isMyself()) return;
    shared->removeFromSuperview();
    shared.reset();
}

void MPBase::announcePlayerRemovedOfClass(HVPlayer* player) {
    // The player is passed on because it may still be in the list of all players; if it were
    // counted there, it would keep its own volume view alive.
    if (player && player->isMyself()) deleteMPVolView(player);
}

void MPBase::resetClassStateForTesting() {
    deleteMPVolView();
    // The images are dropped too, so the next use looks each of them up again.
    mpBaseState() = MPBaseClassState();
}

// ---- check marks ----

bool MPBase::isChecked(const std::string&) const { return false; }

// The base keeps no marks: setting one is refused with false, and isChecked reports every player
// as unchecked.
bool MPBase::setCheckedState(bool, const std::string&) { return false; }

void MPBase::clearSelections() { selections_ = Value::dictionaryWithCapacity(10); }

void MPBase::doSelectAll() {
    // The marks are set before the reload, since the rows read them through isChecked while they
    // are filled.
    for (HVPlayer* player : HVPlayer::allPlayers()) setCheckedState(true, player->playerID());
    tableView().reloadData();
    checkToolbarItems();
}

void MPBase::doUnselectAll() {
    clearSelections();
    tableView().reloadData();
    checkToolbarItems();
}

// ---- rows ----

void MPBase::reloadAllSections() { tableView().reloadData(); }

// Section 0 holds the synced groups and section 2 the servers, both flat lists whose row number is
// turned into a path by the model. Section 1 needs no such step and keeps its table path. Other
// sections have no path.
std::optional<IndexPath> MPBase::playerIndexForTableIndex(const IndexPath& tablePath) const {
    switch (tablePath[0]) {
    case 0: return HVSyncedPlaylist::indexPath4Row(tablePath[1]);
    case 1: return tablePath;
    case 2: return HVServer::indexPath4Row(tablePath[1]);
    default: return std::nullopt;
    }
}

void MPBase::configureCell(TableViewCell& cell, const IndexPath& tablePath) {
    configureCellOfKind(cell, playerIndexForTableIndex(tablePath));
}

std::shared_ptr<TableViewCell> MPBase::cellForKind(const std::string& identifier,
                                                   const std::optional<IndexPath>& rowPath) {
    auto cell = tableView().dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = createCell(identifier, rowPath);
    configureCellOfKind(*cell, rowPath);
    return cell;
}

HVPlayer* MPBase::player4IndexPath(const std::optional<IndexPath>& rowPath) const {
    return rowPath ? HVSyncedPlaylist::player4IndexPath(rowPath) : nullptr;
}

// A subclass with kinds of its own handles those first and leaves the rest to this list. An
// unknown identifier yields a plain cell, which configureCellOfKind leaves untouched; a new kind
// therefore needs an entry in both.
std::shared_ptr<TableViewCell> MPBase::createCell(const std::string& identifier, const std::optional<IndexPath>&) {
    if (identifier == kEmptyCell) return createEmptyCell(identifier);
    if (identifier == kServerCell) return createServerCell(identifier);
    if (identifier == kServerPlayerCell) return createServerPlayerCell(identifier);
    if (identifier == kUnconPlayerCell) return createUnconPlayerCell(identifier);
    if (identifier == kSyncedListCell) return createSyncedListCell(identifier);
    if (identifier == kPlayerCell) return createPlayerCell(identifier);
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

void MPBase::configureCellOfKind(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    const std::string& identifier = cell.reuseIdentifier();
    if (identifier == kEmptyCell) configureEmptyCell(cell, rowPath);
    else if (identifier == kServerCell) configureServerCell(cell, rowPath);
    else if (identifier == kServerPlayerCell) configureServerPlayerCell(cell, rowPath);
    else if (identifier == kUnconPlayerCell) configureUnconPlayerCell(cell, rowPath);
    else if (identifier == kSyncedListCell) configureSyncedListCell(cell, rowPath);
    else if (identifier == kPlayerCell) configurePlayerCell(cell, rowPath);
}

// The test for a table comes first, so a screen without one counts as not editing. The cast is
// needed because tableView() cannot be called on a const screen.
bool MPBase::tableIsEditing() const { return hasTableView() && const_cast<MPBase*>(this)->tableView().isEditing(); }

ImageView* MPBase::backgroundImageView(TableViewCell& cell) { return mpBaseTagged<ImageView>(cell, kBackgroundTag); }

// Every cell: opaque in the cell colour, with a background image view behind its content.
std::shared_ptr<TableViewCell> MPBase::makeBaseCell(const std::string& identifier) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setOpaque(true);
    cell->setBackgroundColor(cellBackgroundColor());
    cell->contentView().setBackgroundColor(Color::clear());
    // The cell's own size, so that it follows the row's height as the cell does.
    auto background = std::make_shared<ImageView>(cell->bounds());
    background->setTag(kBackgroundTag);
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Index 0 puts the image behind everything else; added on top, it would cover the labels.
    cell->insertSubview(background, 0);
    cell->textLabel().setTextColor(Color::whiteColor());
    cell->textLabel().setBackgroundColor(Color::clear());
    return cell;
}

// ---- spacer and closing rows ----

std::shared_ptr<TableViewCell> MPBase::createEmptyCell(const std::string& identifier) {
    auto cell = makeBaseCell(identifier);
    ImageView* background = backgroundImageView(*cell);
    // The resizing set by makeBaseCell is switched off, because the strip has a height of its own
    // and must not stretch with the row.
    background->setAutoresizingMask(0);
    background->setImage(mpBaseImage("MPein_pixel_abstand.png"));
    background->setFrame({0, 0, kRowWidth, mpBaseImageSize("MPein_pixel_abstand.png").height});
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

// The closing image goes to a path with the kRowLast bit, the spacer to other paths whose first
// entry lies before kRowPastEnd. Any other path clears the image, as a reused cell may still show
// one.
void MPBase::configureEmptyCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    ImageView* background = backgroundImageView(cell);
    if (!background) return;
    std::string name;
    if (rowPath && rowPath->size() >= 2) {
        if (mpBaseKind(rowPath) & HVSyncedPlaylist::kRowLast) name = "MPabschlusszelle.png";
        else if ((*rowPath)[0] < HVSyncedPlaylist::kRowPastEnd) name = "MPein_pixel_abstand.png";
    }
    background->setImage(name.empty() ? nullptr : mpBaseImage(name));
    // The closing image keeps its natural height; the spacer, or no image at all, takes 2.
    double height = name == "MPabschlusszelle.png" ? mpBaseImageSize(name).height : 2;
    background->setFrame({0, 0, kRowWidth, height});
}

// ---- server rows ----

std::shared_ptr<TableViewCell> MPBase::createServerCell(const std::string& identifier) {
    auto cell = makeBaseCell(identifier);
    backgroundImageView(*cell)->setImage(mpBaseStretched("MPserverhead_ohne_player.png", 150, 0));
    cell->textLabel().setFont(Font::boldSystemFontOfSize(14));
    castTextShadow(cell->textLabel(), Color::darkGray());
    cell->setAccessibilityHint("Double tap to switch to this Source");
    cell->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    auto wol = std::make_shared<NPUIMultiStateButton>(Rect{11, 4.5, 30, 28});
    wol->setTag(kPowerTag);
    // Both modes call the same handler; they differ in image and spoken label only. The label
    // names what a tap does, so WOL_ON reads "Suspend server".
    wol->addStateWithMode(Value("WOL_ON"), this, [this](Control& sender) { doSelectWol(sender); },
                          mpBaseImage("smallOn.png"));
    wol->addStateWithMode(Value("WOL_OFF"), this, [this](Control& sender) { doSelectWol(sender); },
                          mpBaseImage("smallOff.png"));
    wol->setAccessibilityLabelForMode("Suspend server", Value("WOL_ON"));
    wol->setAccessibilityLabelForMode("Wake up server", Value("WOL_OFF"));
    wol->setMode(Value("WOL_OFF"));
    cell->contentView().addSubview(wol);
    cell->setIndentationLevel(0);
    return cell;
}

void MPBase::configureServerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    if (!rowPath || rowPath->size() < 2) return;
    HVServer* server = server4IndexPath(rowPath);
    if (!server) return;
    std::string name = server->name();
    cell.textLabel().setText(name);
    cell.setAccessibilityLabel(mpBaseSpoken(name, "SERVER", "Server"));
    // A header with the last bit set has no players below it and gets the closed head image.
    bool alone = mpBaseKind(rowPath) == (HVServer::kRowLast | HVServer::kRowHeader);
    if (ImageView* background = backgroundImageView(cell))
        background->setImage(mpBaseStretched(alone ? "MPserverhead_ohne_player.png" : "MPserverhead.png", 150, 0));
    // The settings button needs all four: neither party mode block in force, a server with a
    // further config menu, and a screen that supports server settings.
    bool settings = !BVSPartyMode::blockPlay() && !BVSPartyMode::blockPlayerManagement() &&
                    server->hasOtherConfigMenu() && supportsServerConfig();
    cell.setAccessoryType(settings ? TableViewCellAccessoryType::DetailDisclosureButton
                                   : TableViewCellAccessoryType::None);
    // Both bits must be set, hence the comparison with the whole mask; a plain test for non-zero
    // would accept a server with just one of them. The screen must answer the button as well.
    bool wakes = (server->useWOL() & (kWolOn | kWolOnRequest)) == (kWolOn | kWolOnRequest) && answersSelectWol();
    if (auto* wol = mpBaseTagged<NPUIMultiStateButton>(cell, kPowerTag)) wol->setHidden(!wakes);
    // The indentation makes room for the button at the left edge and goes back to 0 when it is
    // hidden, since the cell may have shown another server before.
    cell.setIndentationLevel(wakes ? 3 : 0);
}

// ---- rows of players with check marks ----

std::shared_ptr<TableViewCell> MPBase::createServerPlayerCell(const std::string& identifier) {
    auto cell = makeBaseCell(identifier);
    backgroundImageView(*cell)->setImage(mpBaseRowImage("MPEplayer_inaktiv.png"));
    Size check = mpBaseImageSize("unchecked.png");
    auto checkView = std::make_shared<ImageView>(unCheckedImage());
    // The mark starts 20 left of the content's edge and is centred in the 53 high row: an image 23
    // high gets y 15. Outside editing it is kept but fully transparent.
    checkView->setFrame({-20, (kPlayerRowHeight - check.height) / 2, check.width, check.height});
    checkView->setTag(kCheckTag);
    checkView->setAlpha(tableIsEditing() ? 1 : 0);
    cell->contentView().addSubview(checkView);
    cell->textLabel().setFont(Font::boldSystemFontOfSize(14));
    castTextShadow(cell->textLabel(), Color::black());
    cell->setIndentationLevel(tableIsEditing() ? 2 : 1);
    return cell;
}

std::shared_ptr<TableViewCell> MPBase::createUnconPlayerCell(const std::string& identifier) {
    auto cell = createServerPlayerCell(identifier);
    backgroundImageView(*cell)->setImage(mpBaseRowImage("MPplayer_unconnected.png"));
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

void MPBase::configureServerPlayerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    configureCheckedPlayerCell(cell, serverPlayer4IndexPath(rowPath));
}

void MPBase::configureUnconPlayerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    configureCheckedPlayerCell(cell, unconPlayer4IndexPath(rowPath));
}

// Shared by connected and unconnected players, which differ only in how the player is found. The
// icon is named after the model, with the "_off" variant used whatever the power state.
void MPBase::configureCheckedPlayerCell(TableViewCell& cell, HVPlayer* player) {
    if (!player) return;
    cell.imageView().setImage(mpBaseImage("i_" + player->model() + "_off.png"));
    cell.textLabel().setText(player->name());
    cell.setAccessibilityLabel(mpBaseSpoken(player->name(), "PLAYER", "Player"));
    cell.setIndentationLevel(tableIsEditing() ? 2 : 1);
    configureCheckMark(cell, *player);
}

// Mark, selection and spoken traits are all set from isChecked, so that they agree. While editing
// the mark shows the choice and the blue highlight is off; otherwise the mark is transparent and
// the highlight is on.
void MPBase::configureCheckMark(TableViewCell& cell, const HVPlayer& player) {
    bool checked = isChecked(player.playerID());
    bool editing = tableIsEditing();
    if (auto* check = mpBaseTagged<ImageView>(cell, kCheckTag)) {
        check->setImage(checked ? checkedImage() : unCheckedImage());
        check->setAccessibilityTraits(checked ? TraitSelected : TraitNone);
        check->setAlpha(editing ? 1 : 0);
    }
    cell.setSelected(checked, false);
    cell.setAccessibilityTraits(checked ? TraitSelected : TraitNone);
    cell.setSelectionStyle(editing ? TableViewCellSelectionStyle::None : TableViewCellSelectionStyle::Blue);
    cell.setAccessibilityHint(editing ? "Double tap to select or unselect" : "");
}

// ---- title rows ----

std::shared_ptr<TableViewCell> MPBase::createSyncedListCell(const std::string& identifier) {
    auto cell = makeBaseCell(identifier);
    backgroundImageView(*cell)->setImage(mpBaseStretched("MPtitel.png", 150, 0));
    auto button = std::make_shared<NPUIMultiStateButton>(Rect{0, 0, 32, 20});
    // A mode names what a tap will do, not the present state: a playing group shows "pause".
    button->addStateWithMode(Value("play"), this, [this](Control& sender) { doPlayPause(sender); },
                             mpBaseImage("play50.png"));
    button->addStateWithMode(Value("pause"), this, [this](Control& sender) { doPlayPause(sender); },
                             mpBaseImage("pause50.png"));
    button->setMode(Value("play"));
    cell->setAccessoryView(button);
    cell->textLabel().setFont(Font::systemFontOfSize(14));
    castTextShadow(cell->textLabel(), Color::darkGray());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

void MPBase::configureSyncedListCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    HVPlayer* master = listPlayer4IndexPath(rowPath);
    if (!master) return;
    const Value& track = master->currentTrack();
    std::string text(stringForKey(track, "title").str());
    // Empty parts are left out together with their dash: title "Song" and album "Disc" without an
    // artist give "Song - Disc".
    for (const char* key : {"artist", "album"}) {
        std::string part(stringForKey(track, key).str());
        if (!part.empty()) text += " - " + part;
    }
    // titleRowLabel counts on these three spaces; changing their number means changing its limit
    // too.
    text += "   ";
    cell.textLabel().setText(text);
    bool playing = master->mode() == "play";
    cell.setAccessibilityLabel(titleRowLabel(text, playing));
    showPlayPauseMode(cell, playing);
}

std::string MPBase::titleRowLabel(const std::string& text, bool playing) {
    // A track without title, artist and album leaves just the three added spaces, so a length of
    // up to 3 means that nothing is playing.
    if (utf16Length(text) <= 3) return StringTable::text("NOTHING_CURRENTLY_PLAYING", "Nothing currently playing");
    std::string format = playing ? StringTable::text("JIVE_POPUP_NOW_PLAYING", "Now Playing %@")
                                 : StringTable::text("PAUSED", "Paused... %@");
    // The text takes the place of the two characters "%@"; a translation without them is spoken as
    // it stands.
    size_t at = format.find("%@");
    return at == std::string::npos ? format : format.replace(at, 2, text);
}

void MPBase::showPlayPauseMode(TableViewCell& cell, bool playing) {
    auto* button = dynamic_cast<NPUIMultiStateButton*>(cell.accessoryView().get());
    if (!button) return;
    // A screen that does not answer play and pause hides the button, but its mode and label are
    // still kept up to date.
    button->setHidden(!answersPlayPause());
    button->setMode(Value(playing ? "pause" : "play"));
    button->setAccessibilityLabel(playing ? StringTable::text("PAUSE", "Pause") : StringTable::text("PLAY", "Play"));
}

// ---- player rows ----

std::shared_ptr<TableViewCell> MPBase::createPlayerCell(const std::string& identifier) {
    // Only what is the same for every player is set up here. Frames, images and visibility that
    // depend on the player or on editing are set again by configurePlayerCell, as the cell is
    // reused.
    auto cell = makeBaseCell(identifier);
    backgroundImageView(*cell)->setImage(mpBaseRowImage("MPEplayer_inaktiv.png"));
    View& content = cell->contentView();

    auto name = mpBaseLabel(kNameFrame, Font::boldSystemFontOfSize(14));
    name->setTag(kNameTag);
    castTextShadow(*name, Color::black());
    content.addSubview(name);

    Size check = mpBaseImageSize("unchecked.png");
    auto checkView = std::make_shared<ImageView>(unCheckedImage());
    checkView->setFrame({-20, (kPlayerRowHeight - check.height) / 2, check.width, check.height});
    checkView->setTag(kCheckTag);
    checkView->setAlpha(tableIsEditing() ? 1 : 0);
    content.addSubview(checkView);

    auto slider = std::make_shared<NPUISmallVolumeSlider>(kSliderFrame);
    slider->setTag(kSliderTag);
    slider->setRange(0, 100);
    slider->setHidden(tableIsEditing());
    // A changed value goes to doVolume and a cancelled touch to cancelVolume, while doMute is
    // called as soon as the slider is touched.
    slider->addTarget(this, &MPBase::doVolume, ValueChanged);
    slider->addTarget(this, &MPBase::cancelVolume, TouchCancel);
    slider->hvAddTarget(this, [this](Control& sender) { doMute(sender); }, TouchDown);
    slider->setAccessibilityLabel(StringTable::text("VOLUME", "Volume"));
    lendLevelDisplay(*slider);
    content.addSubview(slider);

    // The button has no states yet: their images depend on the player's model, which is known only
    // when the cell is filled.
    auto power = std::make_shared<NPUIMultiStateButton>(kPowerFrame);
    power->setTag(kPowerTag);
    power->setAccessibilityLabel(StringTable::text("POWER", "Power"));
    power->setAccessibilityTraits(TraitButton);
    content.addSubview(power);

    content.addSubview(mpBaseIcon("bell.png", {257, 5}, kAlarmTag));
    content.addSubview(mpBaseIcon("zzzsmall.png", {278, 4}, kSleepTag));

    // The softer and louder buttons take the place of the slider for players of volume level 1, so
    // this view starts hidden.
    auto steps = std::make_shared<View>(kStepsFrame);
    steps->setTag(kStepsTag);
    steps->setHidden(true);
    auto softer = mpBaseStepButton("voldownButton", {0, 0}, kSofterTag, "VOLUME_SOFTER", "Softer");
    softer->addTarget(this, &MPBase::doVolumeDown, TouchDown);
    steps->addSubview(softer);
    // The louder button ends flush with the right edge of the 214 wide view: an image 40 wide
    // starts at 174.
    double louderX = kStepsFrame.width() - mpBaseImageSize("volupButton.png").width;
    auto louder = mpBaseStepButton("volupButton", {louderX, 0}, kLouderTag, "VOLUME_LOUDER", "Louder");
    louder->addTarget(this, &MPBase::doVolumeUp, TouchDown);
    steps->addSubview(louder);
    auto ramp = std::make_shared<ImageView>(mpBaseImage("volumeRamp.png"));
    ramp->setFrame({87, 8, 40, 16});
    steps->addSubview(ramp);
    content.addSubview(steps);
    return cell;
}

void MPBase::configurePlayerCell(TableViewCell& cell, const std::optional<IndexPath>& rowPath) {
    HVPlayer* player = player4IndexPath(rowPath);
    if (!player) return;
    bool current = player == HVPlayer::currentPlayer();
    bool editing = tableIsEditing();
    // Level 1 swaps the slider for the step buttons, level 8 gives a working slider, and other
    // levels show the slider disabled. While editing, both slider and steps are hidden.
    int level = player->volumeFeatureLevel();
    if (ImageView* background = backgroundImageView(cell))
        background->setImage(mpBaseRowImage(current ? "player_aktiv_01.png" : "MPEplayer_inaktiv.png"));
    if (View* sleep = cell.viewWithTag(kSleepTag)) sleep->setHidden(player->sleep() == 0);
    if (View* alarm = cell.viewWithTag(kAlarmTag)) alarm->setHidden(!player->alarm_state());

    if (auto* power = mpBaseTagged<NPUIMultiStateButton>(cell, kPowerTag)) {
        for (const char* mode : {"On", "Off"}) {
            // A model without an image of its own falls back to the default one: for "abc" the
            // name "abcOn.png" is tried first, then "defaultOn.png".
            auto image = mpBaseImage(player->model() + mode + ".png");
            if (!image) image = mpBaseImage(std::string("default") + mode + ".png");
            std::string name = mode == std::string("On") ? "on" : "off";
            power->addStateWithMode(Value(name), this, [this](Control& sender) { doPower(sender); }, image);
        }
        bool on = player->power() != 0;
        power->setMode(Value(on ? "on" : "off"));
        power->setEnabled(player->isplayer());
        power->setFrame(editing ? kEditingPowerFrame : kPowerFrame);
        power->setSelected(on);
        power->setAccessibilityTraits(TraitButton | (on ? TraitSelected : TraitNone));
    }

    // The name has a label of its own that moves with editing, so the built-in label is kept
    // blank.
    cell.textLabel().setText("");
    if (auto* name = mpBaseTagged<Label>(cell, kNameTag)) {
        name->setText(player->name());
        name->setFrame(editing ? kEditingNameFrame : kNameFrame);
    }
    cell.setAccessibilityLabel(current ? mpBaseSpoken(player->name(), "CURRENT_PLAYER", "Current player:")
                                       : mpBaseSpoken(player->name(), "PLAYER", "Player"));

    auto* slider = mpBaseTagged<NPUISmallVolumeSlider>(cell, kSliderTag);
    if (slider) {
        slider->setValue(player->volume());
        slider->visualize(player->mute(), current);
        slider->setEnabled(level == 8);
        slider->setHidden(editing || level == 1);
    }
    if (View* steps = cell.viewWithTag(kStepsTag)) steps->setHidden(editing || level != 1);

    configureCheckMark(cell, *player);
    // This has to follow configureCheckMark, which empties the hint outside editing; while
    // editing, its hint about selecting stays.
    if (!editing) cell.setAccessibilityHint(current ? "" : "Double tap to activate");
    bool settings = current && !BVSPartyMode::blockPlayerManagement();
    cell.setAccessoryType(settings ? TableViewCellAccessoryType::DetailDisclosureButton
                                   : TableViewCellAccessoryType::None);

    if (player->isMyself()) {
        // The system volume view uses the same frame as the slider, so the slider has to give way.
        // This comes after the slider's visibility was set by level, which would otherwise show it
        // again.
        if (slider) slider->setHidden(true);
        showSystemVolume(cell, current);
    } else {
        // The cell may have held the system volume view for another player before it was reused.
        hideSystemVolume(cell);
    }
}

void MPBase::showSystemVolume(TableViewCell& cell, bool current) {
    auto& shared = mpBaseState().volumeView;
    if (!shared) {
        shared = std::make_shared<NPUISmallMPVolumeSlider>(kSliderFrame);
        lendLevelDisplay(*shared);
    }
    // Adding is skipped when the view already sits in this cell; otherwise it moves here from
    // wherever it was, even from another screen.
    if (shared->superview() != &cell.contentView()) cell.contentView().addSubview(shared);
    shared->visualize(SwitchOff, current);
    shared->setHidden(tableIsEditing());
    // The target is this screen, not the cell, and stays until the screen's destructor removes it.
    shared->slider().addTarget(this, &MPBase::doMPVolume, ValueChanged);
}

void MPBase::hideSystemVolume(TableViewCell& cell) {
    auto& shared = mpBaseState().volumeView;
    // The view is removed only if this very cell holds it; without that test, filling any other
    // player's row would take it from the row it belongs to.
    if (shared && shared->superview() == &cell.contentView()) shared->removeFromSuperview();
}

}  // namespace hv
