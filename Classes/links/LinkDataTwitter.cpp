/*
 * Tags each new tweet record with a random number and logs the tweet's fields ahead of the shared
 * verdict text.
 */
#include "Classes/links/LinkDataTwitter.h"

#include <cstdint>
#include <random>

namespace hv {

namespace {

uint32_t linkDataTwitterRandomTag() {
    // One generator per thread, seeded on first use there, so drawing a number needs no lock.
    static thread_local std::mt19937 random{std::random_device{}()};
    return static_cast<uint32_t>(random());
}

}  // namespace

LinkDataTwitter::LinkDataTwitter() { setTheId(Value(linkDataTwitterRandomTag())); }

std::string LinkDataTwitter::description() const {
    return "{LinkDataTwitter: theId= " + theId().stringValue() + ", twitterId= " + describedText(twitterId_) +
           ", dateSent= " + (dateSent_ ? std::to_string(*dateSent_) : "(null)") +
           ", message= " + describedText(message_) + ", author= " + describedText(author_) +
           ", authorPicture= " + describedText(authorPicture_) + ", " + verdictDescription() + "}";
}

}  // namespace hv
