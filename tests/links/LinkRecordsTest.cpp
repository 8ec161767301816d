/*
 * Pins the defaults and the printed form of the link records, and the rules by which the address
 * of each outside service is chosen. An address set in code comes before the environment variable,
 * which comes before the built-in one. Those settings belong to the whole process, so each test
 * takes back what it changed, through a Registration's end of scope or unsetenv.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/links/LinkData.h"
#include "Classes/links/LinkDataTwitter.h"
#include "Classes/links/LinkDataWebView.h"
#include "Classes/links/ServiceAddresses.h"

namespace hv {
namespace {

TEST(LinkRecordsTest, ANewRecordHoldsTheDefaultsAndDescribesItself) {
    LinkData plain;
    EXPECT_EQ(plain.musicLength(), 0);
    EXPECT_TRUE(plain.theId().isNil());
    // Unset strings and a missing error print as (null), flags as 0 or 1.
    EXPECT_EQ(plain.description(),
              "{LinkData: contentURL= (null), urlChecked= 0, checkError= (null), redirected= 0, finalUrl= (null), "
              "musicUrl= 0, musicLength= 0}");

    LinkDataWebView clicked;
    clicked.setParentUrl("http://127.0.0.1:9/page");
    clicked.setContentUrl("http://127.0.0.1:9/a.mp3");
    clicked.setUrlChecked(true);
    clicked.setMusicUrl(true);
    clicked.setMusicLength(-1);
    clicked.setFinalUrl("http://127.0.0.1:9/a.mp3");
    EXPECT_EQ(clicked.description(),
              "{LinkDataWebView: parentUrl= http://127.0.0.1:9/page, contentURL= http://127.0.0.1:9/a.mp3, "
              "urlChecked= 1, checkError= (null), redirected= 0, finalUrl= http://127.0.0.1:9/a.mp3, musicUrl= 1, "
              "musicLength= -1}");
}

TEST(LinkRecordsTest, ATweetsRecordIsTaggedWithARandomNumber) {
    LinkDataTwitter first;
    LinkDataTwitter second;
    ASSERT_TRUE(first.theId().isNumber());
    EXPECT_NE(first.theId().longLongValue(), second.theId().longLongValue());
    EXPECT_GE(first.theId().longLongValue(), 0);
    // The tag is read as a long long but stays within 32 unsigned bits, so it is not negative.
    EXPECT_LE(first.theId().longLongValue(), 0xFFFFFFFFll);
    first.setAuthor("hovra");
    // rfind from position 0 matches at the very start alone, so this pins the fields up to author
    // and leaves the rest open.
    EXPECT_EQ(first.description().rfind("{LinkDataTwitter: theId= " + first.theId().stringValue() +
                                            ", twitterId= (null), dateSent= (null), message= (null), author= hovra, ",
                                        0),
              0u);
}

TEST(ServiceAddressesTest, EachRoleHasAnAddressTheEnvironmentOrCodeCanReplace) {
    const ServiceRole roles[] = {ServiceRole::Shortener, ServiceRole::Encyclopedia, ServiceRole::WebSearch,
                                 ServiceRole::Lyrics,    ServiceRole::Twitter,      ServiceRole::TwitterSearch,
                                 ServiceRole::Facebook};
    for (ServiceRole role : roles) {
        std::string variable = ServiceAddresses::environmentVariable(role);
        ASSERT_EQ(variable.rfind("HOVRA_SERVICE_", 0), 0u);
        std::string builtIn = ServiceAddresses::address(role);
        EXPECT_EQ(builtIn.rfind("http", 0), 0u) << variable;
        EXPECT_NE(builtIn.back(), '/') << variable;

        setenv(variable.c_str(), "http://127.0.0.1:8/env/", 1);
        EXPECT_EQ(ServiceAddresses::address(role), "http://127.0.0.1:8/env") << variable;
        {
            // The address set here holds as long as the Registration lives; when the inner scope
            // ends, the environment's value shows again.
            Registration set = ServiceAddresses::setAddress(role, "http://127.0.0.1:9");
            EXPECT_EQ(ServiceAddresses::address(role), "http://127.0.0.1:9") << variable;
        }
        EXPECT_EQ(ServiceAddresses::address(role), "http://127.0.0.1:8/env") << variable;
        // The built-in address returns as soon as the variable is gone, so a value read earlier
        // must not be kept.
        unsetenv(variable.c_str());
        EXPECT_EQ(ServiceAddresses::address(role), builtIn) << variable;
    }
}

TEST(ServiceAddressesTest, TheEncyclopediaTakesTheLanguage) {
    EXPECT_EQ(ServiceAddresses::encyclopediaAddress("de"), "http://de.m.wikipedia.org");
    Registration set = ServiceAddresses::setAddress(ServiceRole::Encyclopedia, "http://127.0.0.1:9/{language}");
    EXPECT_EQ(ServiceAddresses::encyclopediaAddress("en"), "http://127.0.0.1:9/en");
    // A second registration takes over while the first still lives, and an address without the
    // placeholder is used as it stands. Locals are destroyed in reverse, so plain is undone before
    // set.
    Registration plain = ServiceAddresses::setAddress(ServiceRole::Encyclopedia, "http://127.0.0.1:9");
    EXPECT_EQ(ServiceAddresses::encyclopediaAddress("en"), "http://127.0.0.1:9");
}

}  // namespace
}  // namespace hv
