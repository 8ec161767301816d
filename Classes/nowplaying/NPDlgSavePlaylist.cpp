/*
 * Asks for a name and saves the current player's playlist under it. The player's own playlist name
 * is fetched first as the placeholder. Saving then searches the server for that name: a match
 * brings up the overwrite box, and no match goes on to the real save. That save closes the dialog
 * at once, so its reply is handled apart from the dialog, while the earlier replies are tied to
 * replies_ and end with it.
 */
#include "NPDlgSavePlaylist.h"

#include "NPDlgSavePlaylistView.h"
#include "SavePlaylistInterfaceFiles.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVError.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

const Color kSaveDialogBarTint = Color::rgb255(145, 181, 225);
const Color kSaveDialogBackground = Color::rgb255(36, 93, 160);

std::string renameWarning() {
    return StringTable::text("RENAME_WARNING",
                             "The name you chose is already taken. Please choose another name for your playlist, or "
                             "check 'confirm overwrite' to replace your existing playlist.");
}

// A saved playlist of exactly this name (case and all) among the reply's rows.
bool savedPlaylistNamed(const Value& data, const std::string& name) {
    // A count of zero settles it before the rows are read.
    if (intForKey(data, "count") == 0) return false;
    for (const Value& row : arrayForKey(data, "playlists_loop").items())
        if (stringForKey(row, "playlist").stringValue() == name) return true;
    return false;
}

// The server answers a save it could not write with "writeError".
bool saveFailed(const Value& reply) { return intForKey(dictionaryForKey(reply, "data"), "writeError") != 0; }

// What the save's reply is registered under: the dialog has gone by the
// time it arrives.
const int kSaveReplyTarget = 0;

// The host is held weakly because it may be gone when the reply comes; the key window then takes
// its place, and with neither there is no banner.
void showSaveErrorBanner(const std::weak_ptr<View>& host) {
    std::shared_ptr<View> over = host.lock();
    View* parent = over ? over.get() : Window::keyWindow();
    if (!parent) return;
    auto banner = HVError::initWithErrorString(NPDlgSavePlaylist::saveErrorText());
    banner->showIn(*parent);
}

}  // namespace

NPDlgSavePlaylist::NPDlgSavePlaylist(std::string interfaceFile) : ViewController(std::move(interfaceFile)) {
    SavePlaylistInterfaceFiles::registerAll();
}

NPDlgSavePlaylist::~NPDlgSavePlaylist() = default;

std::string NPDlgSavePlaylist::saveErrorText() {
    // The English sentence is both the lookup key and the fallback text, so rewording it also
    // changes the key.
    const char* english =
        "Can't save playlist. Please check the filename and make sure you have correctly configured the playlist "
        "folder on your server.";
    return StringTable::text(english, english);
}

// An outlet of an unexpected type is stored as null, and the methods below test each view before
// using it.
void NPDlgSavePlaylist::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "navBar") navBar_ = std::dynamic_pointer_cast<NavigationBar>(view);
    else if (name == "saveThisLabel") saveThisLabel_ = std::dynamic_pointer_cast<Label>(view);
    else if (name == "playlistName") playlistName_ = std::dynamic_pointer_cast<TextField>(view);
    else if (name == "saveButton") saveButton_ = std::dynamic_pointer_cast<Button>(view);
    else if (name == "confirmationButton") confirmationButton_ = std::dynamic_pointer_cast<Button>(view);
    else if (name == "confirmOverwriteLabel") confirmOverwriteLabel_ = std::dynamic_pointer_cast<Label>(view);
    else if (name == "overwriteExplanationLabel") overwriteExplanationLabel_ = std::dynamic_pointer_cast<Label>(view);
    else if (name == "spinnyOverlay") spinnyOverlay_ = view;
    else ViewController::connectOutlet(name, view);
    // The main view has already gone to the base class through the last branch above. Here it also
    // gets the dialog as its delegate, which needs the dialog to be owned by a shared_ptr by now;
    // otherwise the delegate is null.
    if (name != "view") return;
    if (auto background = std::dynamic_pointer_cast<NPDlgSavePlaylistView>(view))
        background->setDelegate(std::static_pointer_cast<NPDlgSavePlaylist>(weak_from_this().lock()));
}

// An unknown name gives an empty action. The others capture the dialog by plain pointer.
Control::Action NPDlgSavePlaylist::actionNamed(const std::string& name) {
    if (name == "doSave") return [this](Control&) { doSave(); };
    if (name == "selectConfirm") return [this](Control&) { selectConfirm(); };
    if (name == "dismissMe") return [this](Control&) { dismissMe(); };
    return {};
}

void NPDlgSavePlaylist::viewDidLoad() {
    navigationItem().setTitle(StringTable::text("SAVE_PLAYLIST", "Save Playlist"));
    navigationItem().setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { dismissMe(); }));
    if (navBar_) {
        navBar_->setTintColor(kSaveDialogBarTint);
        navBar_->setTranslucent(true);
        navBar_->showItem(&navigationItem(), "", nullptr);
    }
    view().setBackgroundColor(kSaveDialogBackground);
    setUpTexts();
    setUpSaveButton();
    if (playlistName_) {
        playlistName_->setPlaceholder(StringTable::text("UNTITLED", "Untitled"));
        playlistName_->addTarget(this, &NPDlgSavePlaylist::nameChanged, ValueChanged);
    }
    setContentSizeForViewInPopover({kPopoverWidth, kPopoverHeight});
    // Comes after the placeholder is set to "Untitled"; the other way round, a quick reply with
    // the real name would be overwritten.
    askForPlaylistName();
}

void NPDlgSavePlaylist::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(true, animated);
}

void NPDlgSavePlaylist::setUpTexts() {
    if (saveThisLabel_) saveThisLabel_->setText(StringTable::text("SAVE_THIS_PLAYLIST_AS", "Save this playlist as:"));
    if (confirmOverwriteLabel_) confirmOverwriteLabel_->setText(StringTable::text("CONFIRM_OVERWRITE", "Confirm Overwrite"));
    if (overwriteExplanationLabel_) overwriteExplanationLabel_->setText(renameWarning());
}

void NPDlgSavePlaylist::setUpSaveButton() {
    if (!saveButton_) return;
    std::string title = StringTable::text("SAVE", "Save");
    saveButton_->setTitle(title, StateNormal);
    saveButton_->setAccessibilityLabel(title);
    if (auto normal = DrawableImage::imageNamed("bottombargray.png"))
        saveButton_->setBackgroundImage(normal->stretchableImage(14, 22), StateNormal);
    if (auto pressed = DrawableImage::imageNamed("bottombardarkgray_pressed.png"))
        saveButton_->setBackgroundImage(pressed->stretchableImage(12, 22), StateHighlighted);
}

// The watch refers to replies_ weakly, so it lapses when dismissMe resets that token.
TargetWatch NPDlgSavePlaylist::replyWatch() const { return TargetWatch(std::weak_ptr<const void>(replies_)); }

// Without a player, or when the request fails, the placeholder stays "Untitled", since no error
// handler is given.
void NPDlgSavePlaylist::askForPlaylistName() {
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!player) return;
    player->requestCMD(Value::array({"playlist", "name", "?"}), this,
                       HVResultSelector([this](const Value& reply, HVPlayer* from) { playlistNamePlaceholder(reply, from); },
                                        replyWatch()),
                       nullptr);
}

void NPDlgSavePlaylist::playlistNamePlaceholder(const Value& reply, HVPlayer*) {
    Value name = nonNullObjextForKey(dictionaryForKey(reply, "data"), "_name");
    if (name.isString() && playlistName_) playlistName_->setPlaceholder(name.string());
}

// An empty field stands for its placeholder. If the player's playlist is called "Jazz" and nothing
// is typed, "Jazz" is saved; typing "Rock" saves "Rock".
std::string NPDlgSavePlaylist::playlistNameText() const {
    if (!playlistName_) return {};
    return playlistName_->text().empty() ? playlistName_->placeholder() : playlistName_->text();
}

void NPDlgSavePlaylist::doSave() {
    resignFilenameResponder();
    // A ticked box means the user has accepted the overwrite, so the search is skipped.
    if (confirmationButton_ && confirmationButton_->isSelected()) {
        doConfirmedSave();
        return;
    }
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!player) {
        saveError({}, nullptr);
        return;
    }
    // Shown before sending, so that an error reported during the call can still hide it again.
    setOverlayShown(true);
    int sent = player->requestCMD(
        Value::array({"playlists", 0, 50, "search:" + playlistNameText()}), this,
        HVResultSelector([this](const Value& reply, HVPlayer* from) { verifySave(reply, from); }, replyWatch()),
        HVErrorSelector([this](const std::string& text, HVJSONRPCRequest* request) { saveError(text, request); },
                        replyWatch()));
    // A result of -1 is treated as a request that was not sent, so the error is shown from here.
    if (sent == -1) saveError({}, nullptr);
}

void NPDlgSavePlaylist::verifySave(const Value& reply, HVPlayer*) {
    setOverlayShown(false);
    Value data = dictionaryForKey(reply, "data");
    if (!data) {
        saveError({}, nullptr);
        return;
    }
    // The search may return looser matches: looking for "Mix" can bring "Mixtape", which does not
    // count as taken.
    if (savedPlaylistNamed(data, playlistNameText())) {
        showDuplicate();
        return;
    }
    doConfirmedSave();
}

void NPDlgSavePlaylist::showDuplicate() {
    if (confirmationButton_) {
        // The box appears unticked, so overwriting takes a fresh tick and a second press of Save.
        confirmationButton_->setSelected(false);
        confirmationButton_->setHidden(false);
    }
    if (confirmOverwriteLabel_) confirmOverwriteLabel_->setHidden(false);
    if (overwriteExplanationLabel_) {
        // saveError writes into this same label, so the warning has to be put back.
        overwriteExplanationLabel_->setText(renameWarning());
        overwriteExplanationLabel_->setHidden(false);
    }
}

// The explanation label is left to the callers: nameChanged hides it, while saveError fills it
// with the error text.
void NPDlgSavePlaylist::hideDuplicate() {
    if (confirmationButton_) {
        confirmationButton_->setSelected(false);
        confirmationButton_->setHidden(true);
    }
    if (confirmOverwriteLabel_) confirmOverwriteLabel_->setHidden(true);
}

// A tick given for one name must not overwrite a playlist of another.
void NPDlgSavePlaylist::nameChanged() {
    hideDuplicate();
    if (overwriteExplanationLabel_) overwriteExplanationLabel_->setHidden(true);
}

// Both arguments are ignored, so callers with no details pass empty ones, and every failure before
// the real save reads the same.
void NPDlgSavePlaylist::saveError(const std::string&, HVJSONRPCRequest*) {
    hideDuplicate();
    if (overwriteExplanationLabel_) {
        overwriteExplanationLabel_->setText(saveErrorText());
        overwriteExplanationLabel_->setHidden(false);
    }
    setOverlayShown(false);
}

// The dialog closes at once; a save that fails later shows its banner over
// what the dialog was shown on.
void NPDlgSavePlaylist::doConfirmedSave() {
    if (HVPlayer* player = HVPlayer::currentPlayer()) {
        // Taken before dismissMe, while the dialog still has its navigation controller or
        // presenter.
        std::weak_ptr<View> host = bannerHost();
        // The handlers capture only the host, and their watch is not tied to replies_. With
        // replyWatch() they would lapse in dismissMe below, and a failed save would go unreported.
        player->requestCMD(
            Value::array({"playlist", "save", playlistNameText()}), &kSaveReplyTarget,
            HVResultSelector(
                [host](const Value& reply, HVPlayer*) {
                    if (saveFailed(reply)) showSaveErrorBanner(host);
                },
                TargetWatch()),
            HVErrorSelector([host](const std::string&, HVJSONRPCRequest*) { showSaveErrorBanner(host); },
                            TargetWatch()));
    }
    dismissMe();
}

// Picks a view that stays after the dialog closes: the navigation container's, else the
// presenter's or parent's. An empty result sends the banner to the key window.
std::weak_ptr<View> NPDlgSavePlaylist::bannerHost() {
    if (NavigationController* navigation = navigationController()) return navigation->viewPointer();
    ViewController* presenter = presentingViewController() ? presentingViewController() : parentViewController();
    return presenter ? presenter->viewPointer() : std::weak_ptr<View>();
}

void NPDlgSavePlaylist::selectConfirm() {
    if (confirmationButton_) confirmationButton_->setSelected(!confirmationButton_->isSelected());
}

void NPDlgSavePlaylist::resignFilenameResponder() {
    if (playlistName_) playlistName_->resignFirstResponder();
}

void NPDlgSavePlaylist::setOverlayShown(bool shown) {
    if (spinnyOverlay_) spinnyOverlay_->setHidden(!shown);
}

void NPDlgSavePlaylist::dismissMe() {
    // A second call, such as Cancel during the closing animation, must not pop or dismiss another
    // screen.
    if (closed_) return;
    closed_ = true;
    // From here a late name or search reply no longer has a live watch.
    replies_.reset();
    resignFilenameResponder();
    if (NavigationController* navigation = navigationController()) {
        // Pops only when the dialog is on top, as otherwise the pop would remove the screen above
        // it.
        if (navigation->topViewController() == this) navigation->popViewControllerAnimated(true);
        return;
    }
    ViewController* presenter = presentingViewController() ? presentingViewController() : parentViewController();
    if (presenter) presenter->dismissModalViewControllerAnimated(true);
}

}  // namespace hv
