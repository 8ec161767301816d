/*
 * Checks which languages Bundle reports from the locale variables and which path it gives for a
 * resource. Both tests steer it through the environment alone, then compare the returned strings
 * or look for the file they name.
 */
#include <gtest/gtest.h>

#include "Platform/Storage/Bundle.h"
#include "ShellFixture.h"

namespace hv {
namespace {

using Languages = std::vector<std::string>;

TEST(BundleTest, PreferredLanguagesFromTheLocaleVariables) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Languages expected;
    };
    // The columns run from the strongest source to the weakest. In the first row LANGUAGE beats
    // LC_ALL and its empty item is dropped; de_AT.ISO-8859-1@euro loses its codeset and modifier.
    // A C locale in LC_ALL ends the search with no language, while a C in LANGUAGE is passed over
    // and LANG decides.
    const Case cases[] = {
        {"pt_BR:de::en", "fr_FR.UTF-8", nullptr, nullptr, {"pt-BR", "de", "en"}},
        {nullptr, "fr_FR.UTF-8", "de_DE", "en_US", {"fr-FR"}},
        {"", nullptr, "de_AT.ISO-8859-1@euro", "en_US", {"de-AT"}},
        {nullptr, nullptr, nullptr, "zh-Hans", {"zh-Hans"}},
        {nullptr, "C.UTF-8", nullptr, "de_DE", {}},
        {nullptr, nullptr, nullptr, "POSIX", {}},
        {"C", nullptr, nullptr, "de_DE", {"de-DE"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment;
        environment.set("LANGUAGE", c.language);
        environment.set("LC_ALL", c.lcAll);
        environment.set("LC_MESSAGES", c.lcMessages);
        environment.set("LANG", c.lang);
        EXPECT_EQ(Bundle::preferredLanguages(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(BundleTest, ResourcesComeFromTheNamedDirectoryElseTheSourceTree) {
    ScopedEnvironment environment;
    environment.set("HOVRA_RESOURCES", "/opt/hovra/resources");
    EXPECT_EQ(Bundle::resourcePath("strings.txt"), "/opt/hovra/resources/strings.txt");

    environment.set("HOVRA_RESOURCES", nullptr);
    EXPECT_TRUE(FileSystem::fileExists(Bundle::resourcePath("strings.txt"))) << Bundle::resourcePath("strings.txt");
}

}  // namespace
}  // namespace hv
