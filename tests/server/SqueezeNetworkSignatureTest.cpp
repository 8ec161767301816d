#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/values/NSMutableDictionaryMySB.h"
#include "Platform/Foundation/Value.h"

namespace hv {
namespace {

constexpr const char* kClientId = "5c1e9a07d3b2f48e61a0c7d95b3e2f14a8c60d7b";

// The digests were computed apart from the code, with
//   printf '%s' "client_id<client id>email<e-mail>password<password><secret>" | sha1sum
// leaving out the pairs a case does not have.
struct SignatureCase {
    const char* name;
    Value params;
    const char* sig;
};

std::vector<SignatureCase> signatureCases() {
    return {
        {"email only", Value::dictionary({{"email", "user@example.com"}}),
         "38cfcdf4a2314e55f89bc1094a207e4823280cbf"},
        {"email and password", Value::dictionary({{"email", "user@example.com"}, {"password", "hunter2"}}),
         "143974b03e74414a9fa207d114077430f0f98366"},
        // The e-mail comes first whatever the dictionary's order.
        {"password before email", Value::dictionary({{"password", "hunter2"}, {"email", "user@example.com"}}),
         "143974b03e74414a9fa207d114077430f0f98366"},
        {"password only", Value::dictionary({{"password", "hunter2"}}), "6bb7b9043930c2cc5f409fa228933723f3fd04f9"},
        {"null email, password given", Value::dictionary({{"email", Value::null()}, {"password", "hunter2"}}),
         "6bb7b9043930c2cc5f409fa228933723f3fd04f9"},
        {"UTF-8 bytes of the text", Value::dictionary({{"email", "jörg@example.de"}}),
         "a29b3560cb843adfad0ea09f4ea5184fc0987a0d"},
        {"empty e-mail still counts", Value::dictionary({{"email", ""}}), "bf173dbeef0a7489ea9fff62985e84423f732dd4"},
        {"a number is signed as its text", Value::dictionary({{"email", 42}}),
         "99cf4263e7ace6f5932541fc64a4d2e0fb73b9c7"},
        {"no separators, quotes and colons as they stand",
         Value::dictionary({{"email", "a:b \"c\""}, {"password", "p w"}}), "d6b9a384bc62e78890b7fc679ad26d00c699b480"},
        // Other parameters take no part; a stale signature and a foreign
        // client id are replaced.
        {"other parameters, stale sig and client id",
         Value::dictionary({{"service", "SN"},
                            {"sig", "0000"},
                            {"email", "user@example.com"},
                            {"client_id", "someone else"},
                            {"menu", 1}}),
         "38cfcdf4a2314e55f89bc1094a207e4823280cbf"},
    };
}

TEST(SqueezeNetworkSignature, MatchesTheVectors) {
    for (SignatureCase& c : signatureCases()) {
        SCOPED_TRACE(c.name);
        Value params = c.params.deepCopy();
        addMySBSignature(params);
        EXPECT_EQ(params["client_id"].stringValue(), kClientId);
        EXPECT_EQ(params["sig"].stringValue(), c.sig);
        for (const Value& key : c.params.allKeys()) {
            if (key.stringValue() == "sig" || key.stringValue() == "client_id") continue;
            EXPECT_TRUE(params.objectForKey(key).isEqual(c.params.objectForKey(key))) << key.stringValue();
        }
    }
}

// The loader turns the parameters into words in the dictionary's order: the
// signature fields follow what the caller put in, the signature last.
TEST(SqueezeNetworkSignature, SignatureComesLast) {
    Value params = Value::dictionary({{"sig", "old"}, {"email", "user@example.com"}, {"service", "SN"}});
    addMySBSignature(params);
    std::vector<std::string> keys;
    for (const Value& key : params.allKeys()) keys.push_back(key.stringValue());
    EXPECT_EQ(keys, (std::vector<std::string>{"email", "service", "client_id", "sig"}));
}

TEST(SqueezeNetworkSignature, LeavesEverythingElseAlone) {
    struct Case {
        const char* name;
        Value params;
    };
    const Case cases[] = {
        {"no credentials", Value::dictionary({{"service", "SN"}, {"sig", "kept"}})},
        {"null credentials", Value::dictionary({{"email", Value::null()}, {"password", Value::null()}})},
        {"empty", Value::dictionary()},
        {"not a dictionary", Value::array({"email", "user@example.com"})},
        {"nil", Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value params = c.params.deepCopy();
        addMySBSignature(params);
        EXPECT_TRUE(params.isEqual(c.params));
        EXPECT_FALSE(params["client_id"]);
    }
}

// A second signing of the same dictionary gives the same signature: the
// fields it added itself do not feed into it.
TEST(SqueezeNetworkSignature, SigningTwiceIsStable) {
    Value params = Value::dictionary({{"email", "user@example.com"}, {"password", "hunter2"}});
    addMySBSignature(params);
    addMySBSignature(params);
    EXPECT_EQ(params["sig"].stringValue(), "143974b03e74414a9fa207d114077430f0f98366");
    EXPECT_EQ(params.count(), 4u);
}

}  // namespace
}  // namespace hv
