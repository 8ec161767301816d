#pragma once

#include <memory>
#include <optional>
#include <string>

namespace hv {

// One table section of a list: the index of its first row, its number of
// rows and its title. The shared empty section (first -1, count 0) stands
// for a letter without rows. Main thread only, as its list.
class HVIndexElement {
public:
    HVIndexElement(int first, int count, std::optional<std::string> key = std::nullopt)
        : first_(first), count_(count), key_(std::move(key)) {}

    int first() const { return first_; }
    void setFirst(int first) { first_ = first; }
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }
    // "" for the single section of a short list, the first row's number for
    // numbered chunks, the run's text for the runs of track lists; none for
    // letter sections, whose titles come from the side index.
    const std::optional<std::string>& key() const { return key_; }
    void setKey(std::optional<std::string> key) { key_ = std::move(key); }

    // The one empty section shared by every letter without rows.
    static const std::shared_ptr<HVIndexElement>& emptySection();
    bool isEmptySection() const { return first_ < 0; }

private:
    int first_;
    int count_;
    std::optional<std::string> key_;
};

}  // namespace hv
