#pragma once

#include <optional>
#include <string>

#include "Classes/links/LinkData.h"
#include "Platform/Foundation/Clock.h"

namespace hv {

// A link found in a tweet. Its tag is a random 32-bit number from the
// start, by which the Twitter side finds the record again when the verdict
// arrives.
class LinkDataTwitter : public LinkData {
public:
    LinkDataTwitter();

    const std::string& twitterId() const { return twitterId_; }
    void setTwitterId(std::string id) { twitterId_ = std::move(id); }
    // Seconds since 1970; none until set.
    const std::optional<TimeInterval>& dateSent() const { return dateSent_; }
    void setDateSent(std::optional<TimeInterval> date) { dateSent_ = date; }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    const std::string& author() const { return author_; }
    void setAuthor(std::string author) { author_ = std::move(author); }
    const std::string& authorPicture() const { return authorPicture_; }
    void setAuthorPicture(std::string url) { authorPicture_ = std::move(url); }

    std::string description() const override;

private:
    std::string twitterId_;
    std::optional<TimeInterval> dateSent_;
    std::string message_;
    std::string author_;
    std::string authorPicture_;
};

}  // namespace hv
