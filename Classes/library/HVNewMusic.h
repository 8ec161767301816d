#pragma once

#include "Classes/library/HVAlbums.h"

namespace hv {

// The albums added last, in the server's order: one page of at most the
// server's browse age limit (500 at most), numbered sections, the album
// listeners' list for its covers. Main thread only.
class HVNewMusic : public HVAlbums {
public:
    static constexpr int kMaxAlbums = 500;

    Value cmdLoadDict() const override;
    void setIncrements() override;
    void popList(const Value& reply) override;

private:
    friend class HVBaseList;
    HVNewMusic() = default;
};

}  // namespace hv
