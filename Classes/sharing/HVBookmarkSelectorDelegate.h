#pragma once

#include <string>

namespace hv {

class HVBookmarkSelector;

// What the bookmark picker tells the page that opened it: the address of
// the bookmark the user chose. Main thread only.
class HVBookmarkSelectorDelegate {
public:
    virtual ~HVBookmarkSelectorDelegate() = default;
    virtual void bookmarkSelected(HVBookmarkSelector& selector, const std::string& address) = 0;
};

}  // namespace hv
