#include "SettingsInterfaceFiles.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

// A page of text filling the screen, editable until its owner says not.
std::shared_ptr<View> textPage(InterfaceFileOwner& owner) {
    auto text = std::make_shared<TextView>(Rect{0, 0, 320, 416});
    text->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    text->setFont(Font::systemFontOfSize(17));
    owner.connectOutlet("view", text);
    return text;
}

}  // namespace

void SettingsInterfaceFiles::registerAll() { InterfaceFile::registerBuilder("Text", textPage); }

}  // namespace hv
