/*
 * Makes the name field give up the keyboard before View handles a background touch.
 */
#include "NPDlgSavePlaylistView.h"

#include "NPDlgSavePlaylist.h"

namespace hv {

void NPDlgSavePlaylistView::touchesBegan(const TouchList& touches) {
    if (auto dialog = delegate_.lock()) dialog->resignFilenameResponder();
    View::touchesBegan(touches);
}

}  // namespace hv
