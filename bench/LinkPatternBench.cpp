// Menu rows as the browse menus show them, 10,000 texts: the link pattern
// finds the first link in each, and the link checker's music test judges
// every link found, as the menu cells do before they queue a check. The
// goal is the whole pass under 50 ms on one core.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Classes/links/LinkChecker.h"
#include "Classes/app/HVLinkOpener.h"

namespace hv {
namespace {

constexpr int kRowTexts = 10000;

// Half the rows without a link; of the rest, a quarter each: a file the
// server plays, a music service's page, the program's own scheme and an
// ordinary page that only a probe could judge.
std::vector<std::string> rowTexts() {
    std::vector<std::string> texts;
    texts.reserve(kRowTexts);
    for (int i = 0; i < kRowTexts; ++i) {
        std::string n = std::to_string(i);
        switch (i % 8) {
        case 1: texts.push_back("New episode " + n + ": http://127.0.0.1/podcast/episode" + n + ".mp3"); break;
        case 3: texts.push_back("Watch http://www.youtube.com/watch?v=clip" + n + " now"); break;
        case 5: texts.push_back("Shared hovra:http://127.0.0.1/stream/" + n + " by a friend"); break;
        case 7: texts.push_back("Read http://127.0.0.1/news/article" + n + ".html?page=2&ref=menu"); break;
        default: texts.push_back("Album " + n + "\nArtist " + std::to_string(i % 97) + " (" + n + " plays)"); break;
        }
    }
    return texts;
}

void BM_LinkPatternAndMusicTestOverRowTexts(benchmark::State& state) {
    std::vector<std::string> texts = rowTexts();
    int musicLinks = 0;
    for (auto _ : state) {
        musicLinks = 0;
        for (const std::string& text : texts) {
            std::optional<std::string> link = HVLinkOpener::linkInText(text);
            if (link && LinkChecker::isMusicLink(*link)) ++musicLinks;
        }
        benchmark::DoNotOptimize(musicLinks);
    }
    if (musicLinks != kRowTexts * 3 / 8) state.SkipWithError("the rows' music links were miscounted");
    state.counters["musicLinks"] = musicLinks;
}
BENCHMARK(BM_LinkPatternAndMusicTestOverRowTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
