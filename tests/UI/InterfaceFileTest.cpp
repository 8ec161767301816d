#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Foundation/Log.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

namespace hv {
namespace {

constexpr const char* kMisspeltFile = "InterfaceFileTestMisspelt";

// A screen whose file names its "label" outlet "lable".
void loadMisspeltFile() {
    InterfaceFile::registerBuilder(kMisspeltFile, [](InterfaceFileOwner& owner) {
        auto view = std::make_shared<View>();
        owner.connectOutlet("view", view);
        owner.connectOutlet("lable", std::make_shared<View>());
        return view;
    });
    auto screen = std::make_shared<ViewController>(kMisspeltFile);
    screen->view();
}

// The test binaries' handler fails the test at each load, naming the file
// and the outlet; the log tells of it once.
TEST(InterfaceFileTest, AnUnknownOutletFailsEveryLoadAndIsLoggedOnce) {
    LogCapture log;
    for (int load = 0; load < 2; ++load) {
        EXPECT_NONFATAL_FAILURE(loadMisspeltFile(),
                                "interface file \"InterfaceFileTestMisspelt\" names the outlet \"lable\"");
    }
    EXPECT_EQ(log.count("names the outlet \"lable\""), 1u);
    EXPECT_TRUE(log.contains("Interface file \"InterfaceFileTestMisspelt\" names the outlet \"lable\""));
}

}  // namespace
}  // namespace hv
