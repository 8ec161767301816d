#include "BVTracksMenuPad.h"

namespace hv {

namespace {

Value BVTracksMenuPadFirstSource(const Value& fields) {
    if (!fields.isDictionary()) return Value();
    for (const char* key : {"icon-id", "icon"})
        if (Value source = fields[key]; source && !source.isNull()) return source;
    return Value();
}

}  // namespace

Value BVTracksMenuPad::coverSource() const {
    Value own = BVTracksMenuPadFirstSource(parentItem());
    return own ? own : BVTracksMenuPadFirstSource(windowFields());
}

// A track whose artwork is the album's cover beside it shows none of its own.
std::string BVTracksMenuPad::findCellIdentifierForIndexPath(const IndexPath& path) {
    std::string identifier = BVTracksMenu::findCellIdentifierForIndexPath(path);
    if (identifier != "SBCellImage") return identifier;
    Value source = BVTracksMenuPadFirstSource(itemAt(path));
    Value cover = coverSource();
    if (path[0] == 0 && source && cover && source.stringValue() == cover.stringValue()) return "SBCellBase";
    return "SBCellSmallImage";
}

}  // namespace hv
