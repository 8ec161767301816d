#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/library/HVTrackList.h"

namespace hv {

// One browse level of a server plug-in application ("<command> items"),
// rows in the server's order. The first page decides the index: letters on
// "name" (or "title") when the rows come in the order of their first
// letters, else numbered chunks. Not a running task of the application.
// Main thread only.
class HVXML : public HVTrackList {
public:
    // Starts loading at once; the criterion's entries replace query params
    // of the same name.
    static std::shared_ptr<HVXML> initWithCommand(const std::string& command, const Value& criterion, int sort,
                                                  const std::optional<std::string>& search, const void* target,
                                                  ListAction action, int capacity);

    const std::string& cmd() const { return cmd_; }
    void setCmd(const std::string& command) { cmd_ = command; }
    // Some row of the first page has "type" "text".
    bool isMenuStyle() const { return isMenuStyle_; }
    // Some row of the first page has an "image".
    bool hasImages() const { return hasImages_; }

    Value cmdLoadDict() const override;
    std::string loopIdentifier() const override { return "loop_loop"; }
    void popList(const Value& reply) override;
    // Chooses the mode from the first page.
    void analyzeList(const Value& reply);
    // Plug-in texts are shown as they are: no article is skipped.
    std::vector<std::string> ignoredarticles() const override { return {}; }
    void indexMake() override { serverOrderSections(); }

private:
    friend class HVBaseList;
    HVXML() = default;

    // Whether the rows' index texts never go back in the order of their
    // first characters.
    bool firstLettersAscend(const Value& rows) const;

    std::string cmd_;
    std::optional<std::string> search_;
    bool isMenuStyle_ = false;
    bool hasImages_ = false;
};

}  // namespace hv
