/*
 * Checks the rules that judge a link without asking its host: the patterns on the link, the MIME
 * type passed with it, and the unwrapping of Facebook's outbound links. One table of links and
 * expected verdicts serves two tests, first through isMusicLink directly and then through a queued
 * check, where a verdict by pattern must cause no request.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/links/LinkChecker.h"
#include "tests/links/LinkCheckerFixture.h"

namespace hv {
namespace {

struct PatternVerdict {
    std::string link;
    bool music;
};

// Links the patterns decide, one per scheme, file extension and service
// alternative, and look-alikes they must not take.
const PatternVerdict kPatternVerdicts[] = {
    {"hovra:http://127.0.0.1:9/page", true},
    {"zudu:http://127.0.0.1:9/page", true},
    {"sbox:http://127.0.0.1:9/page", true},
    {"spotify:track:4uLU6hMCjMI75M1A2tKUQC", true},
    {"napster:Tra.1234", true},
    {"youtube:dQw4w9WgXcQ", true},
    {"rhapd:tra.123", true},
    {"rtmp://127.0.0.1:9/live", true},
    {"wimp:track:123", true},
    {"http://127.0.0.1:9/Music/Song.MP3", true},
    {"http://127.0.0.1:9/a.aac", true},
    {"http://127.0.0.1:9/a.wav?x=1", true},
    {"http://127.0.0.1:9/a.m4a", true},
    {"http://127.0.0.1:9/list.pls", true},
    {"http://127.0.0.1:9/list.xspf", true},
    {"http://radio.m3u.example.org/listen", true},
    {"http://www.youtube.com/watch?v=dQw4w9WgXcQ", true},
    {"https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC", true},
    {"http://www.napster.com/artist/x", true},
    {"http://opml.radiotime.com", true},
    {"http://tunein.com/radio/s1/", true},
    {"http://play.rhapsody.com/album/1", true},
    {"http://www.rhapsody.com/player?id=1", true},
    {"http://www.last.fm/listen/artist/x", true},
    {"http://www.lastfm.de", true},
    {"http://www.slacker.com/?sid=station/1", true},
    {"http://www.bbc.co.uk/radio/player/bbc_radio_one", true},
    {"http://wimp.no/wweb/album/1", true},
    {"http://wimp.dk/wweb/album/1", true},
    {"http://127.0.0.1:9/share?to=www.youtube.com/watch", true},
    {"hovra:", false},
    {"hovra:\nhttp://127.0.0.1:9/page", false},
    {".mp3", false},
    {"notes\n.mp3", false},
    {"http://127.0.0.1:9/\nwww.youtube.com/", false},
    {"http://127.0.0.1:9/\u2028www.youtube.com/", false},
    {"www.youtube.com/ http://127.0.0.1:9/", false},
    {"about:blank", false},
    {"http://www.radiotimes.com/", false},
    {"http://www.slacker.com/sid=1", false},
    {"http://www.bbc.co.uk/news", false},
    {"http://example.org/mp3", false},
    {"ftp://127.0.0.1:9/notes.txt", false},
    {"mailto:someone@example.org", false},
};

// Case in the link does not matter: /Music/Song.MP3 counts as music. A match also needs something
// around it, so .mp3 alone and hovra: with nothing behind it fail, and a line break, be it a
// newline or U+2028, keeps a pattern from reaching across it.
TEST(LinkPatternTest, PatternsJudgeTheLinkInLowerCase) {
    for (const PatternVerdict& verdict : kPatternVerdicts)
        EXPECT_EQ(LinkChecker::isMusicLink(verdict.link), verdict.music) << verdict.link;
}

TEST(LinkPatternTest, TheMimeTypeCountsAsWrittenAndBeforeTheLink) {
    struct Case {
        const char* type;
        bool music;
    };
    const Case cases[] = {{"audio/mpeg", true},      {"audio/MPEG", false},      {"audio/x-wav", true},
                          {"audio/x-mpegurl", true}, {"audio/ogg", true},        {"audio/vorbis", true},
                          {"application/ogg", true}, {"text/html", false},       {"", false}};
    // The page link fits no pattern, so the type alone decides here. Unlike the link, it is
    // compared with its case: audio/mpeg counts, audio/MPEG does not.
    for (const Case& c : cases)
        EXPECT_EQ(LinkChecker::isMusicLink("http://127.0.0.1:9/page", std::string_view(c.type)), c.music) << c.type;
    // A type that is not music does not overrule the link: .mp3 still decides.
    EXPECT_TRUE(LinkChecker::isMusicLink("http://127.0.0.1:9/song.mp3", std::string_view("text/html")));
}

TEST(LinkPatternTest, FacebookOutboundLinksAreUnwrapped) {
    struct Case {
        const char* link;
        const char* normalised;
    };
    const Case cases[] = {
        {"http://m.facebook.com/l.php?u=http%3A%2F%2F127.0.0.1%3A9%2Fpage", "http://127.0.0.1:9/page"},
        {"https://m.facebook.com/l.php?u=http%3A%2F%2F127.0.0.1%3A9%2Fcaf%C3%A9&h=AT1", "http://127.0.0.1:9/café&h=AT1"},
        {"http://m.facebook.com/l.php?u=a/l.php?u=b", "http://m.facebook.com/l.php?u=a/l.php?u=b"},
        {"http://www.facebook.com/l.php?u=http%3A%2F%2Fexample.org", "http://www.facebook.com/l.php?u=http%3A%2F%2Fexample.org"},
        {"http://127.0.0.1:9/l.php?u=x", "http://127.0.0.1:9/l.php?u=x"},
        {"http://m.facebook.com/l.php?u=http%3A%2F%2Fbroken%ZZ", ""},
        {"http://m.facebook.com/l.php?u=http%3A%2F%2Fnot-utf8%FF", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkChecker::normaliseFacebookLink(c.link), c.normalised) << c.link;
}

class LinkVerdictTest : public LinkCheckerFixture {};

TEST_F(LinkVerdictTest, APatternDecidesWithoutAnyRequest) {
    for (const PatternVerdict& verdict : kPatternVerdicts) {
        // Keeps the music links and about:blank, which are decided without a probe. The other
        // entries would be probed or end in an error, which the expectations below rule out.
        if (verdict.link.rfind("about:", 0) != 0 && !verdict.music) continue;
        auto result = checkQueued(verdict.link);
        EXPECT_TRUE(result->urlChecked()) << verdict.link;
        EXPECT_EQ(result->musicUrl(), verdict.music) << verdict.link;
        EXPECT_EQ(result->finalUrl(), verdict.link);
        // A pattern tells no size, so music gets -1 for an unknown length, while about:blank keeps
        // the default 0.
        EXPECT_EQ(result->musicLength(), verdict.music ? -1 : 0) << verdict.link;
        EXPECT_EQ(result->checkError(), nullptr);
        EXPECT_EQ(result->theId().stringValue(), verdict.link);
    }
    // Waiting for open connections to end first makes the count of 0 mean that no request was
    // sent, rather than that one had not arrived yet.
    EXPECT_TRUE(allProbesEnded());
    EXPECT_EQ(web.requestCount(), 0u);
}

}  // namespace
}  // namespace hv
