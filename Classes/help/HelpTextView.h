#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Registration.h"
#include "Platform/Net/HostResolver.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/ViewController.h"

namespace hv {

enum class Tutorial;
class Label;
class NavigationController;

// The help view from the interface file "HelpPad": the welcome line with
// the version and the commit built from, the maker's help pages (pages of
// our own under the resources), the support mail with the user's
// configuration, the five tutorials and the licence texts. The screen that
// frames it (`BVHelp`, `HVSplashHelp`) is its parent: pages are pushed onto
// the parent's navigation controller, and do nothing where it has none.
// Main thread only.
class HelpTextView : public ViewController, public MailComposeViewControllerDelegate {
public:
    static constexpr const char* kSupportAddress = "support@hovra.example";
    static constexpr const char* kMailSubject = "I Need Help With Hovra!";
    static constexpr const char* kProductName = "Hovra for iPad";
    static constexpr const char* kLicenceFile = "embedded_licenses.txt";

    HelpTextView();

    // Held weakly: the parent owns this view.
    ViewController* parent() const { return parent_.lock().get(); }
    void setParent(ViewController& parent) { parent_ = parent.weak_from_this(); }

    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    Control::Action actionNamed(const std::string& name) override;
    void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) override;

    // The support mail's body: the salutation, room to write, then the
    // configuration line by line (the server's lines only with a current
    // server; "unknown" for the device's address when it is not known, as
    // while the view still looks it up).
    static std::string createHelpMail(const std::optional<std::string>& deviceAddress);
    // The welcome line's version: the bundle version and " r" with the
    // build number (the commit built from), the version alone without one
    // (a build from a tree without git's history).
    static std::string versionWithBuildNumber(const std::string& version, const std::string& buildNumber);
    // The device's own address once the view's look-up has found it.
    const std::optional<std::string>& deviceAddress() const { return deviceAddress_; }
    // A help page's address: a file link to the page under the resources.
    static std::string helpPageLink(const std::string& page);

    // The built-in browser's page: given the link and the page made for an
    // earlier link (nullptr the first time), it returns the page to show,
    // the earlier one reused. Until the browser is installed, help links
    // open nothing.
    using BrowserPageMaker =
        std::function<std::shared_ptr<ViewController>(const std::string& link, std::shared_ptr<ViewController> reused)>;
    [[nodiscard]] static Registration setBrowserPageMaker(BrowserPageMaker maker);

private:
    void openHelpView(const std::string& link);
    void sendMail(const std::string& address);
    void showTutorial(Tutorial which);
    void copyrightScreen();
    // The parent's navigation controller, which the pages are pushed onto.
    NavigationController* parentNavigation() const;

    std::shared_ptr<Label> welcome_;
    std::weak_ptr<ViewController> parent_;
    std::shared_ptr<ViewController> webSiteController_;
    // The device's own address for the support mail, looked up off the main
    // loop as the view loads.
    std::unique_ptr<HostResolver> deviceAddressLookup_;
    std::optional<std::string> deviceAddress_;
};

}  // namespace hv
