#pragma once

#include <string>

namespace hv {

class HVBookmarkSelector;

// What the bookmark picker tells the page that opened it: the address of
// the bookmark the user chose. Adding the page's own record is the
// picker's business and tells nothing. Main thread only.
class HVBookmarkSelectorDelegate {
public:
    virtual ~HVBookmarkSelectorDelegate() = default;
    virtual void bookmarkSelectorBookmarkSelected(HVBookmarkSelector& selector, const std::string& url) = 0;
};

}  // namespace hv
