#pragma once

typedef struct _PangoContext PangoContext;

namespace hv {

// Owns the Pango context every text is laid out in: 72 dpi (a point is a
// pixel), no hinting of metrics or outlines, so sizes do not depend on the
// screen or the machine. Main thread only.
class TextContext {
public:
    static TextContext& shared();
    ~TextContext();
    TextContext(const TextContext&) = delete;
    TextContext& operator=(const TextContext&) = delete;
    PangoContext* handle() const { return context_; }

private:
    TextContext();
    PangoContext* context_;
};

}  // namespace hv
