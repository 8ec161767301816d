#pragma once

#include <memory>
#include <string>

#include "BVAlbumsPad.h"

namespace hv {

// "New Music": the albums added last to the library, newest first, as a
// list or a grid like every album screen. Its list is made when it is
// first shown, made anew when the server's library changes, and made
// again when the application returns (rePopulateMenu of the class).
// Main thread only.
class BVNewMusicPad : public BVAlbumsPad {
public:
    static constexpr int kNewestFirst = 2;
    static constexpr int kCapacity = 100;
    static constexpr int kRowsWithoutHeaders = 50;

    // The title the given one, else "New Music" (the command is not used).
    BVNewMusicPad(const std::string& title, const Value& command);
    ~BVNewMusicPad() override;

    // Every live screen makes its list when it has none.
    static void rePopulateMenus();
    // The screens alive now.
    static size_t liveCount();

    void rePopulateMenu();
    void clearMenu();
    void notifyCacheInvalidated(const Notification& notification) override;
    void viewWillAppear(bool animated) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;

private:
    Registration serverEvents_;
};

}  // namespace hv
