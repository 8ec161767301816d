#include <gtest/gtest.h>

#include "Platform/UI/InterfaceFile.h"

// In every test binary with interface files, a file naming an outlet its
// owner does not have fails the test that loads it.

namespace {

class UnknownOutletsFail : public testing::Environment {
public:
    void SetUp() override {
        handler_ = hv::InterfaceFile::setUnknownOutletHandler([](const std::string& file, const std::string& outlet) {
            ADD_FAILURE() << "interface file \"" << file << "\" names the outlet \"" << outlet
                          << "\", which its owner does not have";
        });
    }
    void TearDown() override { handler_.reset(); }

private:
    hv::Registration handler_;
};

[[maybe_unused]] testing::Environment* const unknownOutletsFail =
    testing::AddGlobalTestEnvironment(new UnknownOutletsFail);

}  // namespace
