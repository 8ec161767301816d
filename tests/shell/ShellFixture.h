#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Classes/app/HovraAppAppDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {

// Every test starts as a first launch: an empty home directory, empty user
// defaults and fresh class state of the delegate.
class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        home_ = FileSystem::temporaryDirectory() + "/hovra-shell-XXXXXX";
        ASSERT_NE(mkdtemp(home_.data()), nullptr);
        FileSystem::setHomeDirectory(home_);
        restart();
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        HovraAppAppDelegate::resetClassStateForTesting();
        FileSystem::setHomeDirectory("");
        UserDefaults::standard().reload();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // What a new run of the program sees: only what reached the disk.
    static void restart() {
        HovraAppAppDelegate::resetClassStateForTesting();
        UserDefaults::standard().reload();
    }

    std::string documentsFile(const std::string& name) const {
        return FileSystem::joinPath(FileSystem::joinPath(home_, "Documents"), name);
    }
    void writeDocument(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(FileSystem::writeFileAtomically(documentsFile(name), std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
    void writeDocument(const std::string& name, const Value& plist) const {
        auto bytes = PropertyList::dataFromValue(plist, PropertyList::Format::Binary);
        ASSERT_TRUE(FileSystem::writeFileAtomically(documentsFile(name), bytes));
    }
    // The user defaults as they stand in the file on disk.
    Value defaultsOnDisk() const {
        auto bytes = FileSystem::readFile(FileSystem::defaultsFilePath());
        return bytes ? PropertyList::valueFromData(*bytes) : Value();
    }

    std::string home_;
    ScopedEnvironment environment_;
};

}  // namespace hv
