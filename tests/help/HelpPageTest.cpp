/*
 * Shows the help page in a tab or inside a modal splash, finds texts on the screen, taps them, and
 * checks which screens, mails and links follow. The fixture registers the screens and forces the
 * mail capability on before a test, and takes both back afterwards. shownHelp() builds the page
 * through the view controller registry and shownSplash() presents it over the tabs; links and
 * modal screens behave differently depending on which was used. The expected mail is put together
 * from the host, identity and server values of the running process, so the comparison does not
 * depend on the machine.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <algorithm>
#include <sstream>

#include "Classes/help/BVHelp.h"
#include "Classes/help/HVSplashHelp.h"
#include "Classes/help/HelpScreens.h"
#include "Classes/help/HelpTextView.h"
#include "Classes/settings/SettingsInterfaceFiles.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/tutorials/HVHPadMain.h"
#include "Classes/tutorials/Tutorials.h"
#include "HovraBuildNumber.h"
#include "Platform/Foundation/HostSystem.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/MailComposeViewController.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/support/HeldNameServer.h"
#include "tests/tablescreen/ListScreenTestSupport.h"

namespace hv {

namespace {

// The help page in the Help tab and the splash over the tab container,
// against the fake music server as the current server.
class HelpPageTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        // A fatal failure in the base SetUp() ends that function alone, so it has to be asked
        // about here before anything is built on a half-made fixture.
        if (HasFatalFailure()) return;
        HelpScreens::registerAll();
        SettingsInterfaceFiles::registerAll();
        // Without a forced answer the mail tests would depend on whether the machine running them
        // has a mail program.
        MailComposeViewController::setCanSendMailForTesting(true);
    }
    void TearDown() override {
        // The override is static and would carry over into the next test; nullopt takes it away.
        MailComposeViewController::setCanSendMailForTesting(std::nullopt);
        ViewControllerRegistry::resetForTesting();
        ListScreenTest::TearDown();
    }

    // Gives null, with a failure recorded, when the registry makes some other class. ASSERT macros
    // cannot be used in a function that returns a value, so callers that dereference the result
    // check it themselves.
    std::shared_ptr<BVHelp> shownHelp() {
        auto help = std::dynamic_pointer_cast<BVHelp>(ViewControllerRegistry::makeWithRootTitle("BVHelp", "", Value()));
        EXPECT_TRUE(help);
        if (help) showInTab(help);
        return help;
    }
    std::shared_ptr<HVSplashHelp> shownSplash() {
        auto splash = std::make_shared<HVSplashHelp>();
        splash->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        tabs().presentModalViewController(splash, true);
        // The presentation is animated, so time is moved on before a caller looks for texts or
        // taps.
        advance(0.5);
        return splash;
    }
    // Scrolled into view first, as a person would, where the help view's
    // scroll view shows too little of it.
    void tapText(const std::string& text) {
        // A missing text ends tapText() but not the test that called it: the caller runs on with
        // the failure recorded.
        View* view = driver->findByText(text);
        ASSERT_NE(view, nullptr) << text;
        // Climbs to the nearest enclosing scroll view and stops there; a view outside any scroll
        // view is tapped where it is.
        for (View* at = view->superview(); at; at = at->superview()) {
            if (auto* scroll = dynamic_cast<ScrollView*>(at)) {
                Rect shown = view->convertRectTo(view->bounds(), scroll);
                // Moves only when the view reaches below the visible edge, and leaves 20 points
                // above it. A view from 900 to 940 with the visible part ending at 700 gives an
                // offset of 880.
                if (shown.maxY() > scroll->bounds().maxY()) scroll->setContentOffset({0, shown.minY() - 20});
                break;
            }
        }
        ASSERT_TRUE(driver->tap(*view)) << driver->problem();
        advance(0.5);
    }
    static std::string labelText(View* view) {
        auto* label = dynamic_cast<Label*>(view);
        return label ? label->text() : "<no label>";
    }
    // The top of the tab controller's chain of modal screens.
    ViewController* topModal() {
        // Stays null when nothing is presented. With a mail over the splash, the walk goes from
        // the tabs to the splash to the mail and returns the mail.
        ViewController* top = nullptr;
        for (ViewController* at = &tabs(); at->modalViewController(); at = at->modalViewController().get())
            top = at->modalViewController().get();
        return top;
    }
    // The version and the commit built from, as the next test shows them formed.
    static std::string welcomeLine() {
        return "Welcome to Hovra for iPad " +
               HelpTextView::versionWithBuildNumber(DeviceIdentity::bundleVersion(), kHovraBuildNumber) + "!";
    }
    // The server's lines: its version and address, none without one.
    std::string expectedMail(bool withServer) {
        // The version is the one the fake server reports. It arrives some time after the
        // connection, so tests wait for it before they compare.
        return expectedMail(withServer ? "Server Version: 7.9.1\nServer Address: " + server->urlIdentity() + "\n" : "");
    }
    // The mail is compared as a whole string, so the order of the lines and the line breaks count.
    // The server lines sit between the Hovra version and the device address, and an empty string
    // leaves them out without a gap.
    std::string expectedMail(const std::string& serverLines, const std::string& deviceAddress = "unknown") {
        const HostSystem& host = HostSystem::current();
        std::string mail = "Dear Brannt,\n\n\n\n---\nMy Hovra configuration:\niOS Device: " + host.model() +
                           "\nUDID: " + DeviceIdentity::UUID() + "\niOS Version: " + host.systemVersion() +
                           "\nHovra Version: Hovra for iPad " + DeviceIdentity::bundleVersion() + "\n" + serverLines;
        // Nothing is looked up beyond loopback: the device's address is not found.
        return mail + "Device IP Address: " + deviceAddress + "\n";
    }
};

// A build from a tree without git's history has no commit to show.
TEST(HelpVersionTest, TheWelcomeLinesVersionCarriesTheCommitWhereTheBuildKnowsOne) {
    // The commit follows a space and an "r"; with an empty commit both are left out, so the
    // version does not end in a stray "r".
    EXPECT_EQ(HelpTextView::versionWithBuildNumber("1.0", "727cdee1"), "1.0 r727cdee1");
    EXPECT_EQ(HelpTextView::versionWithBuildNumber("1.0", ""), "1.0");
}

TEST_F(HelpPageTest, TheHelpTabShowsTheWelcomeLineWithTheVersionAndTheCommitOnTheHelpColours) {
    auto help = shownHelp();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->navigationItem().title(), "Help");
    // The empty title that shownHelp() passes gave "Help" above; a title of its own is taken as it
    // is.
    EXPECT_EQ(BVHelp("Hilfe").navigationItem().title(), "Hilfe");
    EXPECT_NE(driver->findByText(welcomeLine()), nullptr);

    // The scroll view holds the whole help view and takes its colour.
    auto* scroll = dynamic_cast<ScrollView*>(&help->view());
    ASSERT_NE(scroll, nullptr);
    View& helpView = help->helpController().view();
    EXPECT_EQ(helpView.superview(), scroll);
    // A smaller content size would leave the lower buttons out of reach of scrolling, and
    // tapText() relies on being able to get to them.
    EXPECT_EQ(scroll->contentSize(), helpView.frame().size);
    EXPECT_EQ(helpView.backgroundColor(), Color::rgb255(243, 247, 252));
    EXPECT_EQ(scroll->backgroundColor(), helpView.backgroundColor());
    // The splash puts the same kind of help controller under itself, so the parent tells the two
    // settings apart.
    EXPECT_EQ(help->helpController().parent(), help.get());
    for (const char* tutorial : {"Main Screen", "Context Menus", "Play Modes", "Players", "Now Playing"})
        EXPECT_NE(driver->findByText(tutorial), nullptr) << tutorial;
}

TEST_F(HelpPageTest, TheSplashShowsTheVersionAloneInItsColoursAndGoesWithThankYou) {
    auto splash = shownSplash();
    EXPECT_EQ(topModal(), splash.get());
    EXPECT_NE(driver->findByText("Hovra for iPad " + DeviceIdentity::bundleVersion()), nullptr);
    View* hint = driver->findByText("You can get back to this help screen through \"Back->More->Help\"");
    ASSERT_NE(hint, nullptr);
    // The cast is unchecked: the hint is taken to be a label, and the assertion above covers only
    // a missing view.
    EXPECT_EQ(static_cast<Label*>(hint)->textColor(), Color::rgb255(23, 59, 102));
    EXPECT_EQ(splash->view().backgroundColor(), Color::rgb255(199, 217, 240));
    EXPECT_EQ(splash->helpController().parent(), splash.get());
    // The same help view inside, with the commit in its welcome line.
    EXPECT_NE(driver->findByText(welcomeLine()), nullptr);

    tapText("Thank You!");
    EXPECT_FALSE(tabs().modalViewController());
    // Escape closes it as "Thank You!" does.
    shownSplash();
    // Needs the second splash, since "Thank You!" has just closed the first.
    window->typeEscape();
    EXPECT_FALSE(tabs().modalViewController());
}

TEST_F(HelpPageTest, TheSupportMailCarriesTheConfigurationAndTheServerOnlyWhenThereIsOne) {
    // The version comes in asynchronously. A mail written too early would say "unknown", as the
    // silent server further down shows.
    ASSERT_TRUE(runUntil([&] { return server->version() == "7.9.1"; }));
    EXPECT_EQ(HelpTextView::createHelpMail(std::nullopt), expectedMail(true));
    // This machine, not the device the screens were written for.
    utsname system{};
    // The values are read straight from the system, so that this check does not lean on HostSystem
    // alone, as expectedMail() does.
    ASSERT_EQ(uname(&system), 0);
    std::string mail = HelpTextView::createHelpMail(std::nullopt);
    EXPECT_NE(mail.find(std::string("iOS Device: ") + HostSystem::current().name + " (" + system.machine + ")\n"),
              std::string::npos)
        << mail;
    EXPECT_NE(mail.find(std::string(system.sysname) + " " + system.release + "\n"), std::string::npos) << mail;
    // Without a current server the version and address lines both drop out, while the rest of the
    // mail stays the same.
    HVServer::setCurrentServer(nullptr);
    EXPECT_EQ(HelpTextView::createHelpMail(std::nullopt), expectedMail(false));
    // A server that has not told its version yet (nothing answers there).
    auto silent = HVServer::initWithURLString("http://127.0.0.1:9/");
    ASSERT_TRUE(silent);
    HVServer::setCurrentServer(silent.get());
    // A server is current here, so its lines are present: the address is known from the URL, and
    // the version reads "unknown" until an answer comes.
    EXPECT_EQ(HelpTextView::createHelpMail(std::nullopt),
              expectedMail("Server Version: unknown\nServer Address: " + silent->urlIdentity() + "\n"));
    // The fixture's server goes back in before the silent one goes out of scope.
    HVServer::setCurrentServer(server.get());
}

TEST_F(HelpPageTest, TheSupportMailIsAFormSheetOverTheTabsThatSendsAMailtoLinkAndGoes) {
    ASSERT_TRUE(runUntil([&] { return server->version() == "7.9.1"; }));
    shownHelp();
    tapText("Write a Support Mail");
    // The composer hangs directly on the tab controller here; from the splash it would hang on the
    // splash instead.
    auto* composer = dynamic_cast<MailComposeViewController*>(tabs().modalViewController().get());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    EXPECT_EQ(composer->navigationBar().tintColor(), Color::rgb255(145, 181, 225));
    EXPECT_EQ(composer->topViewController()->navigationItem().title(), "I Need Help With Hovra!");
    EXPECT_NE(driver->findByText(expectedMail(true)), nullptr);
    EXPECT_EQ(static_cast<TextField*>(driver->findByLabel("To"))->text(), "support@hovra.example");

    // The list of opened links belongs to the shared application and may already hold some, so the
    // test compares with the count before sending.
    size_t opened = SharedApplication::shared().openedURLs().size();
    tapText("Send");
    ASSERT_EQ(SharedApplication::shared().openedURLs().size(), opened + 1);
    // rfind() with position 0 tests for a prefix. The rest of the body varies with the machine;
    // the fixed start is enough to show the escaping, with a space as %20, "!" as %21 and a comma
    // as %2C.
    EXPECT_EQ(SharedApplication::shared().openedURLs().back().rfind(
                  "mailto:support@hovra.example?subject=I%20Need%20Help%20With%20Hovra%21&body=Dear%20Brannt%2C", 0),
              0u);
    EXPECT_FALSE(tabs().modalViewController());
}

// The device's address is looked up off the main loop as the help view
// loads: a mail written before its name server answers says "unknown", one
// written after shows the address found.
TEST_F(HelpPageTest, TheSupportMailShowsTheDevicesAddressOnceItIsFound) {
    ASSERT_TRUE(runUntil([&] { return server->version() == "7.9.1"; }));
    const std::string serverLines = "Server Version: 7.9.1\nServer Address: " + server->urlIdentity() + "\n";
    // Has to exist before the help page is shown, because the look-up starts as that view loads.
    HeldNameServer names;
    auto help = shownHelp();
    ASSERT_TRUE(names.asked());
    tapText("Write a Support Mail");
    // The answer is still held back, so the device address keeps its default of "unknown".
    EXPECT_NE(driver->findByText(expectedMail(serverLines)), nullptr);
    // The first composer has to go before the help page's button can be tapped again.
    tapText("Send");
    names.answer();
    // The answer is found off the main loop, so the loop has to run until the controller has taken
    // the address in.
    ASSERT_TRUE(runUntil([&] { return help->helpController().deviceAddress().has_value(); }));
    tapText("Write a Support Mail");
    // The text is formed anew for each composer, which is why the second mail carries the address
    // and the first did not.
    EXPECT_NE(driver->findByText(expectedMail(serverLines, "127.0.0.1")), nullptr);
}

TEST_F(HelpPageTest, WithoutAMailProgramTheMailErrorShowsAndNoComposer) {
    // Replaces the fixture's forced yes with a no; TearDown() clears either.
    MailComposeViewController::setCanSendMailForTesting(false);
    shownHelp();
    tapText("Write a Support Mail");
    EXPECT_FALSE(tabs().modalViewController());
    View* title = driver->findByText("Mail Error");
    ASSERT_NE(title, nullptr);
    AlertView* alert = nullptr;
    // Climbs from the title's label to the alert around it, and ends with null if the superviews
    // run out first.
    for (View* at = title; at && !alert; at = at->superview()) alert = dynamic_cast<AlertView*>(at);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Mail is disabled on this device");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    tapText("OK");
    EXPECT_EQ(driver->findByText("Mail Error"), nullptr);
}

// Inside the splash the mail comes over the splash, which could otherwise
// show nothing on the tab controller it covers.
TEST_F(HelpPageTest, TheMailFromTheSplashComesOverIt) {
    auto splash = shownSplash();
    tapText("Write a Support Mail");
    // The splash is the tabs' modal screen and the mail is the splash's, so the chain is two deep.
    EXPECT_TRUE(dynamic_cast<MailComposeViewController*>(splash->modalViewController().get()));
    tapText("Cancel");
    EXPECT_FALSE(splash->modalViewController());
    // Cancelling takes one link off the chain: the mail goes and the splash stays.
    EXPECT_EQ(tabs().modalViewController(), splash);
}

// Its mark does not keep a tutorial from the help page; showing it marks
// it, and inside the splash it comes over the splash.
TEST_F(HelpPageTest, ATutorialStartedHereShowsEvenWhenMarked) {
    AppState::add("1.0", HVHPadMain::kHelpKey);
    shownHelp();
    tapText("Main Screen");
    auto tutorial = std::dynamic_pointer_cast<HVHPadMain>(tabs().modalViewController());
    ASSERT_TRUE(tutorial);
    // Presented from the tabs, since the page stands in a tab here; in the next test the same
    // button presents from the splash.
    EXPECT_EQ(tutorial->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
}

TEST_F(HelpPageTest, ATutorialFromTheSplashComesOverItAndMarksItself) {
    auto splash = shownSplash();
    tapText("Main Screen");
    EXPECT_TRUE(std::dynamic_pointer_cast<HVHPadMain>(splash->modalViewController()));
    // The mark is read through Tutorials, so this also shows that presenting the tutorial wrote
    // it.
    EXPECT_TRUE(Tutorials::wasShown(Tutorial::MainScreen));
}

// The browser page is a stand-in that counts the links it was given.
struct StandInBrowser {
    std::vector<std::string> links;
    // Holds null where no earlier page was passed. The pointers are for comparison and do not keep
    // a page alive.
    std::vector<ViewController*> reused;
    // Captures `this`, so the object must stay where it was made. Being declared last, the hook is
    // destroyed before the two lists it writes to.
    Registration hook = HelpTextView::setBrowserPageMaker(
        [this](const std::string& link, std::shared_ptr<ViewController> earlier) {
            links.push_back(link);
            reused.push_back(earlier.get());
            // Handing the earlier page back is what keeps it to one page; a new one is made just
            // for the first link.
            return earlier ? earlier : std::make_shared<ViewController>();
        });
};

TEST_F(HelpPageTest, HelpLinksOpenOurOwnPagesInOneBrowserPageOnTheHelpTab) {
    auto help = shownHelp();
    // No browser: the links open nothing.
    tapText("Help Pages");
    // One entry is the help page itself, so nothing was pushed.
    EXPECT_EQ(help->navigationController()->viewControllers().size(), 1u);

    // From here on a page maker is registered, and the same button that did nothing above now
    // pushes a page.
    StandInBrowser browser;
    struct Link {
        const char* button;
        const char* page;
    };
    const Link links[] = {{"Help Pages", "help/index.html"},
                          {"Known Issues", "help/known-issues.html"},
                          {"Using Hovra", "help/usability.html"},
                          {"The Now Playing Screen", "help/now-playing.html"},
                          {"Setup and Configuration", "help/setup.html"}};
    ViewController* page = nullptr;
    for (const Link& link : links) {
        SCOPED_TRACE(link.button);
        tapText(link.button);
        const auto& stack = help->navigationController()->viewControllers();
        ASSERT_EQ(stack.size(), 2u);
        // The first link sets the page that the later ones are compared with.
        if (!page) page = stack.back().get();
        EXPECT_EQ(stack.back().get(), page) << "one page for every link";
        std::string path = Bundle::resourcePath(link.page);
        EXPECT_EQ(browser.links.back(), "file://" + path);
        // Checks that the page is really in the bundle, since a link to a missing file would look
        // the same to the recorder.
        EXPECT_TRUE(FileSystem::fileExists(path));
        // Uncovers the help page again for the next button. The popped page has to live on,
        // because the next link is expected to bring it back.
        help->navigationController()->popViewControllerAnimated(false);
        advance(0.5);
    }
    // The first link had no earlier page to offer, and the last was offered the page made for the
    // first.
    EXPECT_EQ(browser.reused.front(), nullptr);
    EXPECT_EQ(browser.reused.back(), page);
}

TEST_F(HelpPageTest, InsideTheSplashTheLinksAndTheLicencesOpenNothing) {
    // With a page maker in place, links that open nothing cannot be put down to a missing browser.
    StandInBrowser browser;
    auto splash = shownSplash();
    tapText("Known Issues");
    tapText("Open Source Licences");
    EXPECT_EQ(topModal(), splash.get());
    EXPECT_EQ(driver->findByText("Copyright"), nullptr);
}

TEST_F(HelpPageTest, TheLicencePageShowsTheLinkedLibrariesTexts) {
    auto help = shownHelp();
    tapText("Open Source Licences");
    const auto& stack = help->navigationController()->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    ViewController& page = *stack.back();
    EXPECT_EQ(page.navigationItem().title(), "Copyright");
    auto* text = dynamic_cast<TextView*>(&page.view());
    ASSERT_NE(text, nullptr);
    // Read-only, yet open to touches, so that the long text can still be scrolled.
    EXPECT_FALSE(text->isEditable());
    EXPECT_TRUE(text->isUserInteractionEnabled());
    EXPECT_EQ(text->backgroundColor(), Color::rgb255(243, 247, 252));
    // Each library under a heading of the packages that share its text.
    std::vector<std::string> headings;
    // Collects the heading lines, which start with "==== "; the licence texts between them are
    // skipped, so a library merely mentioned in one does not count.
    std::istringstream lines(text->text());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("==== ")) headings.push_back(line);
    for (const std::string library : {"libcairo2", "libcurl4", "libgtk-3-0", "libstb-dev"}) {
        // The name must have a space before it and a space or comma after it. "libcurl4" is thus
        // found in "==== libcurl4, other ====" but not in a heading that names just
        // "libcurl4-openssl-dev".
        bool named = std::any_of(headings.begin(), headings.end(), [&](const std::string& heading) {
            return heading.find(" " + library + " ") != std::string::npos ||
                   heading.find(" " + library + ",") != std::string::npos;
        });
        EXPECT_TRUE(named) << library;
    }
}

}  // namespace

}  // namespace hv
