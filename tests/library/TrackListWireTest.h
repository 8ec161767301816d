#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/library/HVAlbums.h"
#include "LibraryTestSupport.h"

namespace hv {

// The library of the fake server with the server's ignored articles ("The
// El La ...") known, an owner for the lists, and what the tests read from
// the lists and the wire.
class TrackListWireTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_TRUE(runUntil([&] { return server->ignoredarticles().count() > 0; }));
    }
    void TearDown() override {
        HVAlbums::resetClassStateForTesting();
        LibraryTest::TearDown();
    }

    FakeLibrary& library() { return fake.library(); }
    bool ownerHeard(size_t calls) { return runUntil([&] { return owner.states.size() >= calls; }); }
    bool loadedCompletely() {
        return loadUntil([&] { return !owner.states.empty() && owner.states.back() == HVBaseList::StateComplete; });
    }

    // The words of the last command sent that starts with the word; nil for none.
    Value lastWordsOf(const std::string& firstWord) const {
        Value last;
        for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
            Value words = message.message["data"]["request"].objectAtIndex(1);
            if (words.objectAtIndex(0).stringValue() == firstWord) last = words;
        }
        return last;
    }
    // The text under the key in every row of the list ("" where none).
    static std::vector<std::string> column(const HVBaseList& list, const std::string& key) {
        std::vector<std::string> values;
        for (const Value& row : list.theList().items()) values.push_back(row[key] ? row[key].stringValue() : "");
        return values;
    }
    // (first, count) of each section.
    static std::vector<std::pair<int, int>> ranges(const std::vector<std::shared_ptr<HVIndexElement>>& sections) {
        std::vector<std::pair<int, int>> spans;
        for (const auto& section : sections) spans.emplace_back(section->first(), section->count());
        return spans;
    }

    ListOwner owner;
};

}  // namespace hv
