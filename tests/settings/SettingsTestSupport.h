#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/library/HVMenu.h"
#include "Classes/settings/GeneralSettingsScreen.h"
#include "Classes/settings/SettingsScreens.h"
#include "Classes/appstate/BVSettings.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "tests/tablescreen/ListScreenTestSupport.h"

namespace hv {

// One "HovraBoolSettingChanged" as an observer heard it.
struct SettingAnnouncement {
    std::string key;
    int value;
    void* object;
    // The stored value when it was heard.
    Value stored;
    bool operator==(const SettingAnnouncement&) const = default;
};

inline void PrintTo(const SettingAnnouncement& heard, std::ostream* out) {
    *out << heard.key << "=" << heard.value << " from " << heard.object << " (stored " << heard.stored.description()
         << ")";
}

// The settings screens in the tab container over the fake server, a first
// start's empty user defaults with the launch's defaults registered, and
// every announcement of a setting recorded.
class SettingsScreenTest : public ListScreenTest {
protected:
    void SetUp() override {
        home_ = FileSystem::temporaryDirectory() + "/hovra-settings-XXXXXX";
        ASSERT_NE(mkdtemp(home_.data()), nullptr);
        FileSystem::setHomeDirectory(home_);
        UserDefaults::standard().reload();
        ListScreenTest::SetUp();
        if (HasFatalFailure()) return;
        SettingsScreens::registerAll();
        hooks_ = SettingsScreens::installHooks();
        BVSettings::setDefaults();
        heard_ = NotificationCenter::defaultCenter().addObserver(
            this, "HovraBoolSettingChanged", nullptr, [this](const Notification& note) {
                std::string key = note.userInfo["HovraSettingName"].stringValue();
                announced.push_back({key, note.userInfo["HovraSettingValue"].intValue(), note.object,
                                     AppState::get(Value(key))});
            });
    }
    void TearDown() override {
        heard_ = Registration();
        ListScreenTest::TearDown();
        hooks_.clear();
        ViewControllerRegistry::resetForTesting();
        HVMenu::resetClassStateForTesting();
        FileSystem::setHomeDirectory("");
        UserDefaults::standard().reload();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    template <class Screen = GeneralSettingsScreen>
    std::shared_ptr<Screen> showScreen(const char* className = "BVSettings") {
        auto screen = std::dynamic_pointer_cast<Screen>(ViewControllerRegistry::makeWithRootTitle(className, "", Value()));
        EXPECT_TRUE(screen) << className;
        if (screen) showInTab(screen);
        return screen;
    }
    // The row's cell, scrolled into view.
    TableViewCell& cellAt(BVFundament& screen, const IndexPath& path) {
        screen.tableView().scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        TableViewCell* cell = screen.tableView().cellForRowAtIndexPath(path);
        EXPECT_NE(cell, nullptr) << path[0] << "." << path[1];
        return *cell;
    }
    Switch& switchAt(BVFundament& screen, const IndexPath& path) {
        auto* toggle = dynamic_cast<Switch*>(cellAt(screen, path).viewWithTag(-3));
        EXPECT_NE(toggle, nullptr);
        return *toggle;
    }
    // The first control inside the root, depth first, whose label or shown
    // text begins with the name (is the name, when exact).
    static Control* inside(View& root, const std::string& name, bool exact = false) {
        auto* control = dynamic_cast<Control*>(&root);
        auto matches = [&](const std::string& text) { return exact ? text == name : text.starts_with(name); };
        if (control && (matches(root.accessibilityLabel()) || matches(root.displayedText()))) return control;
        for (const auto& sub : root.subviews()) {
            if (Control* found = inside(*sub, name, exact)) return found;
        }
        return nullptr;
    }
    // A tap on the switch when it is not in that state already.
    bool setSwitch(Switch& toggle, bool on) { return toggle.isOn() == on || driver->tap(toggle); }
    // The announcements of one key, in order.
    std::vector<SettingAnnouncement> heardOf(const std::string& key) const {
        std::vector<SettingAnnouncement> found;
        for (const auto& heard : announced)
            if (heard.key == key) found.push_back(heard);
        return found;
    }

    // The stored servers as they stand in the defaults file on disk.
    static Value defaultsOnDiskServers() {
        auto bytes = FileSystem::readFile(FileSystem::defaultsFilePath());
        return bytes ? PropertyList::valueFromData(*bytes)["additionalServers"] : Value();
    }

    std::vector<SettingAnnouncement> announced;

private:
    std::string home_;
    std::vector<Registration> hooks_;
    Registration heard_;
};

}  // namespace hv
