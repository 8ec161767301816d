#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/EditingEnd.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class Button;
class Control;
class HVCometdRequest;
class HVJSONRPCRequest;
class HVServer;
class Label;
class ProgressView;
class ScrollView;
class SegmentedControl;
class Switch;
class TextField;
struct Notification;

// The configuration screen of one music server: its name, address and
// detected hardware address; Wake-on-LAN (on, manual only, the hardware
// address and UDP port of the wake packet); a library rescan started,
// followed every 10 s while the screen shows, and aborted; the server's
// information menu. Every change goes straight into the server and is
// stored at once (a field's as its editing ends, unless Escape cancelled
// it); leaving after a Wake-on-LAN change wakes the server.
// Its views come from the interface file "HVServerConfig". Main thread
// only.
class HVServerConfig : public ViewController {
public:
    static constexpr const char* kInterfaceFile = "HVServerConfig";
    static constexpr double kPollInterval = 10.0;
    static constexpr double kPopoverWidth = 347;
    static constexpr double kMaxPopoverHeight = 1100;
    static constexpr int kDefaultPort = 3483;
    enum ScannerMode { ScanNewAndChanged = 0, ScanEverything = 1, ScanPlaylists = 2 };

    // The screen for the server. The online account service has none:
    // asked for one, it asks the user to register the device with it
    // instead, and the answer is nullptr.
    static std::shared_ptr<HVServerConfig> configMenuForServer(HVServer& server);
    // The server-menu screen of a query under a title, menu id and sort
    // order. The menu screens lie beside this one: the program installs the
    // maker at start-up; without it the information menu does not open.
    using ServerMenuMaker = std::function<std::shared_ptr<ViewController>(
        const std::string& title, const Value& query, const Value& menuId, int sortOrder)>;
    [[nodiscard]] static Registration setServerMenuMaker(ServerMenuMaker maker);
    explicit HVServerConfig(std::shared_ptr<HVServer> server);
    ~HVServerConfig() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;

    // Light colours, dark inside a now-playing container.
    Color bvBackgroundColor() const;
    Color bvTextColor() const;
    Color bvLightTextColor() const;

    // ---- actions
    void doSwitch(Control& sender);
    void changeScannerMode();
    void scannerStartStop();
    void showWOLHelp();
    void showScannerHelp();
    void showServerInfo();
    void hitBackground();

    // ---- the text fields' delegate
    bool textFieldShouldBeginEditing(TextField& field);
    void textFieldDidEndEditing(TextField& field, EditingEnd end);
    bool textFieldShouldReturn(TextField& field);

    HVServer& server() const { return *server_; }
    bool wolChanged() const { return wolChanged_; }
    bool scanRunning() const { return scanRunning_; }
    // Whether a status poll is armed.
    bool pollPending() const { return poll_.isPending(); }
    TextField* serverName() const { return serverName_.get(); }
    Label* url() const { return url_.get(); }
    Label* detectedMAC() const { return detectedMAC_.get(); }
    View* mainView() const { return mainView_.get(); }
    Switch* useWOL() const { return useWOL_.get(); }
    Switch* manualWOL() const { return manualWOL_.get(); }
    TextField* MAC() const { return MAC_.get(); }
    TextField* port() const { return port_.get(); }
    SegmentedControl* scannerMode() const { return scannerMode_.get(); }
    Label* scannerModeDesc() const { return scannerModeDesc_.get(); }
    Button* scannerButton() const { return scannerButton_.get(); }
    ProgressView* scannerProgress() const { return scannerProgress_.get(); }
    Label* scannerElapsed() const { return scannerElapsed_.get(); }
    Label* scannerDescription() const { return scannerDescription_.get(); }

    // Each part of a hardware address as two upper-case digits; empty for none.
    static std::string displayedMAC(const std::string& mac);

private:
    void colourTexts();
    void setUpWakeOnLan();
    void setUpScanner();
    void setMACText();
    bool validateMAC(TextField& field);
    bool validatePort(TextField& field);
    void refuse(const std::string& message);
    void wakeSettingChanged();
    // A status query now, the next one 10 s later; after a request error
    // only one query comes early in each 10 s period.
    void getScannerStatus();
    // The poll of the 10 s pace.
    void pollAgain();
    void scannerStatusFailed();
    void stopScannerStatus();
    void popScannerInfo(const Value& message);
    void showScanProgress(const Value& data);
    void showHelp(const std::string& title, const std::string& text);
    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);
    bool insideNowPlayingContainer() const;

    std::shared_ptr<HVServer> server_;
    std::shared_ptr<Label> serverSettings_;
    std::shared_ptr<TextField> serverName_;
    std::shared_ptr<Label> url_;
    std::shared_ptr<Label> detectedMAC_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<Control> mainView_;
    std::shared_ptr<Label> WOLText_;
    std::shared_ptr<Button> WOLHelp_;
    std::shared_ptr<Label> useWOLText_;
    std::shared_ptr<Switch> useWOL_;
    std::shared_ptr<Label> manualWOLText_;
    std::shared_ptr<Switch> manualWOL_;
    std::shared_ptr<Label> MACText_;
    std::shared_ptr<TextField> MAC_;
    std::shared_ptr<Label> portText_;
    std::shared_ptr<TextField> port_;
    std::shared_ptr<Label> scannerLabel_;
    std::shared_ptr<SegmentedControl> scannerMode_;
    std::shared_ptr<Label> scannerModeDesc_;
    std::shared_ptr<Button> scannerButton_;
    std::shared_ptr<Button> scannerHelp_;
    std::shared_ptr<ProgressView> scannerProgress_;
    std::shared_ptr<Label> scannerElapsed_;
    std::shared_ptr<Label> scannerDescription_;

    bool wolChanged_ = false;
    std::weak_ptr<TextField> currentEdit_;
    double keyboardOffset_ = 0;
    bool scanRunning_ = false;
    std::shared_ptr<HVCometdRequest> scannerRequest_;
    int requestID_ = -1;
    bool fullRescan_ = false;
    bool earlyPollUsed_ = false;
    TimerEvent poll_;
    Registration keyboardShows_;
    Registration keyboardHides_;
};

}  // namespace hv
