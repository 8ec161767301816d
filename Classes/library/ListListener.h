#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

class HVBaseList;
class Image;

// List events, the bits of a listener's mask.
enum ListEvent : unsigned {
    ListEventNew = 1,
    ListEventComplete = 2,
    ListEventImageLoaded = 4,
    ListEventTrackImageLoaded = 8,
    ListEventMenuChanged = 16,
};

// What a listener of a class's lists hears: a master list that got new rows
// or completed, a cover or a track's cover that arrived, a change of the main
// menu. Each message has an empty body, so a listener answers what it wants.
// Main thread only.
class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void announceListNew(HVBaseList*) {}
    virtual void announceListComplete(HVBaseList*) {}
    virtual void announceImageLoaded(const std::shared_ptr<Image>&, int /*row*/, const Value& /*albumId*/) {}
    virtual void announceTrackImageLoaded(const std::shared_ptr<Image>&, const Value& /*trackId*/,
                                          const Value& /*albumId*/) {}
    // The changed node ids; nil after a server change.
    virtual void announceMenuChanged(const Value& /*nodes*/) {}
};

}  // namespace hv
