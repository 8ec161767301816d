#pragma once

#include <cstdint>
#include <string>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// One link and the link checker's verdict on it. The caller makes the
// record and sets the link and its tag; the checker fills in the rest and
// hands the same record back. Link texts are absolute URLs as given; ""
// stands for no link. A record is written only by the check that runs it
// until that check has delivered it.
class LinkData {
public:
    LinkData() = default;
    virtual ~LinkData() = default;
    LinkData(const LinkData&) = delete;
    LinkData& operator=(const LinkData&) = delete;

    // The link to check.
    const std::string& contentUrl() const { return contentUrl_; }
    void setContentUrl(std::string url) { contentUrl_ = std::move(url); }
    // A verdict was reached: by pattern, by the cache, or by an answer or an
    // error from the network. A check ended by its time limit has none.
    bool urlChecked() const { return urlChecked_; }
    void setUrlChecked(bool checked) { urlChecked_ = checked; }
    // The transport error that ended the probe; nullptr when none did.
    const ErrorPtr& checkError() const { return checkError_; }
    void setCheckError(ErrorPtr error) { checkError_ = std::move(error); }
    // The probe was redirected at least once.
    bool redirected() const { return redirected_; }
    void setRedirected(bool redirected) { redirected_ = redirected; }
    // The link to use: the link itself, a redirecting address that passed
    // the pattern test, or the address of the last answer.
    const std::string& finalUrl() const { return finalUrl_; }
    void setFinalUrl(std::string url) { finalUrl_ = std::move(url); }
    // The verdict: the music server can play the link.
    bool musicUrl() const { return musicUrl_; }
    void setMusicUrl(bool music) { musicUrl_ = music; }
    // The length the final answer announced; -1 when it announced none or
    // the verdict came from a pattern or the cache.
    int64_t musicLength() const { return musicLength_; }
    void setMusicLength(int64_t length) { musicLength_ = length; }
    // The caller's tag, handed back unchanged.
    const Value& theId() const { return theId_; }
    void setTheId(Value tag) { theId_ = std::move(tag); }

    // The record as one log line: "{LinkData: contentURL= ..., ...}".
    virtual std::string description() const;

protected:
    // "contentURL= ..., urlChecked= ..., ..., musicLength= ..." for the
    // descriptions of the kinds of record.
    std::string verdictDescription() const;
    // A link text for a description: "(null)" for none.
    static std::string describedText(const std::string& text);

private:
    std::string contentUrl_;
    bool urlChecked_ = false;
    ErrorPtr checkError_;
    bool redirected_ = false;
    std::string finalUrl_;
    bool musicUrl_ = false;
    int64_t musicLength_ = 0;
    Value theId_;
};

}  // namespace hv
