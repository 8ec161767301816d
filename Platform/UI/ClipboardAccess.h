#pragma once

#include <optional>
#include <string>

namespace hv {

// A desktop's clipboard as the pasteboard reads and writes it: text only.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual std::optional<std::string> string() const = 0;
    virtual void setString(const std::string& text) = 0;
};

}  // namespace hv
