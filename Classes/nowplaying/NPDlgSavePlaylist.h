#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class ActivityIndicatorView;
class Button;
class HVJSONRPCRequest;
class HVPlayer;
class Label;
class NavigationBar;
class TextField;
class View;

// The dialog that saves the current player's playlist on the server under a
// name: the playlist's present name is the default, and a name a saved
// playlist already has is saved only once "Confirm Overwrite" is ticked.
// Made from "NPDlgSavePlaylist" (presented modally, with a bar of its own)
// or "NPDlgSavePlaylistPad" (pushed inside the playlist popover); the
// interface file provides its controls. Main thread only.
class NPDlgSavePlaylist : public ViewController {
public:
    static constexpr const char* kInterfaceFile = "NPDlgSavePlaylist";
    static constexpr const char* kPadInterfaceFile = "NPDlgSavePlaylistPad";
    static constexpr double kPopoverWidth = 480;
    static constexpr double kPopoverHeight = 380;

    explicit NPDlgSavePlaylist(std::string interfaceFile = kPadInterfaceFile);
    ~NPDlgSavePlaylist() override;

    void viewDidLoad() override;
    // Pushed above the playlist in its popover, the dialog has no use for
    // the playlist's toolbar: an empty strip would only take its room.
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;

    // The save button: saves at once when the box is ticked, else asks the
    // server for saved playlists of the name first.
    void doSave();
    // The check box.
    void selectConfirm();
    // Pops the dialog from its navigation controller, else asks whoever
    // presented it to dismiss it. Its pending replies are dropped.
    void dismissMe();
    void resignFilenameResponder();

    // The name saved under: the typed text, else the placeholder.
    std::string playlistNameText() const;
    bool isClosed() const { return closed_; }

    // Replies (the CometD reply messages) and failures of the two queries.
    void playlistNamePlaceholder(const Value& reply, HVPlayer* player);
    void verifySave(const Value& reply, HVPlayer* player);
    void saveError(const std::string& text, HVJSONRPCRequest* request);
    void doConfirmedSave();

    // What a failed save shows (localised, keyed by its English).
    static std::string saveErrorText();

private:
    void setUpTexts();
    void setUpSaveButton();
    void askForPlaylistName();
    void showDuplicate();
    void hideDuplicate();
    void nameChanged();
    void setOverlayShown(bool shown);
    // A watch on the dialog's pending replies: once closed they answer nothing.
    TargetWatch replyWatch() const;
    // The view a failed save's banner goes over once the dialog has gone.
    std::weak_ptr<View> bannerHost();

    std::shared_ptr<NavigationBar> navBar_;
    std::shared_ptr<Label> saveThisLabel_;
    std::shared_ptr<TextField> playlistName_;
    std::shared_ptr<Button> saveButton_;
    std::shared_ptr<Button> confirmationButton_;
    std::shared_ptr<Label> confirmOverwriteLabel_;
    std::shared_ptr<Label> overwriteExplanationLabel_;
    std::shared_ptr<View> spinnyOverlay_;
    // Held by the pending replies' selectors through a watch; reset on close.
    std::shared_ptr<const int> replies_ = std::make_shared<const int>(0);
    bool closed_ = false;
};

}  // namespace hv
