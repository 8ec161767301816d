#pragma once

namespace hv {

// A view with a highlighted look (labels, image views, a row's own text
// views): a table row's highlight and selection reach every one of them in
// its content view, and their leaving returns them to the plain look.
class Highlightable {
public:
    virtual ~Highlightable() = default;
    virtual bool isHighlighted() const = 0;
    virtual void setHighlighted(bool highlighted) = 0;
};

}  // namespace hv
