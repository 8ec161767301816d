#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/library/HVBaseList.h"

namespace hv {

// A list of tracks ("titles" in the mode's server order), and the base of the
// other browse levels that are no catalogue: its sections are the runs of
// rows with the same index text (the tracks of one album, say), each with
// its own " ." side title, and above nine sections a letter index over them
// (metaIndex) lets the side index jump by letter. Main thread only.
class HVTrackList : public HVBaseList {
public:
    static constexpr int kFirstPage = 100;
    static constexpr int kFurtherPage = 300;
    // More sections than this get a letter index over them.
    static constexpr size_t kSectionsWithoutMetaIndex = 9;

    Value cmdLoadDict() const override;
    std::string loopIdentifier() const override { return "titles_loop"; }
    void setIncrements() override;
    // One " ." per section.
    std::vector<std::string> indexArray() const override { return trackIndexArray(); }
    // Per letter ("#", "A" to "Z"): its first section and number of
    // sections; none with nine sections or fewer.
    const std::vector<std::shared_ptr<HVIndexElement>>* metaIndex() const override;
    void indexMake() override;

protected:
    friend class HVBaseList;
    HVTrackList() = default;

    // The sections of a level kept in the server's order (music folder,
    // plug-in): letters when the level is in letter order, else numbered
    // chunks whatever the total.
    void serverOrderSections();

private:
    void makeMetaIndex(const std::vector<std::string>& articles);

    std::vector<std::shared_ptr<HVIndexElement>> metaIndex_;
};

}  // namespace hv
