/*
 * Builds the save dialog's view tree in code and registers one builder per interface file name. A
 * builder is handed the owner, adds views to the dialog and connects them to the owner's outlets
 * by name, while buttons get their actions by looking them up on the owner. Both variants share
 * one layout that is shifted down by `top`, so they differ only in that offset and in the bar.
 * Parts that depend on the dialog's state start hidden, and the owner reaches them through their
 * outlets.
 */
#include "SavePlaylistInterfaceFiles.h"

#include "NPDlgSavePlaylist.h"
#include "NPDlgSavePlaylistView.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TextField.h"

namespace hv {

namespace {

template <class V>
std::shared_ptr<V> saveDialogOutlet(InterfaceFileOwner& owner, View& parent, const char* name, std::shared_ptr<V> view) {
    // The view is in its parent before the owner receives it, and it is returned so the caller can
    // go on configuring it.
    parent.addSubview(view);
    owner.connectOutlet(name, view);
    return view;
}

std::shared_ptr<Label> saveDialogLabel(const Rect& frame, double size, bool bold = false) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size));
    label->setTextColor(Color::whiteColor());
    return label;
}

// An action name the owner doesn't know leaves the control without a target, and no error is
// raised.
void wire(InterfaceFileOwner& owner, Control& control, const char* action) {
    if (auto call = owner.actionNamed(action)) control.addTarget(&owner, call, TouchUpInside);
}

// The check box and its caption beside it, both hidden at first.
void saveDialogConfirmation(InterfaceFileOwner& owner, View& dialog, double top) {
    auto box = std::make_shared<Button>(Rect{20, top, 36, 36});
    box->setImage(DrawableImage::imageNamed("saveplaylist_check_off.png"), StateNormal);
    box->setImage(DrawableImage::imageNamed("saveplaylist_check_on.png"), StateSelected);
    box->setAccessibilityLabel("Confirm Overwrite");
    box->setHidden(true);
    wire(owner, *box, "selectConfirm");
    saveDialogOutlet(owner, dialog, "confirmationButton", box);
    // The caption is 24 high beside a box of 36, so an offset of (36 - 24) / 2 = 6 centres it; it
    // starts 2 points right of the box, which ends at 20 + 36 = 56.
    auto caption = saveDialogOutlet(owner, dialog, "confirmOverwriteLabel", saveDialogLabel({58, top + 6, 220, 24}, 16, true));
    caption->setHidden(true);
}

// The dialog's controls below `top` (under a bar of its own, or the popover's).
std::shared_ptr<View> saveDialog(InterfaceFileOwner& owner, double top) {
    auto dialog = std::make_shared<NPDlgSavePlaylistView>(
        Rect{0, 0, NPDlgSavePlaylist::kPopoverWidth, NPDlgSavePlaylist::kPopoverHeight});
    owner.connectOutlet("view", dialog);
    saveDialogOutlet(owner, *dialog, "saveThisLabel", saveDialogLabel({20, top + 20, 440, 24}, 17, true));
    auto name = saveDialogOutlet(owner, *dialog, "playlistName", std::make_shared<TextField>(Rect{20, top + 52, 440, 31}));
    name->setBackgroundColor(Color::whiteColor());
    name->setClearButtonMode(TextFieldViewMode::WhileEditing);
    name->setAccessibilityLabel("Playlist Name");
    // Ends at 340 + 120 = 460, in line with the name field's right edge at 20 + 440.
    auto save = saveDialogOutlet(owner, *dialog, "saveButton", std::make_shared<Button>(Rect{340, top + 98, 120, 45}));
    save->setTitleColor(Color::whiteColor(), StateNormal);
    wire(owner, *save, "doSave");
    saveDialogConfirmation(owner, *dialog, top + 102);
    auto explanation = saveDialogOutlet(owner, *dialog, "overwriteExplanationLabel",
                                        saveDialogLabel({20, top + 156, 440, 110}, 14));
    explanation->setNumberOfLines(0);
    explanation->setHidden(true);
    // Added after the controls so that it covers them, dimming the dialog with half-transparent
    // black. The spinner inside is already started, so unhiding the overlay is enough to show it
    // running.
    auto overlay = saveDialogOutlet(owner, *dialog, "spinnyOverlay", std::make_shared<View>(dialog->bounds()));
    overlay->setBackgroundColor(Color::white(0, 0.5));
    auto spinner = std::make_shared<ActivityIndicatorView>(true);
    spinner->setCenter({overlay->bounds().size.width / 2, overlay->bounds().size.height / 2});
    spinner->startAnimating();
    overlay->addSubview(spinner);
    overlay->setHidden(true);
    return dialog;
}

std::shared_ptr<View> saveDialogPad(InterfaceFileOwner& owner) { return saveDialog(owner, 0); }

std::shared_ptr<View> saveDialogWithBar(InterfaceFileOwner& owner) {
    // The bar is added after the shared layout, so it lies above the overlay, which spans the
    // whole dialog.
    auto dialog = saveDialog(owner, NavigationBar::kHeight);
    auto bar = std::make_shared<NavigationBar>(Rect{0, 0, dialog->bounds().size.width, NavigationBar::kHeight});
    bar->setAutoresizingMask(FlexibleWidth);
    saveDialogOutlet(owner, *dialog, "navBar", bar);
    return dialog;
}

}  // namespace

void SavePlaylistInterfaceFiles::registerAll() {
    // The static's initializer runs on the first call only, which keeps the builders from being
    // registered twice.
    static const bool registered = [] {
        InterfaceFile::registerBuilder(NPDlgSavePlaylist::kInterfaceFile, saveDialogWithBar);
        InterfaceFile::registerBuilder(NPDlgSavePlaylist::kPadInterfaceFile, saveDialogPad);
        return true;
    }();
    (void)registered;
}

}  // namespace hv
