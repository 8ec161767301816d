/*
 * Exercises the application delegate's string table: texts enter it from server dictionaries, from
 * Comet replies and from the strings.txt resource, leave it by token, and are looked up with a
 * default. Table and now-playing hook are reached through static calls, so the cases look at class
 * state, not at an object of their own. A case about the resource sets the resource directory and
 * the language variables first and parses afterwards. The hook's counter tells which ways in ask
 * for the now-playing texts to be reloaded.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"

namespace hv {
namespace {

using Delegate = HovraAppAppDelegate;

class StringTableTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The hook captures this, so its token lives in the fixture beside the counter.
        nowPlayingHook_ = Delegate::setNowPlayingTextsHook([this] { ++nowPlayingReloads_; });
    }

    // A resource directory of the test's own, holding the given strings.txt.
    void useStringsFile(const std::string& text) {
        std::string resources = FileSystem::joinPath(home_, "Resources");
        // A failed write ends only this helper: HOVRA_RESOURCES keeps its earlier value and the
        // case goes on with the failure recorded.
        ASSERT_TRUE(FileSystem::writeFileAtomically(FileSystem::joinPath(resources, "strings.txt"),
                                                    std::vector<uint8_t>(text.begin(), text.end())));
        environment_.set("HOVRA_RESOURCES", resources.c_str());
    }
    void preferLanguage(const char* language) {
        // The other three variables are given null so that the locale of the machine running the
        // test cannot decide the language. With a null language all four get null, and the cases
        // then expect English.
        environment_.set("LANGUAGE", language);
        environment_.set("LC_ALL", nullptr);
        environment_.set("LC_MESSAGES", nullptr);
        environment_.set("LANG", nullptr);
    }

    int nowPlayingReloads_ = 0;
    // Declared after the counter it increments, so it is destroyed before it.
    Registration nowPlayingHook_;
};

TEST_F(StringTableTest, TheDefaultStandsInForAnythingButANonEmptyText) {
    // setObject takes the value first and the key second.
    Delegate::globalDict().setObject("Suche", "SEARCH");
    Delegate::globalDict().setObject("", "EMPTY");
    Delegate::globalDict().setObject(42, "NUMBER");
    Delegate::globalDict().setObject(Value::null(), "NULL");

    EXPECT_EQ(Delegate::globalDictString("SEARCH", "Search"), "Suche");
    // MISSING was never set; the other three tokens are in the table but hold an empty text, a
    // number and a null.
    for (const char* token : {"EMPTY", "NUMBER", "NULL", "MISSING"})
        EXPECT_EQ(Delegate::globalDictString(token, "Default"), "Default") << token;
}

TEST_F(StringTableTest, ServerStringsSkipNullsAndReloadTheNowPlayingTextsOnce) {
    Delegate::addGlobalDict(Value::dictionary({{"LOADING", "Laden..."}, {"ERROR", "Fehler"}}));
    EXPECT_EQ(nowPlayingReloads_, 1);

    // The null leaves LOADING at "Laden...", ERROR is overwritten and ALL is added. The hook runs
    // once per call, not once per token: two calls with two and three entries make 2.
    Delegate::addGlobalDict(Value::dictionary({{"LOADING", Value::null()}, {"ERROR", "Erreur"}, {"ALL", "Tous"}}));
    EXPECT_EQ(nowPlayingReloads_, 2);
    EXPECT_EQ(Delegate::globalDict(), Value::dictionary({{"LOADING", "Laden..."}, {"ERROR", "Erreur"}, {"ALL", "Tous"}}));
}

TEST_F(StringTableTest, OnlyAReplyWithADataDictionaryReachesTheTable) {
    // None of the five has a dictionary directly under "data": no value, a text, an array around a
    // dictionary, a text as data, a null as data. Each must leave both the table and the counter
    // alone.
    for (const Value& reply : {Value(), Value("text"), Value::array({Value::dictionary({{"X", "x"}})}),
                               Value::dictionary({{"data", "X"}}), Value::dictionary({{"data", Value::null()}})}) {
        Delegate::addGlobalDictComet(reply);
    }
    EXPECT_EQ(nowPlayingReloads_, 0);
    EXPECT_TRUE(Delegate::globalDict().entries().empty());

    // Only the inner dictionary is merged, by the same rule for nulls: X does not become an entry,
    // and "channel" does not either.
    Delegate::addGlobalDictComet(Value::dictionary(
        {{"channel", "/slim/request"}, {"data", Value::dictionary({{"PLUGIN_PODCAST", "Podcasts"}, {"X", Value::null()}})}}));
    EXPECT_EQ(nowPlayingReloads_, 1);
    EXPECT_EQ(Delegate::globalDict(), Value::dictionary({{"PLUGIN_PODCAST", "Podcasts"}}));

    // A hook installed later replaces the earlier one; the earlier one's
    // token no longer takes anything out.
    int replacementCalls = 0;
    Registration replacement = Delegate::setNowPlayingTextsHook([&replacementCalls] { ++replacementCalls; });
    nowPlayingHook_.reset();
    // Even an empty dictionary runs the hook, so it serves to find out which hook is installed
    // without changing the table.
    Delegate::addGlobalDict(Value::dictionary());
    EXPECT_EQ(nowPlayingReloads_, 1);
    EXPECT_EQ(replacementCalls, 1);
    // The token of the hook now installed does take it out, so the next call leaves the count at
    // 1.
    replacement.reset();
    Delegate::addGlobalDict(Value::dictionary());
    EXPECT_EQ(replacementCalls, 1);
}

TEST_F(StringTableTest, RemovesSingleAndListedTokens) {
    Delegate::addGlobalDict(
        Value::dictionary({{"PLUGIN_PODCAST", "a"}, {"PLAYLIST_INFO", "b"}, {"PLUGIN_BIOGRAPHY", "c"}, {"KEEP", "d"}}));
    // A null and an unknown token remove nothing, and neither does the unknown PLUGIN_ALBUMREVIEW
    // in the list below, which does not keep the other listed tokens from going.
    Delegate::removeGlobalDictString(Value());
    Delegate::removeGlobalDictString("KEEP_TOO");
    Delegate::removeGlobalDictString("PLUGIN_BIOGRAPHY");
    Delegate::removeGlobalDictStrings(Value::array({"PLUGIN_PODCAST", "PLAYLIST_INFO", "PLUGIN_ALBUMREVIEW"}));
    // The list call ignores a value that is not an array: KEEP is in the table and stays there.
    Delegate::removeGlobalDictStrings(Value("KEEP"));
    EXPECT_EQ(Delegate::globalDict(), Value::dictionary({{"KEEP", "d"}}));
}

TEST_F(StringTableTest, TheResourceTextsAreThoseOfTheFirstPreferredLanguage) {
    useStringsFile("CODE\n\tEN\tEnglish\n\tZH\tChinese\n\tPT\tPortuguese\n\tDE\tGerman\n");
    struct Case {
        const char* language;
        const char* text;
    };
    // Only the first entry of a list counts, cut down to its language: "pt-BR:de" gives PT,
    // "zh-Hans" ZH and "de_AT.UTF-8" DE. "fr:de" stops at French, which the file lacks, and does
    // not go on to German.
    const Case cases[] = {
        {"zh-Hans", "Chinese"}, {"pt-BR:de", "Portuguese"}, {"de_AT.UTF-8", "German"}, {"EN", "English"},
        {nullptr, "English"},   {"fr:de", nullptr},
    };
    for (const Case& c : cases) {
        Delegate::resetClassStateForTesting();
        // The seeded text shows whether the parse wrote anything: if it is still there afterwards,
        // no text was found for the language.
        Delegate::globalDict().setObject("cached", "CODE");
        preferLanguage(c.language);
        Delegate::appDelegate()->parseTXT2GlobalDict4CurrentLanguage();
        // No fall-back to another language: without a French text the cached one stays.
        EXPECT_EQ(Delegate::globalDictString("CODE", ""), c.text ? c.text : "cached") << (c.language ? c.language : "none");
    }
}

TEST_F(StringTableTest, TokensWithoutTheLanguageKeepTheirCachedTextAndUnknownOnesStay) {
    // With ZH preferred, BOTH is added from the file, ENGLISH_ONLY has no ZH text and keeps
    // "cached", and SERVER_ONLY, which the file does not name, is not cleared away.
    useStringsFile("# texts\nBOTH\n\tEN\tBoth\n\tZH\t两个\nENGLISH_ONLY\n\tEN\tEnglish\n");
    preferLanguage("zh-Hans");
    Delegate::addGlobalDict(Value::dictionary({{"ENGLISH_ONLY", "cached"}, {"SERVER_ONLY", "server"}}));

    Delegate::appDelegate()->parseTXT2GlobalDict4CurrentLanguage();
    EXPECT_EQ(Delegate::globalDict(),
              Value::dictionary({{"ENGLISH_ONLY", "cached"}, {"SERVER_ONLY", "server"}, {"BOTH", "两个"}}));
    // The one reload comes from addGlobalDict above.
    EXPECT_EQ(nowPlayingReloads_, 1) << "resource texts do not reload the now-playing texts";
}

TEST_F(StringTableTest, AMissingOrEmptyResourceChangesNothing) {
    Delegate::globalDict().setObject("cached", "SEARCH");
    // First the directory is missing, then the file exists but defines no token; the same single
    // entry must outlast both parses.
    environment_.set("HOVRA_RESOURCES", FileSystem::joinPath(home_, "nowhere").c_str());
    Delegate::appDelegate()->parseTXT2GlobalDict4CurrentLanguage();
    useStringsFile("# nothing but comments\n");
    Delegate::appDelegate()->parseTXT2GlobalDict4CurrentLanguage();
    EXPECT_EQ(Delegate::globalDict(), Value::dictionary({{"SEARCH", "cached"}}));
}

TEST_F(StringTableTest, TheShippedStringsHaveEnglishAndGermanTexts) {
    // With no directory of the test's own, the parse reads the shipped strings.
    environment_.set("HOVRA_RESOURCES", nullptr);
    struct Token {
        const char* token;
        const char* english;
    };
    const Token tokens[] = {{"SETUP_USERNAME", "Username"},
                            {"SETUP_PASSWORD", "Password"},
                            {"PLAYER_SETTINGS", "Player Settings"},
                            {"SETUP_MAXBITRATE", "Bitrate Limiting"},
                            {"FAVORITES", "Favorites"}};
    preferLanguage(nullptr);
    Delegate::appDelegate()->parseTXT2GlobalDict4CurrentLanguage();
    // Copied before the reset and the second parse change the table, as the English texts are
    // compared with the German ones below.
    Value english = Delegate::globalDict().copy();
    for (const Token& t : tokens) EXPECT_EQ(english.objectForKey(t.token), Value(t.english)) << t.token;

    Delegate::resetClassStateForTesting();
    // preferLanguage(nullptr) gave the other three variables null, so here LANG alone names the
    // language.
    environment_.set("LANG", "de_DE.UTF-8");
    Delegate::appDelegate()->parseTXT2GlobalDict4CurrentLanguage();
    Value german = Delegate::globalDict();
    EXPECT_EQ(german.objectForKey("SETUP_USERNAME"), Value("Benutzername"));
    // Every shipped token has both languages.
    EXPECT_EQ(german.count(), english.count());
    // Equal counts and every English token found in the German table together mean that both hold
    // the same tokens.
    for (const auto& [token, text] : english.entries()) EXPECT_TRUE(german.objectForKey(token).isString()) << token.str();
}

}  // namespace
}  // namespace hv
