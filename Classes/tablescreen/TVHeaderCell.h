#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace hv {

class TVHeaderCell;

// Told just before a header goes back to the reusable pool.
class TVHeaderCellDelegate {
public:
    virtual ~TVHeaderCellDelegate() = default;
    virtual void cellWillBeReused(TVHeaderCell*, const std::string& /*identifier*/) {}
};

// The section header view of the system's tables, with a class-wide pool
// per reuse identifier: a header made once lives in its identifier's used
// or reusable pool for the rest of the run, so the number of headers of an
// identifier stays at the most shown at once. Every table screen runs the
// same routine: release the headers the table dropped
// (reuseCellsWithIdentifier), take the header showing this section (its
// tag is the section), else a free one, else make one. Main thread only.
class TVHeaderCell : public View {
public:
    using Pool = std::vector<std::shared_ptr<TVHeaderCell>>;

    // A new header in the used pool of the identifier.
    static std::shared_ptr<TVHeaderCell> initWithFrame(const Rect& frame, const std::string& identifier);
    std::string className() const override { return "TVHeaderCell"; }

    // A free header of the identifier, moved to the used pool; nullptr when none.
    static std::shared_ptr<TVHeaderCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The first used header of the identifier with the tag; nullptr when none.
    static TVHeaderCell* findHeaderWithCellIdentifier(const std::string& identifier, int tag);
    // The used pool of the identifier; nullptr when none was ever made.
    static const Pool* usedHeadersForCellIdentifier(const std::string& identifier);
    // Moves the used headers that have left their superview to the reusable
    // pool, telling their delegates first. The view is not consulted.
    static void reuseCellsWithIdentifier(const std::string& identifier, const View* inView);

    // Empties both pools, so each test starts as a fresh run does.
    static void resetClassStateForTesting();

    TVHeaderCellDelegate* delegate() const { return delegate_; }
    void setDelegate(TVHeaderCellDelegate* delegate) { delegate_ = delegate; }

private:
    using View::View;
    TVHeaderCellDelegate* delegate_ = nullptr;
};

}  // namespace hv
