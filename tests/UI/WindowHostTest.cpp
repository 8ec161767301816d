#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DesktopMailHandler.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/Caret.h"
#include "Platform/UI/FirstFrame.h"
#include "Platform/UI/FrameEvent.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/Window.h"
#include "XClipboardOwner.h"
#include "XConnection.h"
#include "XvfbDisplay.h"
#include "tests/support/Patience.h"

// Last: X11's macros would clash with our names.
#include <gdk/gdkx.h>

namespace hv {
namespace {

// How many pixels of the render differ from what the screenshot shows at
// the offset by more than one step of a channel.
int differentPixels(const std::vector<unsigned char>& shown, int shownWidth, const CairoSurface& render, int offsetX = 0,
                    int offsetY = 0) {
    int different = 0;
    auto byte = [](double v) { return int(std::lround(v * 255)); };
    for (int y = 0; y < render.height(); ++y) {
        for (int x = 0; x < render.width(); ++x) {
            Color c = render.pixel(x, y);
            const unsigned char* p = &shown[(size_t(y + offsetY) * shownWidth + x + offsetX) * 3];
            bool near = std::abs(p[0] - byte(c.red)) <= 1 && std::abs(p[1] - byte(c.green)) <= 1 &&
                        std::abs(p[2] - byte(c.blue)) <= 1;
            if (!near) ++different;
        }
    }
    return different;
}

// The window on a real X server: Xvfb, started by the test. These waits are
// for another process (the X server), on the system clock.
class WindowHostTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb.isRunning());
        window->setBackgroundColor(Color::rgb(0.95, 0.96, 0.98));
        button->setTitle("Play", StateNormal);
        button->setTitleColor(Color::black(), StateNormal);
        button->setBackgroundColor(Color::rgb(0.2, 0.5, 0.9));
        button->addTarget(this, [this](Control&) { ++taps; }, TouchUpInside);
        window->addSubview(button);
        auto label = std::make_shared<Label>(Rect{20, 20, 400, 30});
        label->setText("Synchronizing Cache...");
        window->addSubview(label);
        window->makeKeyAndVisible();
    }
    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }
    // Shows the window with the field and clicks into it through the X
    // server, right of a short text; whether its editing began.
    bool showAndClickField(const std::shared_ptr<TextField>& field, XConnection& x) {
        window->addSubview(field);
        host = GtkWindowHost::create(*window);
        if (!host || !settle() || !x.isOpen()) return false;
        x.clickAt(host->xWindowId(), 500, 415);
        return runUntil([&] { return field->isEditing(); });
    }
    // Turns the loop until the window has shown everything that changed.
    bool settle() {
        return runUntil([&] { return host->hasDrawn() && window->dirtyRegion().isEmpty(); });
    }

    DesktopEnvironment desktop;
    XvfbDisplay& xvfb = XvfbDisplay::forThisProcess();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect{300, 200, 200, 80});
    std::unique_ptr<GtkWindowHost> host;
    int taps = 0;
};

TEST_F(WindowHostTest, AClickThroughTheXServerFiresTheButtonOnceAndTheScreenShowsTheRender) {
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());
    ASSERT_NE(host->xWindowId(), 0u);

    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    x.clickAt(host->xWindowId(), 400, 240);
    ASSERT_TRUE(runUntil([&] { return taps > 0; }));
    // Everything the click made has reached the window and been handled.
    x.sync();
    RunLoop::main().drain();
    EXPECT_EQ(taps, 1);

    ASSERT_TRUE(settle());
    int width = 0, height = 0;
    std::vector<unsigned char> shown = host->screenshot(width, height);
    auto render = ViewRenderer::renderToImage(*window);
    ASSERT_EQ(width, render->width());
    ASSERT_EQ(height, render->height());
    EXPECT_EQ(differentPixels(shown, width, *render), 0);
}

// A right click through the X server begins a long press on the button at
// once, as a press held there would, and is no tap.
TEST_F(WindowHostTest, ARightClickThroughTheXServerBeginsTheLongPressUnderItAndTapsNothing) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    int began = 0;
    press->addTarget([&](GestureRecognizer& recognizer) { began += recognizer.state() == GestureState::Began; });
    button->addGestureRecognizer(press);
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());

    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    constexpr unsigned kRightButton = 3;
    x.clickAt(host->xWindowId(), 400, 240, kRightButton);
    ASSERT_TRUE(runUntil([&] { return began > 0; }));
    x.sync();
    RunLoop::main().drain();
    EXPECT_EQ(began, 1);
    EXPECT_EQ(taps, 0);
}

// The media keys are known by the names the desktop gives them, though
// GDK leaves the vendor prefix off.
TEST(GtkWindowHostKeys, KeysAreNamedAsTheDesktopNamesThem) {
    // The keys' X keysyms.
    struct Case {
        unsigned keyval;
        const char* name;
    };
    for (const Case& c : {Case{0x1008FF14, "XF86AudioPlay"}, Case{0x1008FF17, "XF86AudioNext"},
                          Case{0x1008FF13, "XF86AudioRaiseVolume"}, Case{0x1008FF12, "XF86AudioMute"}, Case{0x61, "a"},
                          Case{0xFF50, "Home"}}) {
        EXPECT_EQ(GtkWindowHost::desktopKeyName(c.keyval), c.name);
    }
}

// A person on a desktop scrolls the list under the pointer with the wheel
// and by dragging it; a small change is shown again, and nothing else.
TEST_F(WindowHostTest, TheWheelAndADragScrollTheListUnderThePointerAndOnlyChangesAreShownAgain) {
    auto list = std::make_shared<ScrollView>(Rect{600, 100, 300, 500});
    list->setContentSize({300, 4400});
    for (int i = 0; i < 100; ++i) {
        auto row = std::make_shared<Label>(Rect{0, i * 44.0, 300, 44});
        row->setText("Row " + std::to_string(i));
        list->addSubview(row);
    }
    window->addSubview(list);
    auto elapsed = std::make_shared<Label>(Rect{20, 700, 60, 20});
    elapsed->setText("0:01");
    window->addSubview(elapsed);
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());
    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());

    x.wheelAt(host->xWindowId(), 700, 300, 2);
    ASSERT_TRUE(runUntil([&] { return list->contentOffset().y == 80; })) << list->contentOffset().y;
    x.dragAt(host->xWindowId(), 700, 400, 0, -150);
    ASSERT_TRUE(runUntil([&] { return list->contentOffset().y == 230 && !list->isDragging(); }))
        << list->contentOffset().y;

    ASSERT_TRUE(settle());
    elapsed->setText("0:02");
    ASSERT_TRUE(runUntil([&] { return host->lastDrawnArea() == 60 * 20; })) << host->lastDrawnArea();
}

// The desktop's keyboard types into the field a click began editing, and
// Escape cancels the editing: the field shows what it held before.
TEST_F(WindowHostTest, KeysTypeIntoTheClickedFieldAndEscapeCancelsItsEditing) {
    auto field = std::make_shared<TextField>(Rect{300, 400, 300, 31});
    XConnection x(xvfb.name());
    ASSERT_TRUE(showAndClickField(field, x));
    x.pressKeys(host->xWindowId(), {"o", "k"});
    EXPECT_TRUE(runUntil([&] { return field->text() == "ok"; })) << field->text();
    x.pressKeys(host->xWindowId(), {"Escape"});
    EXPECT_TRUE(runUntil([&] { return !field->isEditing(); }));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(window->firstResponder(), nullptr);
}

// While a field edits, the desktop's keys reach it as they reach GTK's own
// entry: through the window's input method, GTK's simple one here, a dead
// key composes with the letter after it and shows underlined meanwhile;
// Home, End, Delete, the arrows with Shift and Ctrl+C edit and copy;
// Delete puts no character into the field.
TEST_F(WindowHostTest, KeysEditTheFieldThroughTheInputMethodAndADeadKeyComposes) {
    auto field = std::make_shared<TextField>(Rect{300, 400, 300, 31});
    field->setText("Kitchen");
    XConnection x(xvfb.name());
    ASSERT_TRUE(showAndClickField(field, x));
    x.pressKeys(host->xWindowId(), {"Home", "Delete", "End", "Delete", "dead_circumflex"});
    EXPECT_TRUE(runUntil([&] { return !field->editableText().composition().empty(); }))
        << "no composition shown: " << field->text();
    EXPECT_EQ(field->text(), "itchen");
    x.pressKeys(host->xWindowId(), {"e", "shift+Left", "ctrl+c", "Left", "BackSpace"});
    EXPECT_TRUE(runUntil([&] { return field->text() == "itcheê"; })) << field->text();
    EXPECT_TRUE(field->editableText().composition().empty());
    EXPECT_EQ(Pasteboard::general().string(), "ê");
}

// The input method hears what the field clicked into takes: a password
// field's keys are a password, which a learning method neither stores nor
// suggests; any other field's are free text.
TEST_F(WindowHostTest, APasswordFieldTellsTheInputMethodItTakesAPassword) {
    auto password = std::make_shared<TextField>(Rect{300, 400, 300, 31});
    password->setSecureTextEntry(true);
    auto name = std::make_shared<TextField>(Rect{300, 500, 300, 31});
    window->addSubview(name);
    XConnection x(xvfb.name());
    ASSERT_TRUE(showAndClickField(password, x));
    EXPECT_TRUE(runUntil([&] { return host->inputMethodTakesAPassword(); }));
    x.clickAt(host->xWindowId(), 500, 515);
    ASSERT_TRUE(runUntil([&] { return name->isEditing(); }));
    EXPECT_TRUE(runUntil([&] { return !host->inputMethodTakesAPassword(); }));
}

// The keys that ask of what is in front and of the list under the pointer
// come through the X server: the page keys and Home scroll the list the
// pointer is over and not the one beside it; Alt+Left and the mouse's back
// button go back a level, Alt+Left also from a field being edited, whose
// caret stays and whose editing ends as its screen leaves; Escape, with
// nothing being edited, closes the sheet in front through its Cancel.
TEST_F(WindowHostTest, KeysAndTheBackButtonActOnWhatIsInFrontAndOnTheListUnderThePointer) {
    auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    window->setRootViewController(root);
    auto lists = std::make_shared<ViewController>();
    std::shared_ptr<ScrollView> pointed, beside;
    for (auto* list : {&pointed, &beside}) {
        *list = std::make_shared<ScrollView>(Rect{list == &pointed ? 0.0 : 500.0, 0, 400, 500});
        (*list)->setContentSize({400, 4400});
        lists->view().addSubview(*list);
    }
    auto field = std::make_shared<TextField>(Rect{300, 550, 300, 31});
    field->setText("Kitchen");
    lists->view().addSubview(field);
    root->pushViewController(lists, false);
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());
    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    auto at = [](const std::shared_ptr<ScrollView>& list, double y) {
        return [list, y] { return list->contentOffset().y == y && !list->isDecelerating(); };
    };

    x.pointAt(host->xWindowId(), 200, 300);
    x.pressKeys(host->xWindowId(), {"Page_Down", "Page_Down"});
    ASSERT_TRUE(runUntil(at(pointed, 900))) << pointed->contentOffset().y;
    x.pressKeys(host->xWindowId(), {"Page_Up"});
    ASSERT_TRUE(runUntil(at(pointed, 450))) << pointed->contentOffset().y;
    x.pressKeys(host->xWindowId(), {"Home"});
    ASSERT_TRUE(runUntil(at(pointed, 0))) << pointed->contentOffset().y;
    EXPECT_EQ(beside->contentOffset().y, 0);

    constexpr unsigned kBackButton = 8;
    x.clickAt(host->xWindowId(), 600, 300, kBackButton);
    ASSERT_TRUE(runUntil([&] { return root->viewControllers().size() == 1; }));
    root->pushViewController(lists, false);
    ASSERT_TRUE(settle());
    Point inField = field->convertPointTo({250, 15}, window.get());
    x.clickAt(host->xWindowId(), int(inField.x), int(inField.y));
    ASSERT_TRUE(runUntil([&] { return field->isEditing(); }));
    size_t caret = field->editableText().caret();
    x.pressKeys(host->xWindowId(), {"alt+Left"});
    ASSERT_TRUE(runUntil([&] { return root->viewControllers().size() == 1; }));
    EXPECT_EQ(field->editableText().caret(), caret);
    EXPECT_FALSE(field->isEditing());

    auto sheet = std::make_shared<ViewController>();
    sheet->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
        BarButtonSystemItem::Cancel, sheet.get(), [&](BarButtonItem&) { sheet->dismissModalViewControllerAnimated(false); }));
    root->presentModalViewController(sheet, false);
    x.pressKeys(host->xWindowId(), {"Escape"});
    ASSERT_TRUE(runUntil([&] { return !root->modalViewController(); }));
}

// The caret blinks at the desktop's pace: GTK's blink settings as a window
// comes, and as they change while it shows.
TEST_F(WindowHostTest, TheCaretFollowsGtksBlinkSettings) {
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    GtkSettings* settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-cursor-blink-time", 800, "gtk-cursor-blink-timeout", 3, nullptr);
    EXPECT_EQ(Caret::blink(), (Caret::Blink{true, 0.8, 3}));
    g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
    EXPECT_FALSE(Caret::blink().blinks);

    host.reset();
    g_object_set(settings, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", 1000, nullptr);
    EXPECT_FALSE(Caret::blink().blinks) << "followed without a window";
    host = GtkWindowHost::create(*window);
    EXPECT_EQ(Caret::blink(), (Caret::Blink{true, 1.0, 3}));
    g_object_set(settings, "gtk-cursor-blink-time", 1200, "gtk-cursor-blink-timeout", 10, nullptr);
    EXPECT_EQ(Caret::blink(), Caret::Blink{});
}

// Work that prepares a later step waits for the window's first frame, and
// runs at once while no window awaits one; a cancelled wait never runs.
TEST_F(WindowHostTest, WorkThatCanWaitRunsRightAfterTheFirstFrame) {
    std::vector<std::string> calls;
    Registration before = FirstFrame::whenDrawn([&] { calls.push_back("no window"); });
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    host->whenFirstDrawn([&] { calls.push_back("first frame"); });
    Registration waiting = FirstFrame::whenDrawn([&] { calls.push_back("prepared"); });
    Registration cancelled = FirstFrame::whenDrawn([&] { calls.push_back("cancelled"); });
    cancelled.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"no window"}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls, (std::vector<std::string>{"no window", "first frame", "prepared"}));
    Registration after = FirstFrame::whenDrawn([&] { calls.push_back("after"); });
    EXPECT_EQ(calls.back(), "after");
}

// Counts GLib's, GDK's and GTK's warnings and critical messages while it lives.
class GlibComplaints {
public:
    GlibComplaints() : previous_(g_log_set_default_handler(count, &count_)) {}
    ~GlibComplaints() { g_log_set_default_handler(previous_, nullptr); }
    GlibComplaints(const GlibComplaints&) = delete;
    GlibComplaints& operator=(const GlibComplaints&) = delete;
    int count() const { return count_; }

private:
    static void count(const char* domain, GLogLevelFlags level, const char* message, void* counted) {
        if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) ++*static_cast<int*>(counted);
        g_log_default_handler(domain, level, message, nullptr);
    }

    int count_ = 0;
    GLogFunc previous_;
};

// The desktop's close (a window manager's close button) is the owner's to
// decide: the host tells it and keeps the window, which goes on showing
// what changes. Should GTK's window go before the host, the host lets go
// of it and its frame clock: the frames go on without it, and asking for a
// change or to come forward touches nothing that has gone.
TEST_F(WindowHostTest, TheCloseIsTheOwnersAndAWindowGoneEarlyIsTouchedNoMore) {
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    int closes = 0;
    host->whenClosed([&] { ++closes; });
    ASSERT_TRUE(settle());
    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    GlibComplaints complaints;
    unsigned long shown = host->xWindowId();

    x.closeWindow(shown);
    x.sync();
    ASSERT_TRUE(runUntil([&] { return closes == 1; }));
    long repaints = host->repaintCount();
    button->setTitle("Pause", StateNormal);
    ASSERT_TRUE(runUntil([&] { return host->repaintCount() > repaints && window->dirtyRegion().isEmpty(); }));
    EXPECT_EQ(host->xWindowId(), shown);
    EXPECT_EQ(x.findWindowNamed("Hovra"), shown);

    // Someone else takes our window down; GTK's own popups (the tooltips'
    // window) serve the display for the rest of the process and stay.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* each = toplevels; each; each = each->next) {
        if (gtk_window_get_window_type(GTK_WINDOW(each->data)) == GTK_WINDOW_TOPLEVEL)
            gtk_widget_destroy(GTK_WIDGET(each->data));
    }
    g_list_free(toplevels);
    button->setTitle("Stop", StateNormal);
    host->present();
    bool framed = false;
    FrameEvent nextFrame([&] { framed = true; });
    nextFrame.schedule();
    EXPECT_TRUE(runUntil([&] { return framed; }));
    EXPECT_EQ(host->xWindowId(), 0u);
    EXPECT_EQ(complaints.count(), 0);
    host.reset();
    EXPECT_EQ(complaints.count(), 0);
    EXPECT_EQ(closes, 1);
}

// At the program's end no loop turns again: the host, destroyed, takes its
// window off the screen there and then, not with the process.
TEST_F(WindowHostTest, AHostDestroyedWhenNoLoopTurnsTakesItsWindowOffTheScreenAtOnce) {
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());
    XConnection x(xvfb.name());
    unsigned long shown = host->xWindowId();
    ASSERT_NE(x.pixelAt(shown, 0, 0), -1);
    host.reset();
    auto patience = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (x.pixelAt(shown, 0, 0) != -1 && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(x.pixelAt(shown, 0, 0), -1) << "the window stayed on the screen";
}

TEST_F(WindowHostTest, NoWindowOpensHeadlessOrWithoutADisplay) {
    {
        ScopedEnvironment headless({{"HOVRA_HEADLESS", "1"}});
        EXPECT_FALSE(GtkWindowHost::create(*window));
    }
    ScopedEnvironment withoutDisplay({{"DISPLAY", std::nullopt}});
    EXPECT_FALSE(GtkWindowHost::create(*window));
}

// While the window is shown the pasteboard is the desktop's clipboard: what
// we copy another client pastes, what another client copies we read; once
// the window is gone the file under the data directory holds it again.
TEST_F(WindowHostTest, ThePasteboardIsTheDesktopsClipboardWhileTheWindowIsShown) {
    Pasteboard::general().setString("from the file");
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());
    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    Pasteboard::general().setString("http://radio.example/one");
    auto turn = [] { RunLoop::main().runOnce(0.01); };
    EXPECT_EQ(x.clipboardText(turn), "http://radio.example/one");
    {
        XClipboardOwner other(xvfb.name(), "http://radio.example/two");
        ASSERT_TRUE(other.owns());
        EXPECT_EQ(Pasteboard::general().string(), "http://radio.example/two");
    }
    host.reset();
    EXPECT_EQ(Pasteboard::general().string(), "from the file");
}

// The desktop's program for a link is what GIO finds in the XDG folders:
// here a script of the test's that writes down what it was given. A web
// address starts nothing while nothing may leave loopback.
TEST_F(WindowHostTest, WhileTheWindowShowsAMailLinkGoesToTheDesktopsMailProgram) {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("hovra-open-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    std::filesystem::path received = root / "received";
    std::filesystem::path script = root / "mail-program";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > " << received << ".new && mv " << received << ".new "
                          << received << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    DesktopMailHandler handler(script.string());
    ASSERT_TRUE(handler.isInstalled());

    // Headless: only kept, and told in the log.
    {
        LogCapture headlessLog;
        SharedApplication::shared().openURL("mailto:help@example.org?subject=before");
        EXPECT_EQ(headlessLog.count("Opening mailto:help@example.org?subject=before"), 1u);
        EXPECT_EQ(SharedApplication::shared().openedURLs().back(), "mailto:help@example.org?subject=before");
    }
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    LogCapture log;
    SharedApplication::shared().openURL("https://www.example.org/");
    EXPECT_EQ(log.count("loopback only: not opening https://www.example.org/"), 1u);
    SharedApplication::shared().openURL("mailto:help@example.org?subject=Hi");
    EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(received); }));
    std::ifstream in(received);
    std::string given((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(given, "mailto:help@example.org?subject=Hi");
    host.reset();
    std::filesystem::remove_all(root);
}

// GDK's scale for every window of the test's display while it lives, as
// GDK_SCALE sets it for a program.
class WindowScale {
public:
    explicit WindowScale(int scale) { gdk_x11_display_set_window_scale(gdk_display_get_default(), scale); }
    ~WindowScale() { gdk_x11_display_set_window_scale(gdk_display_get_default(), 1); }
    WindowScale(const WindowScale&) = delete;
    WindowScale& operator=(const WindowScale&) = delete;
};

// A person drags the window's edge: the screen is drawn as large as the
// window holds it, between black bars, and a click taps what is drawn
// under it. Only the changed pixels are shown again.
TEST_F(WindowHostTest, AResizedWindowShowsTheScreenFittedBetweenBarsAndAClickTapsWhatItShows) {
    host = GtkWindowHost::create(*window);
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle());
    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    x.resizeWindow(host->xWindowId(), 800, 700);
    // 800 x 600 of the screen, 50 units of bar above and below.
    constexpr double kFactor = 800.0 / 1024;
    ASSERT_TRUE(runUntil([&] { return host->fit().factor() == kFactor && window->pixelScale() == kFactor; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(host->fit().pixelY(), 50);

    // Inside the button near its top-left corner, then right of it: each
    // where a window drawn at the screen's own size would show the other.
    x.clickAt(host->xWindowId(), int(310 * kFactor), int(50 + 210 * kFactor));
    ASSERT_TRUE(runUntil([&] { return taps > 0; }));
    x.clickAt(host->xWindowId(), int(510 * kFactor), int(50 + 240 * kFactor));
    x.sync();
    RunLoop::main().drain();
    EXPECT_EQ(taps, 1) << "right of the button";

    ASSERT_TRUE(runUntil([&] { return x.pixelAt(host->xWindowId(), 400, 20) == 0; })) << "the bar above";
    EXPECT_EQ(x.pixelAt(host->xWindowId(), 400, 680), 0) << "the bar below";
    ASSERT_TRUE(settle());
    int width = 0, height = 0;
    std::vector<unsigned char> shown = host->screenshot(width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 700);
    EXPECT_EQ(differentPixels(shown, width, *ViewRenderer::renderToImage(*window, kFactor), 0, 50), 0);

    button->setTitle("Pause", StateNormal);
    ASSERT_TRUE(runUntil([&] { return host->lastDrawnArea() > 0 && host->lastDrawnArea() <= 158 * 64; }))
        << host->lastDrawnArea();
}

// At GDK's scale of 2 the screen is drawn at the window's pixels: text as
// sharp as text drawn at twice the size, not a picture stretched; both when
// the scale changes while the window shows (a 320 x 240 screen, twice its
// points) and when the window opens at it, fitted to the screen's 640 x 512
// units (the tablet's screen at 0.625 of a unit a point, 1.25 pixels).
TEST_F(WindowHostTest, AtAScaleOfTwoTheWindowShowsTheScreenDrawnAtItsPixels) {
    auto small = std::make_shared<Window>(Rect{0, 0, 320, 240});
    small->setBackgroundColor(Color::whiteColor());
    auto label = std::make_shared<Label>(Rect{20, 20, 200, 30});
    label->setText("Podcasts");
    small->addSubview(label);
    auto smallHost = GtkWindowHost::create(*small);
    ASSERT_TRUE(smallHost);
    auto settled = [&](GtkWindowHost& shown, Window& drawn, double scale) {
        return runUntil([&] {
            return shown.hasDrawn() && shown.fit().pixelScale() == scale && drawn.backingStore().hasSurface() &&
                   drawn.backingStore().scale() == scale && drawn.dirtyRegion().isEmpty();
        });
    };
    auto showsRenderAt = [&](GtkWindowHost& shown, Window& drawn, double scale) {
        int width = 0, height = 0;
        std::vector<unsigned char> pixels;
        // The X server shows the new pixels after GTK's next frame.
        runUntil([&] {
            pixels = shown.screenshot(width, height);
            return width == int(std::ceil(drawn.bounds().width() * scale));
        });
        auto render = ViewRenderer::renderToImage(drawn, scale);
        EXPECT_EQ(width, render->width());
        EXPECT_EQ(height, render->height());
        if (width != render->width() || height != render->height()) return;
        EXPECT_TRUE(runUntil([&] {
            pixels = shown.screenshot(width, height);
            return differentPixels(pixels, width, *render) == 0;
        })) << differentPixels(pixels, width, *render) << " pixels differ";
    };
    ASSERT_TRUE(settled(*smallHost, *small, 1));
    {
        WindowScale doubled(2);
        ASSERT_TRUE(settled(*smallHost, *small, 2));
        showsRenderAt(*smallHost, *small, 2);
        smallHost.reset();

        host = GtkWindowHost::create(*window);
        ASSERT_TRUE(host);
        ASSERT_TRUE(settled(*host, *window, 1.25));
        EXPECT_EQ(host->fit().deviceScale(), 2);
        showsRenderAt(*host, *window, 1.25);
        host.reset();
    }
}

// A list scrolled by the wheel in the window, at GDK's scale of 1 and of 2
// (a 1024 x 768 screen fitted to the X server's 1280 x 1024 pixels: 1.25
// pixels a point): the X server moves the pixels that stay in view and GTK
// sends it only what comes into view, each frame a strip of the list;
// what shows is what a fresh drawing shows.
TEST_F(WindowHostTest, AScrolledListsPixelsAreMovedByTheXServerAndOnlyWhatComesIntoViewIsSent) {
    auto list = std::make_shared<ScrollView>(Rect{600, 100, 320, 480});
    list->setBackgroundColor(Color::whiteColor());
    list->setContentSize({320, 100 * 44});
    for (int i = 0; i < 100; ++i) {
        auto row = std::make_shared<Label>(Rect{0, i * 44.0, 320, 44});
        row->setText("Row " + std::to_string(i));
        row->setBackgroundColor(i % 2 ? Color::rgb255(243, 247, 252) : Color::rgb255(200, 220, 240));
        list->addSubview(row);
    }
    window->addSubview(list);
    XConnection x(xvfb.name());
    ASSERT_TRUE(x.isOpen());
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // GDK's display is there once a window was.
        std::optional<WindowScale> scaled;
        if (scale != 1) scaled.emplace(scale);
        list->setContentOffset({0, 0});
        host = GtkWindowHost::create(*window);
        ASSERT_TRUE(host);
        ASSERT_TRUE(settle());
        WindowFit fit = host->fit();
        Rect shown = fit.windowRect({700, 300, 1, 1});
        long repaints = host->repaintCount(), mostDrawn = 0;
        x.wheelAt(host->xWindowId(), int(shown.minX() * scale), int(shown.minY() * scale), 3);
        ASSERT_TRUE(runUntil([&] {
            if (host->repaintCount() > repaints) mostDrawn = std::max(mostDrawn, host->lastDrawnArea());
            return list->contentOffset().y == 120 && !Animator::shared().isBusy() && window->dirtyRegion().isEmpty();
        })) << list->contentOffset().y;
        double listPixels = 320 * 480 * fit.pixelScale() * fit.pixelScale();
        EXPECT_LT(mostDrawn, listPixels / 4) << "strips of the list, not the list";
        int width = 0, height = 0;
        auto render = ViewRenderer::renderToImage(*window, fit.pixelScale());
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(runUntil([&] {
            pixels = host->screenshot(width, height);
            return differentPixels(pixels, width, *render, fit.pixelX(), fit.pixelY()) == 0;
        })) << differentPixels(pixels, width, *render, fit.pixelX(), fit.pixelY()) << " pixels differ";
        host.reset();
    }
}

}  // namespace
}  // namespace hv
