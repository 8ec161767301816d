/*
 * Builds the log text of a record; the verdict fields are formatted in one place, and each kind of
 * record wraps them in its own name and braces.
 */
#include "Classes/links/LinkData.h"

namespace hv {

namespace {

std::string linkDataFlag(bool flag) { return flag ? "1" : "0"; }

}  // namespace

std::string LinkData::description() const { return "{LinkData: " + verdictDescription() + "}"; }

// The tag is left out; a kind that wants it logged adds it itself.
std::string LinkData::verdictDescription() const {
    return "contentURL= " + describedText(contentUrl_) + ", urlChecked= " + linkDataFlag(urlChecked_) +
           ", checkError= " + (checkError_ ? checkError_->description() : "(null)") +
           ", redirected= " + linkDataFlag(redirected_) + ", finalUrl= " + describedText(finalUrl_) +
           ", musicUrl= " + linkDataFlag(musicUrl_) + ", musicLength= " + std::to_string(musicLength_);
}

std::string LinkData::describedText(const std::string& text) { return text.empty() ? "(null)" : text; }

}  // namespace hv
