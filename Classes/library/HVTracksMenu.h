#pragma once

#include <string>

#include "Classes/library/HVMenu.h"

namespace hv {

// A server menu of tracks: the server's own play-all row and play rows
// without track parameters are dropped, and each row with track parameters
// that opens no level of its own (a folder: items and no audio) is numbered
// among the playable tracks ("playlistIndex", across pages).
// Main thread only.
class HVTracksMenu : public HVMenu {
public:
    int playableTracks() const override { return playableTracks_; }
    // The key under which a row carries its track parameters.
    const std::string& paramsString() const { return paramsString_; }

    void popCometdList(const Value& message, HVPlayer* player) override;
    int preprocessList(Value& entries) override;
    void analyzeList(const Value& entries) override;

private:
    friend class HVMenu;
    HVTracksMenu() = default;

    int playableTracks_ = 0;
    std::string paramsString_ = "params";
};

}  // namespace hv
