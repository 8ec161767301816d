#pragma once

#include <memory>

#include "Platform/UI/View.h"

namespace hv {

class NPDlgSavePlaylist;

// The save dialog's background: a touch that begins on it first takes the
// keyboard away from the name field, then goes on as any touch.
class NPDlgSavePlaylistView : public View {
public:
    using View::View;
    std::string className() const override { return "NPDlgSavePlaylistView"; }

    // The dialog, watched, not kept: it owns this view.
    void setDelegate(std::weak_ptr<NPDlgSavePlaylist> delegate) { delegate_ = std::move(delegate); }
    void touchesBegan(const TouchList& touches) override;

private:
    std::weak_ptr<NPDlgSavePlaylist> delegate_;
};

}  // namespace hv
