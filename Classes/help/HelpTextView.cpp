/*
 * Fills the help view and carries out what its buttons ask for. As the interface file is loaded,
 * connectOutlet() takes the welcome label and actionNamed() turns action names into closures;
 * viewDidLoad() then writes the version and starts the look-up of the device's address. Web pages
 * and the licence texts are pushed onto the parent's navigation controller, while the mail
 * composer and the tutorials are presented modally over whatever is on top. The address arrives
 * later and is kept until a support mail is composed.
 */
#include "HelpTextView.h"

#include <cstdio>

#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVShowAlert.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Classes/tutorials/Tutorials.h"
#include "HelpInterfaceFiles.h"
#include "HovraBuildNumber.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/HostSystem.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

const Color kHelpBackground = HovraColors::paleBackground();

// The slot is made on first use, so a browser may be installed from code that runs before this
// file's own globals are set up.
HookSlot<HelpTextView::BrowserPageMaker>& browserPageMaker() {
    static HookSlot<HelpTextView::BrowserPageMaker> slot;
    return slot;
}

// The localised texts are keyed by their English.
std::string localised(const char* english) { return StringTable::text(english, english); }

// "%@" filled in order, as the platform's formats are.
std::string filled(const std::string& format, std::initializer_list<std::string> values) {
    // One pass over the format: "%@ r%@" with "8.1" and "52" gives "8.1 r52". Inserted values are
    // not searched for further "%@", a "%@" without a value left stays as it is, and surplus
    // values are ignored. At the last character compare() sees just that one, so nothing is read
    // past the end.
    std::string text;
    auto value = values.begin();
    for (size_t at = 0; at < format.size(); ++at) {
        if (format.compare(at, 2, "%@") == 0 && value != values.end()) {
            text += *value++;
            ++at;
        } else {
            text += format[at];
        }
    }
    return text;
}

// The help pages under the resources, by the action that opens them.
struct HelpPageAction {
    const char* action;
    const char* page;
};
constexpr HelpPageAction kHelpPages[] = {
    {"goToTolvane", "help/index.html"},
    {"goToFAQ", "help/known-issues.html"},
    {"goToUI", "help/usability.html"},
    {"goToNowPlaying", "help/now-playing.html"},
    {"goToSetup", "help/setup.html"},
};

// The tutorials, by the action that starts them.
struct TutorialAction {
    const char* action;
    Tutorial tutorial;
};
constexpr TutorialAction kTutorials[] = {
    {"tutorialNowPlaying", Tutorial::NowPlaying}, {"tutorialContext", Tutorial::Context},
    {"tutorialMode", Tutorial::Mode},             {"tutorialPlayers", Tutorial::Players},
    {"tutorialMainScreenPad", Tutorial::MainScreen},
};

// Where a modal screen goes: the tab controller, or the sheet it shows
// (the splash), whose presenter could show no second one.
ViewController* modalPresenter() {
    // The walk follows modal screens to the topmost one. The result is null before the shared
    // screens are installed, so callers have to test it; it is not owned by the caller.
    SharedScreens* shared = SharedScreens::installed();
    ViewController* presenter = shared ? shared->tabBarController() : nullptr;
    while (presenter && presenter->modalViewController()) presenter = presenter->modalViewController().get();
    return presenter;
}

}  // namespace

// Registering here lets a help view be made without HelpScreens::registerAll() having run first.
// It happens again with each help view, so the registration has to bear being repeated.
HelpTextView::HelpTextView() : ViewController("HelpPad") { HelpInterfaceFiles::registerAll(); }

Registration HelpTextView::setBrowserPageMaker(BrowserPageMaker maker) {
    return browserPageMaker().install(std::move(maker));
}

void HelpTextView::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    // A view of another type under this name leaves the label null, and viewDidLoad() then leaves
    // out the welcome line.
    if (name == "welcome") welcome_ = std::dynamic_pointer_cast<Label>(view);
    else ViewController::connectOutlet(name, view);
}

void HelpTextView::viewDidLoad() {
    view().setBackgroundColor(kHelpBackground);
    view().setOpaque(true);
    std::string version = versionWithBuildNumber(DeviceIdentity::bundleVersion(), kHovraBuildNumber);
    if (welcome_) welcome_->setText(filled(localised("Welcome to Hovra for iPad %@!"), {version}));
    // A name service that is slow or down must not hold the screen.
    deviceAddressLookup_ = HVServerDiscoverer::lookUpLocalIPAddress(
        [this](const std::optional<std::string>& address) { deviceAddress_ = address; });
}

std::string HelpTextView::versionWithBuildNumber(const std::string& version, const std::string& buildNumber) {
    return buildNumber.empty() ? version : filled("%@ r%@", {version, buildNumber});
}

// The page link and the tutorial are captured by value when the button is wired; the view is
// captured as a bare pointer, so an action may run only while the view lives. An unknown name
// gives an empty action.
Control::Action HelpTextView::actionNamed(const std::string& name) {
    for (const HelpPageAction& page : kHelpPages) {
        if (name == page.action) return [this, link = helpPageLink(page.page)](Control&) { openHelpView(link); };
    }
    for (const TutorialAction& tutorial : kTutorials) {
        if (name == tutorial.action) return [this, which = tutorial.tutorial](Control&) { showTutorial(which); };
    }
    if (name == "mailBrannt") return [this](Control&) { sendMail(kSupportAddress); };
    if (name == "copyrightScreen") return [this](Control&) { copyrightScreen(); };
    return {};
}

std::string HelpTextView::helpPageLink(const std::string& page) { return "file://" + Bundle::resourcePath(page); }

void HelpTextView::openHelpView(const std::string& link) {
    const BrowserPageMaker& maker = browserPageMaker().get();
    NavigationController* navigation = parentNavigation();
    if (!maker || !navigation) return;
    // The page last shown goes into the maker and its answer replaces it, so one browser page can
    // serve link after link. If the maker returns null, nothing is pushed and the next link starts
    // without an earlier page.
    webSiteController_ = maker(link, webSiteController_);
    if (webSiteController_) navigation->pushViewController(webSiteController_, true);
}

NavigationController* HelpTextView::parentNavigation() const {
    // Null both when the parent has gone, since it is held weakly, and when it sits in no
    // navigation controller; callers treat the two alike.
    ViewController* parent = this->parent();
    return parent ? parent->navigationController() : nullptr;
}

std::string HelpTextView::createHelpMail(const std::optional<std::string>& deviceAddress) {
    // Only the salutation is localised; the configuration lines keep their English labels whatever
    // the user's language.
    std::string body = filled("%@,\n\n\n\n---\nMy Hovra configuration:\n", {localised("Dear Brannt")});
    const HostSystem& host = HostSystem::current();
    body += filled("iOS Device: %@\n", {host.model()});
    body += filled("UDID: %@\n", {DeviceIdentity::UUID()});
    body += filled("iOS Version: %@\n", {host.systemVersion()});
    // The product name comes before the number, so bundle version "8.1" gives "Hovra Version:
    // Hovra for iPad 8.1".
    body += filled("Hovra Version: %@ %@\n", {kProductName, DeviceIdentity::bundleVersion()});
    if (HVServer* server = HVServer::currentServer()) {
        body += filled("Server Version: %@\n", {server->version().empty() ? "unknown" : server->version()});
        body += filled("Server Address: %@\n", {server->urlIdentity()});
    }
    body += filled("Device IP Address: %@\n", {deviceAddress.value_or("unknown")});
    return body;
}

void HelpTextView::sendMail(const std::string& address) {
    // Asked before a composer is made, so a device without mail shows an alert in place of the
    // form. Without a presenter the request ends silently.
    if (!MailComposeViewController::canSendMail()) {
        HVShowAlert(localised("Mail Error"), localised("Mail is disabled on this device"), "OK");
        return;
    }
    ViewController* presenter = modalPresenter();
    if (!presenter) return;
    auto composer = std::make_shared<MailComposeViewController>();
    composer->navigationBar().setTintColor(Color::rgb255(145, 181, 225));
    // The pointer addresses the delegate part of this object but shares ownership with the whole
    // view. This needs the view itself to be held by a shared_ptr; shared_from_this() throws
    // otherwise.
    composer->setMailComposeDelegate(std::shared_ptr<MailComposeViewControllerDelegate>(shared_from_this(), this));
    // The body is composed from what is known at this moment: an address found after the form has
    // opened does not get into the mail.
    composer->setMessageBody(createHelpMail(deviceAddress_), false);
    composer->setSubject(kMailSubject);
    composer->setToRecipients({address});
    composer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter->presentModalViewController(composer, true);
}

void HelpTextView::mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult) {
    // Sent, saved, cancelled or failed, the form is closed the same way; the result is not looked
    // at.
    controller.dismissModalViewControllerAnimated(true);
}

// Whatever its mark says; being loaded marks it shown.
void HelpTextView::showTutorial(Tutorial which) {
    // Presented over the topmost modal screen, so a tutorial can also start from inside the first
    // start's splash.
    if (ViewController* presenter = modalPresenter()) Tutorials::present(which, *presenter);
}

void HelpTextView::copyrightScreen() {
    NavigationController* navigation = parentNavigation();
    if (!navigation) return;
    auto page = std::make_shared<ViewController>("Text");
    page->navigationItem().setTitle(localised("Copyright"));
    View& text = page->view();
    text.setBackgroundColor(kHelpBackground);
    text.setUserInteractionEnabled(true);
    // Text and read-only mode are set only if the page's view really is a text view; otherwise the
    // page is still pushed, with just its title and background.
    if (auto* textView = dynamic_cast<TextView*>(&text)) {
        textView->setEditable(false);
        std::optional<std::vector<uint8_t>> licences = FileSystem::readFile(Bundle::resourcePath(kLicenceFile));
        // The file's bytes are taken over unchanged as the text; if it cannot be read, the page
        // says so instead of staying blank.
        textView->setText(licences ? std::string(licences->begin(), licences->end())
                                   : localised("The licence texts are missing from this installation."));
    }
    navigation->pushViewController(std::move(page), true);
}

}  // namespace hv
