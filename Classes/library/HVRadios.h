#pragma once

#include "Classes/library/HVBaseList.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

// The entry points of the radios and then of the music services, two
// queries in sequence, behind extra rows the owner gives at creation (the
// rows argument of initWithCriterion). The radio screens make it unsorted;
// it is one section. Failures are not told: refused radios leave the extra
// rows and the services follow; a failed page later leaves the rows as they
// are. Main thread only.
class HVRadios : public HVBaseList {
public:
    // The music services are asked for this long after the radios arrived.
    static constexpr TimeInterval kMusicServicesDelay = 0.1;

    // The "cmd" of every radio and music-service row loaded in the run (the
    // browse screens know radio menus by them); nil before the first reply.
    static const Value& radioCommands();

    const Value& additionalItems() const { return additionalItems_; }
    Value cmdLoadDict() const override;
    std::string loopIdentifier() const override;
    void setIncrements() override;
    // The total is always the rows present.
    void setNumentries(int total) override;
    void popList(const Value& reply) override;
    void popError(const std::string& text, HVJSONRPCRequest* request) override;
    void indexMake() override;
    void cancel() override;

protected:
    friend class HVBaseList;
    HVRadios();

    Value storedCopyOf(const Value& givenRows) override;

private:
    // The radios' reply with the extra rows in front of its rows.
    Value withAdditionalItems(const Value& reply) const;
    static void collectRadioCommands(const Value& page);

    Value additionalItems_;
    TimerEvent musicServicesStart_;
};

}  // namespace hv
