// The home menu's tabs after a menu change: the tree of a music server's
// home menu (its server entries and the system's own), a change under
// "home", the tabs built again in the tab container on a window and the
// frame that shows them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/browse/BrowseScreens.h"
#include "Classes/library/HVMenu.h"
#include "Classes/app/HovraMenuItems.h"
#include "Classes/app/MainMenuTabs.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "Platform/UI/Window.h"

namespace hv {
namespace {

// About as many server entries as a music server with a few plugins lists.
constexpr int kServerEntries = 40;

Value serverEntry(int index, const char* node) {
    std::string id = std::string(node) + "Entry" + std::to_string(index);
    return Value::dictionary(
        {{"id", id},
         {"node", node},
         {"text", "Entry " + std::to_string(index)},
         {"weight", 15 + index},
         {"actions", Value::dictionary({{"go", Value::dictionary({{"cmd", Value::array({"browselibrary", "items"})}})}})}});
}

struct HomeTabs {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<HVUINoTabBarController> container = std::make_shared<HVUINoTabBarController>();
    Registration ownEntries = HovraMenuItems::installAsMenuItemsHook();
    std::unique_ptr<MainMenuTabs> tabs;

    HomeTabs() {
        Clock::install(clock);
        BrowseScreens::registerAll();
        HovraMenuItems::initHovraMenuItems(HovraMenuItems::kLaunchMask | 0x9F);
        for (int index = 0; index < kServerEntries; ++index)
            HVMenu::addMenuItem(serverEntry(index, index % 2 ? "home" : "myMusic"), false);
        tabs = std::make_unique<MainMenuTabs>(*container, [] { return nullptr; }, false);
        container->view().setFrame(window->bounds());
        container->viewWillAppear(false);
        window->addSubview(container->viewPointer());
        container->viewDidAppear(false);
        tabs->makeMainMenu("settings");
        window->layoutIfNeeded();
        window->display();
    }
    ~HomeTabs() {
        tabs.reset();
        container.reset();
        window.reset();
        HVMenu::resetClassStateForTesting();
        ViewControllerRegistry::resetForTesting();
        AppDelegate::resetClassStateForTesting();
        RunLoop::main().drain();
        Clock::install(nullptr);
    }
};

// An entry under "home" comes and goes; each change rebuilds the tabs.
void BM_HomeTabsRebuildAfterAMenuChange(benchmark::State& state) {
    HomeTabs home;
    Value changing = serverEntry(kServerEntries, "home");
    bool present = false;
    for (auto _ : state) {
        if (present) {
            HVMenu::removeMenuItem(changing);
        } else {
            HVMenu::addMenuItem(changing, false);
        }
        present = !present;
        home.tabs->announceMenuChanged(Value::array({"home"}));
        benchmark::DoNotOptimize(home.window->display());
    }
    state.counters["tabs"] = double(home.container->viewControllers().size());
}

BENCHMARK(BM_HomeTabsRebuildAfterAMenuChange)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace hv
