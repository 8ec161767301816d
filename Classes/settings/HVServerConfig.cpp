/*
 * Shows and edits the settings of one server: its name, its Wake-On-LAN options and the rescan of
 * its music library. Return and the end of editing both lead to textFieldShouldReturn, which
 * checks the text and writes it to server_; a wake setting also sets wolChanged_, which makes
 * leaving the screen call doWOL. The scanner part is a loop from viewWillAppear to
 * viewWillDisappear: getScannerStatus sends a query and schedules the next, popScannerInfo turns
 * an answer into labels and scanRunning_, and scannerStartStop picks its command by that flag. The
 * outlets have to be connected before viewDidLoad fills them.
 */
#include "HVServerConfig.h"

#include <cctype>
#include <cstdlib>

#include "Classes/library/ListSortMode.h"
#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVShowAlert.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ProgressView.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "ServerConfigInterfaceFile.h"

namespace hv {

namespace {

constexpr const char* kHVServerConfigMACMessage = "A MAC address has to contain 6 hexadecimal digits separated by \":\"s";
constexpr const char* kHVServerConfigPortMessage = "A Port number has to be between 0 and 65535";
constexpr double kHVServerConfigKeyboardMargin = 2;

std::string hvServerConfigText(const char* token, const char* english) { return StringTable::text(token, english); }

// The slot is built on first use, so a maker can be installed during static initialisation in
// whatever order that runs. showServerInfo reads it and does nothing while it is empty.
HookSlot<HVServerConfig::ServerMenuMaker>& hvServerConfigMenuMaker() {
    static HookSlot<HVServerConfig::ServerMenuMaker> maker;
    return maker;
}

// The whole text as a port: digits only, with an optional sign.
std::optional<long> hvServerConfigPort(const std::string& text) {
    // With 8 characters at most, strtol below sees no more than 99999999, which fits even a 32-bit
    // long. "+80" gives 80 and "-1" gives -1, as the range is left to validatePort; a lone sign or
    // "12a" gives no value.
    if (text.empty() || text.size() > 8) return std::nullopt;
    size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

// Null tells the caller that there is no screen to show: an HVSqueezeNetwork is asked for its
// otherConfigMenu instead. Any other server must already be owned by a shared_ptr, or
// shared_from_this throws.
std::shared_ptr<HVServerConfig> HVServerConfig::configMenuForServer(HVServer& server) {
    if (auto* service = dynamic_cast<HVSqueezeNetwork*>(&server)) {
        service->otherConfigMenu();
        return nullptr;
    }
    return std::make_shared<HVServerConfig>(server.shared_from_this());
}

// The Registration goes straight to the caller; nothing is kept here.
Registration HVServerConfig::setServerMenuMaker(ServerMenuMaker maker) {
    return hvServerConfigMenuMaker().install(std::move(maker));
}

// The base class gets just the name of the interface and the body registers it afterwards, so the
// view must not be loaded before the constructor is done.
HVServerConfig::HVServerConfig(std::shared_ptr<HVServer> server)
    : ViewController(kInterfaceFile), server_(std::move(server)), poll_([this] { pollAgain(); }) {
    ServerConfigInterfaceFile::registerOnce();
}

// The poll and the request's target both point back at this object, so they are stopped before its
// members are destroyed.
HVServerConfig::~HVServerConfig() { stopScannerStatus(); }

// ---- outlets and actions

void HVServerConfig::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    // Casts the view to the type of the member it is stored in. A view of another type leaves the
    // member null, and viewDidLoad uses nearly all of them without a check, so names and types
    // have to agree with the interface.
    auto as = [&](auto& member) { member = std::dynamic_pointer_cast<typename std::decay_t<decltype(member)>::element_type>(view); };
    if (name == "serverSettings") return as(serverSettings_);
    if (name == "serverName") return as(serverName_);
    if (name == "url") return as(url_);
    if (name == "detectedMAC") return as(detectedMAC_);
    if (name == "scrollView") return as(scrollView_);
    if (name == "mainView") return as(mainView_);
    if (name == "WOLText") return as(WOLText_);
    if (name == "WOLHelp") return as(WOLHelp_);
    if (name == "useWOLText") return as(useWOLText_);
    if (name == "useWOL") return as(useWOL_);
    if (name == "manualWOLText") return as(manualWOLText_);
    if (name == "manualWOL") return as(manualWOL_);
    if (name == "MACText") return as(MACText_);
    if (name == "MAC") return as(MAC_);
    if (name == "portText") return as(portText_);
    if (name == "port") return as(port_);
    if (name == "scannerLabel") return as(scannerLabel_);
    if (name == "scannerMode") return as(scannerMode_);
    if (name == "scannerModeDesc") return as(scannerModeDesc_);
    if (name == "scannerButton") return as(scannerButton_);
    if (name == "scannerHelp") return as(scannerHelp_);
    if (name == "scannerProgress") return as(scannerProgress_);
    if (name == "scannerElapsed") return as(scannerElapsed_);
    if (name == "scannerDescription") return as(scannerDescription_);
    ViewController::connectOutlet(name, view);
}

Control::Action HVServerConfig::actionNamed(const std::string& name) {
    // Wraps a method without parameters as an action that drops the sender. doSwitch is bound by
    // itself because it needs the sender to tell the two switches apart.
    auto plain = [this](void (HVServerConfig::*method)()) { return [this, method](Control&) { (this->*method)(); }; };
    if (name == "doSwitch") return [this](Control& sender) { doSwitch(sender); };
    if (name == "changeScannerMode") return plain(&HVServerConfig::changeScannerMode);
    if (name == "scannerStartStop") return plain(&HVServerConfig::scannerStartStop);
    if (name == "showScannerHelp") return plain(&HVServerConfig::showScannerHelp);
    if (name == "showWOLHelp") return plain(&HVServerConfig::showWOLHelp);
    if (name == "showServerInfo") return plain(&HVServerConfig::showServerInfo);
    if (name == "hitBackground") return plain(&HVServerConfig::hitBackground);
    return {};
}

// ---- colours

bool HVServerConfig::insideNowPlayingContainer() const {
    // Without a navigation controller the cast gives null as well, so the screen then takes the
    // pale colours. The three colour methods below all hang on this one test.
    return dynamic_cast<HVNowPlayingPage*>(navigationController()) != nullptr;
}

Color HVServerConfig::bvBackgroundColor() const {
    return insideNowPlayingContainer() ? HovraColors::deepBlue() : HovraColors::paleBackground();
}

Color HVServerConfig::bvTextColor() const {
    return insideNowPlayingContainer() ? Color::whiteColor() : Color::black();
}

Color HVServerConfig::bvLightTextColor() const {
    return insideNowPlayingContainer() ? Color::white(2.0 / 3) : Color::darkGray();
}

// ---- loading

void HVServerConfig::viewDidLoad() {
    Size form = mainView_->frame().size;
    scrollView_->setContentSize(form);
    // The popover stops growing at kMaxPopoverHeight; a taller form is reached by scrolling, since
    // the scroll view's content keeps the full height of the form.
    setContentSizeForViewInPopover({kPopoverWidth, std::min(form.height, kMaxPopoverHeight)});
    scrollView_->setAutoresizingMask(FlexibleHeight);
    ViewController::viewDidLoad();
    navigationItem().setTitle(hvServerConfigText("SERVER_SETTINGS", "Server Settings"));

    serverName_->setText(server_->name());
    // The name can be typed only for a server for which hasName() is false.
    serverName_->setEnabled(!server_->hasName());
    std::string mac = server_->MAC();
    detectedMAC_->setText(hvServerConfigText("MAC_ABBR", "MAC") + ": " +
                          (mac.empty() ? hvServerConfigText("UNKNOWN", "unknown") : mac));
    url_->setText(hvServerConfigText("URL", "URL") + ": " + server_->urlIdentity());
    // The fields may outlive the screen in a view hierarchy going away.
    std::weak_ptr<ViewController> alive = weak_from_this();
    // One delegate serves all three fields, and textFieldShouldReturn tells them apart by address.
    // The alive test stands first in each callback, before this is used. The screen must be held
    // by a shared_ptr when its view loads: otherwise alive is expired from the start and no field
    // would let editing begin.
    TextFieldDelegate delegate;
    delegate.shouldBeginEditing = [this, alive](TextField& edited) {
        return !alive.expired() && textFieldShouldBeginEditing(edited);
    };
    delegate.didEndEditing = [this, alive](TextField& edited, EditingEnd end) {
        if (!alive.expired()) textFieldDidEndEditing(edited, end);
    };
    delegate.shouldReturn = [this, alive](TextField& edited) { return !alive.expired() && textFieldShouldReturn(edited); };
    for (const auto& field : {serverName_, MAC_, port_}) field->setDelegate(delegate);
    setUpWakeOnLan();
    setUpScanner();
    colourTexts();
    // Matches the "Rescan" title that setUpScanner has just given the button. Were the flag left
    // true, the first tap would send abortscan under that title.
    scanRunning_ = false;
    fullRescan_ = false;
    scannerRequest_.reset();
}

// The colours depend on where the screen is shown: they are given again
// whenever it appears.
void HVServerConfig::colourTexts() {
    Color background = bvBackgroundColor();
    mainView_->setBackgroundColor(background);
    view().setBackgroundColor(background);
    serverName_->setTextColor(bvTextColor());
    detectedMAC_->setTextColor(bvLightTextColor());
    url_->setTextColor(bvLightTextColor());
    for (const auto& label : {serverSettings_, WOLText_, useWOLText_, manualWOLText_, MACText_, portText_, scannerLabel_,
                              scannerModeDesc_, scannerDescription_, scannerElapsed_})
        if (label) label->setTextColor(bvTextColor());
}

void HVServerConfig::setUpWakeOnLan() {
    // Two independent bits: kWOLOn opens the MAC and port fields for editing, while
    // kWOLOnlyOnRequest drives just the manual switch.
    int flags = server_->useWOL();
    bool on = flags & HVServer::kWOLOn;
    WOLText_->setText("Wake-On-LAN");
    WOLHelp_->setAccessibilityLabel("Wake-On-LAN Help");
    useWOL_->setOn(on);
    useWOL_->setAccessibilityLabel("Use Wake-On-LAN");
    useWOLText_->setText("Use Wake-On-LAN");
    manualWOL_->setOn(flags & HVServer::kWOLOnlyOnRequest);
    manualWOL_->setAccessibilityLabel("Manual Wake-On-LAN");
    manualWOLText_->setText("Manual Wake-On-LAN");
    setMACText();
    MAC_->setEnabled(on);
    MAC_->setAccessibilityLabel(hvServerConfigText("MAC_ABBR", "MAC"));
    MACText_->setText(hvServerConfigText("MAC_ABBR", "MAC"));
    port_->setText(std::to_string(server_->WOLPort()));
    port_->setEnabled(on);
    port_->setAccessibilityLabel(hvServerConfigText("PORT_ABBR", "Port"));
    portText_->setText(hvServerConfigText("PORT_ABBR", "Port"));
}

void HVServerConfig::setUpScanner() {
    scannerLabel_->setText(hvServerConfigText("SETUP_RESCAN", "Rescan Music Library"));
    // Called here for the description alone, so that the text fits the segment selected at the
    // start; it sends nothing to the server.
    changeScannerMode();
    scannerButton_->setTitle(hvServerConfigText("SETUP_RESCAN_BUTTON", "Rescan"), StateNormal);
    scannerHelp_->setAccessibilityLabel(hvServerConfigText("HELP", "Help"));
}

// ---- life cycle

void HVServerConfig::viewWillAppear(bool animated) {
    // Appearing twice without a disappearance in between must not add the observers again. One
    // handle is enough to test, as both are set and reset together.
    if (!keyboardShows_.isHeld()) {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        keyboardShows_ = center.addObserver(this, Keyboard::kWillShow, nullptr,
                                            [this](const Notification& note) { keyboardWillShow(note); });
        keyboardHides_ = center.addObserver(this, Keyboard::kWillHide, nullptr,
                                            [this](const Notification& note) { keyboardWillHide(note); });
    }
    colourTexts();
    // Starts the polling again after viewWillDisappear stopped it, for example on the way back
    // from a help page.
    getScannerStatus();
    ViewController::viewWillAppear(animated);
}

// The editing ends first, so that an address or port typed last is
// stored before the server is woken with it.
void HVServerConfig::viewWillDisappear(bool animated) {
    view().endEditing(false);
    // The wake settings have been used only if they changed here, so a mere look at the screen
    // sends no wake.
    if (wolChanged_) server_->doWOL(false);
    keyboardShows_.reset();
    keyboardHides_.reset();
    stopScannerStatus();
    ViewController::viewWillDisappear(animated);
}

// ---- Wake-on-LAN

std::string HVServerConfig::displayedMAC(const std::string& mac) {
    std::string shown;
    size_t start = 0;
    // Pads each part to two digits and puts it in capitals: "0:1b:c" becomes "00:1B:0C". The <=
    // lets a colon at the very end count as an empty last part, so "a:" becomes "0A:00". The test
    // for an empty address keeps that rule from turning "" into "00".
    while (start <= mac.size() && !mac.empty()) {
        size_t end = mac.find(':', start);
        // For the last part end is npos; the huge length is cut by substr to what is left of the
        // text.
        std::string part = mac.substr(start, end - start);
        if (part.size() < 2) part.insert(0, 2 - part.size(), '0');
        shown += (shown.empty() ? "" : ":") + uppercased(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return shown;
}

void HVServerConfig::setMACText() { MAC_->setText(displayedMAC(server_->WOLMAC())); }

void HVServerConfig::doSwitch(Control& sender) {
    // Only the bit of the switch that was tapped is set or cleared; the rest of the flags go back
    // to the server as they were.
    int flags = server_->useWOL();
    if (&sender == useWOL_.get()) {
        bool on = useWOL_->isOn();
        server_->setUseWOL(on ? flags | HVServer::kWOLOn : flags & ~HVServer::kWOLOn);
        MAC_->setEnabled(on);
        port_->setEnabled(on);
    } else if (&sender == manualWOL_.get()) {
        bool on = manualWOL_->isOn();
        server_->setUseWOL(on ? flags | HVServer::kWOLOnlyOnRequest : flags & ~HVServer::kWOLOnlyOnRequest);
    } else {
        // An unknown sender changed nothing, so nothing is stored and no wake is due.
        return;
    }
    wakeSettingChanged();
}

// Every change to a wake setting ends here, after the server object has its new value:
// storeConfigData has to come second to save it. The wake itself waits until the screen is left,
// so several changes lead to one doWOL.
void HVServerConfig::wakeSettingChanged() {
    server_->storeConfigData();
    wolChanged_ = true;
}

// ---- the text fields

bool HVServerConfig::textFieldShouldBeginEditing(TextField& field) {
    // Held weakly, hence the lock() in the keyboard handlers: remembering the edited field must
    // not keep it alive.
    currentEdit_ = std::static_pointer_cast<TextField>(field.shared_from_this());
    return true;
}

// Escape leaves the field as it was: there is nothing to check or store.
void HVServerConfig::textFieldDidEndEditing(TextField& field, EditingEnd end) {
    currentEdit_.reset();
    // A committed end of editing goes through the same checks as Return. The returned bool has no
    // meaning here, since the editing is already over.
    if (end == EditingEnd::Committed) textFieldShouldReturn(field);
}

bool HVServerConfig::textFieldShouldReturn(TextField& field) {
    if (&field == MAC_.get()) return validateMAC(field);
    if (&field == port_.get()) return validatePort(field);
    if (&field == serverName_.get()) {
        // Giving up the keyboard below ends the editing and can bring the same text here a second
        // time. By then it equals the configured name, so it is not stored twice.
        if (field.text() != server_->configuredName()) {
            server_->setConfiguredName(field.text());
            server_->storeConfigData();
        }
        field.resignFirstResponder();
        return true;
    }
    field.resignFirstResponder();
    return false;
}

// Each part is one or two hexadecimal digits: a part that merely begins
// with one ("1g") would make an address the wake could never reach.
bool HVServerConfig::validateMAC(TextField& field) {
    // An emptied field is a valid entry: it removes the address set by hand. setMACText then shows
    // whatever WOLMAC() gives without it, which need not be empty.
    if (field.text().empty()) {
        server_->setWOLMAC(Value());
        setMACText();
        wakeSettingChanged();
        field.resignFirstResponder();
        return false;
    }
    if (HVServer::normalizeMAC(field.text()).empty()) {
        // The stored address is put back and the keyboard stays, so the user can try again at
        // once. With the refused text gone, a later end of editing does not raise the alert again.
        refuse(kHVServerConfigMACMessage);
        setMACText();
        return false;
    }
    // The text is stored as typed, not in its normalised form; the field then shows it padded and
    // in capitals by way of displayedMAC.
    server_->setWOLMAC(Value(field.text()));
    setMACText();
    wakeSettingChanged();
    field.resignFirstResponder();
    return true;
}

// A refused port shows the stored one again, so that the end of editing
// finds nothing new to store.
bool HVServerConfig::validatePort(TextField& field) {
    // An empty field stands for kDefaultPort. Text that is no number gives no value and is refused
    // together with numbers out of range, such as 70000 or -1.
    std::optional<long> port = field.text().empty() ? std::optional<long>(kDefaultPort) : hvServerConfigPort(field.text());
    if (!port || *port < 0 || *port > 65535) {
        refuse(kHVServerConfigPortMessage);
        field.setText(std::to_string(server_->WOLPort()));
        field.resignFirstResponder();
        return false;
    }
    // An unchanged port is neither stored nor counted as a wake change, so just passing through
    // the field causes no wake when the screen closes.
    if (*port != server_->WOLPort()) {
        server_->setWOLPort(int(*port));
        wakeSettingChanged();
    }
    field.resignFirstResponder();
    return true;
}

void HVServerConfig::refuse(const std::string& message) {
    HVShowAlert("Illegal Input", message, hvServerConfigText("CANCEL", "CANCEL"));
}

void HVServerConfig::hitBackground() { view().endEditing(false); }

// ---- the keyboard

void HVServerConfig::keyboardWillShow(const Notification& notification) {
    auto field = currentEdit_.lock();
    // A keyboard raised for a field outside this screen, such as one in an alert, must not move
    // the form.
    if (!field || !field->isDescendantOf(&view())) return;
    // The keyboard's frame is brought into the coordinates of mainView_, where it can be compared
    // with the field.
    Rect keyboard = mainView_->convertRectFrom(Keyboard::endFrame(notification.userInfo), nullptr);
    Rect edited = field->frame();
    double fieldBottom = edited.minY() + edited.height() + kHVServerConfigKeyboardMargin;
    // The form moves up just as far as the field is covered. A field at y 300 with height 31 ends
    // at 333 with the margin; a keyboard starting at 280 gives an offset of 53, one starting at
    // 400 gives 0.
    keyboardOffset_ = keyboard.minY() < fieldBottom ? fieldBottom - keyboard.minY() : 0;
    double duration = notification.userInfo[Keyboard::kAnimationDurationKey].doubleValue();
    Rect moved = mainView_->bounds();
    moved.origin.y -= keyboardOffset_;
    Animator::animate(duration, [&] { mainView_->setFrame(moved); });
}

void HVServerConfig::keyboardWillHide(const Notification& notification) {
    auto field = currentEdit_.lock();
    if (!field || !field->isDescendantOf(&view()) || keyboardOffset_ == 0) return;
    double duration = notification.userInfo[Keyboard::kAnimationDurationKey].doubleValue();
    Rect frame = mainView_->frame();
    // Moves the form back down by exactly the distance it went up. The exchange clears the offset
    // in the same step, so a second hide notification returns early instead of pushing the form
    // too low.
    frame.origin.y += std::exchange(keyboardOffset_, 0);
    Animator::animate(duration, [&] { mainView_->setFrame(frame); });
}

// ---- the scanner

void HVServerConfig::changeScannerMode() {
    switch (scannerMode_->selectedSegmentIndex()) {
    case ScanPlaylists: return scannerModeDesc_->setText(hvServerConfigText("SETUP_PLAYLISTRESCAN", "Only rescan playlists"));
    case ScanEverything:
        return scannerModeDesc_->setText(hvServerConfigText("SETUP_WIPEDB", "Clear library and rescan everything"));
    // Also taken when no segment is selected, which agrees with scannerStartStop, where anything
    // but the other two modes sends a plain rescan.
    default: return scannerModeDesc_->setText(hvServerConfigText("SETUP_STANDARDRESCAN", "Look for new and changed music"));
    }
}

void HVServerConfig::scannerStartStop() {
    Value command;
    // One button does both jobs: while a scan runs it can only abort, whatever mode is selected.
    if (scanRunning_) {
        command = Value::array({"abortscan"});
    } else if (scannerMode_->selectedSegmentIndex() == ScanEverything) {
        command = Value::array({"wipecache"});
        // Only remembers that a full rescan was asked for. popScannerInfo tells the server once a
        // report shows that the scan is really running.
        fullRescan_ = true;
    } else if (scannerMode_->selectedSegmentIndex() == ScanPlaylists) {
        command = Value::array({"rescan", "playlists"});
    } else {
        command = Value::array({"rescan"});
    }
    // No callbacks are passed: what became of the command shows in the next rescanprogress answer.
    // The status request is therefore dropped and made anew, which asks at once rather than after
    // the rest of the poll interval.
    server_->requestCMD(command, nullptr, nullptr, nullptr, nullptr);
    stopScannerStatus();
    getScannerStatus();
}

void HVServerConfig::getScannerStatus() {
    // The request is made once and used again for later polls. Its former command is taken out by
    // its id before the new one goes in, so the commands do not pile up from poll to poll.
    if (!scannerRequest_) {
        scannerRequest_ = HVCometdRequest::create(server_.get(), nullptr, true);
        if (scannerRequest_)
            scannerRequest_->setTarget(this, HV_SELECTOR(this, HVServerConfig, popScannerInfo), nullptr,
                                       HVErrorSelector("_getScannerStatus",
                                                       [this](const std::string&, HVJSONRPCRequest*) { scannerStatusFailed(); },
                                                       weak_from_this()));
    } else {
        scannerRequest_->removeCommandWithID(requestID_);
    }
    if (scannerRequest_) {
        requestID_ = scannerRequest_->addCommand(HVCometdRequest::KindCommand, Value::array({"rescanprogress"}), "");
        scannerRequest_->call();
    }
    // Scheduled even when no request could be made, so the next turn tries to create it again.
    poll_.schedule(kPollInterval);
}

void HVServerConfig::pollAgain() {
    // A regular poll opens a new period and with it allows one early retry.
    earlyPollUsed_ = false;
    getScannerStatus();
}

// One early query a period: a server that fails every request is not
// asked in a tight loop.
void HVServerConfig::scannerStatusFailed() {
    if (earlyPollUsed_) return;
    // Set before the query, so that a failure reported from within call() finds the retry already
    // used and cannot recurse.
    earlyPollUsed_ = true;
    getScannerStatus();
}

void HVServerConfig::stopScannerStatus() {
    // Cancelled before the pointer is dropped, so that a late answer does not reach a screen that
    // has stopped listening. Calling this with nothing running is fine: the pointer is tested, and
    // the id just returns to -1.
    if (scannerRequest_) scannerRequest_->cancel();
    scannerRequest_.reset();
    requestID_ = -1;
    poll_.cancel();
}

void HVServerConfig::popScannerInfo(const Value& message) {
    // A message without the expected dictionaries leaves the display and scanRunning_ as they are;
    // it does not count as the end of a scan.
    if (!message.isDictionary()) return;
    Value data = message["data"];
    if (!data.isDictionary()) return;
    // fullRescan_ is left alone here: a report sent before the wipe has started may still say that
    // nothing is scanning, and the mark has to last until one says otherwise.
    if (!data["rescan"].boolValue()) {
        scannerElapsed_->setHidden(true);
        scannerProgress_->setHidden(true);
        scannerDescription_->setHidden(true);
        scannerButton_->setTitle(hvServerConfigText("SETUP_RESCAN_BUTTON", "Rescan"), StateNormal);
        scanRunning_ = false;
        return;
    }
    // The exchange clears the mark as it is read, so triggerFullRescan runs for the first running
    // report and not for every poll that follows.
    if (std::exchange(fullRescan_, false)) server_->triggerFullRescan();
    showScanProgress(data);
    scannerButton_->setTitle(hvServerConfigText("ABORT_SCAN", "Abort scan"), StateNormal);
    scanRunning_ = true;
}

// The running step is the last of "steps"; its percentage, kept within
// 0..100, is the progress.
void HVServerConfig::showScanProgress(const Value& data) {
    scannerElapsed_->setText(data["totaltime"].stringValue());
    scannerElapsed_->setHidden(false);
    std::string steps = data["steps"].stringValue();
    // With steps "directory,playlist" the last comma is at 9, so the step is "playlist". If
    // data["playlist"] is 45, the bar stands at 0.45 and the text is looked up as
    // PLAYLIST_PROGRESS. Without a comma the whole text is the step; when it is empty, the bar
    // stands at 0 and the description is blank.
    std::string step = steps.substr(steps.rfind(',') == std::string::npos ? 0 : steps.rfind(',') + 1);
    double percent = step.empty() ? 0 : data[step].doubleValue();
    scannerProgress_->setProgress(std::clamp(percent / 100, 0.0, 1.0));
    scannerProgress_->setHidden(false);
    std::string token = uppercased(step) + "_PROGRESS";
    scannerDescription_->setText(step.empty() ? "" : StringTable::text(token, ""));
    scannerDescription_->setHidden(false);
}

// ---- other screens

void HVServerConfig::showHelp(const std::string& title, const std::string& text) {
    NavigationController* navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<ViewController>("Text");
    page->navigationItem().setTitle(title);
    // The colours are asked of this screen, as the new page is not yet in a navigation controller
    // and could not tell where it will be shown.
    page->view().setBackgroundColor(bvBackgroundColor());
    if (auto* textView = dynamic_cast<TextView*>(&page->view())) {
        textView->setText(text);
        textView->setTextColor(bvTextColor());
        textView->setEditable(false);
        // Only inside an HVNowPlayingPage do the insets need adapting to the container; elsewhere
        // the text view keeps its own.
        if (auto* container = dynamic_cast<HVNowPlayingPage*>(navigation))
            textView->setContentInset(container->adaptInsets(textView->contentInset()));
    }
    navigation->pushViewController(page, true);
}

void HVServerConfig::showWOLHelp() {
    showHelp("Wake-On-LAN Help",
             "Wake-On-LAN is a feature that can wake up your server from standby.\n"
             "If enabled, Hovra will try to send a WOL-command to the server whenever you start or wake up Hovra.\n"
             "If you enable the 'Manual WOL' option the command will only be sent when you press the 'Power' button on "
             "the Server.\n"
             "To send the WOL command, Hovra will need the server's MAC address, by default it will try to use one it "
             "detects itself.\n"
             "You can also specify a port on the server to have the packet sent to, this can be used to wake up a remote "
             "server through a router.");
}

void HVServerConfig::showScannerHelp() {
    showHelp(hvServerConfigText("SETUP_RESCAN", "Rescan Music Library"),
             hvServerConfigText("SETUP_RESCAN_DESC",
                                "Click Rescan to have Squeezebox Server scan through your music library and add new "
                                "music or update songs that have changed."));
}

// The server's information rows, sorted by their text.
void HVServerConfig::showServerInfo() {
    NavigationController* navigation = navigationController();
    const ServerMenuMaker& maker = hvServerConfigMenuMaker().get();
    // Checked before the query is built: without a place to push to, or a maker to build the list,
    // the tap has no effect.
    if (!navigation || !maker) return;
    Value query = Value::dictionary({{"cmd", Value::array({"systeminfo", "items"})},
                                     {"params", Value::dictionary({{"menu", "1"}})}});
    auto info = maker(hvServerConfigText("SERVER_INFO", "Server Information"), query, Value("settingsInformation"),
                      SortText);
    // The maker may return null, in which case this screen stays on top.
    if (info) navigation->pushViewController(info, true);
}

}  // namespace hv
