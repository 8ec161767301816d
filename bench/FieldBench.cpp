// A search bar's field being edited in a shown window, a long text pasted
// into it (100 kB or 1 MB, the clipboard's whole text; Latin words, or
// words of several scripts with accents and emoji): the paste and each key a
// person then presses there (Left, Right, Home, End, BackSpace, a letter,
// Ctrl+A), each with the frame that shows it, in milliseconds of the main
// thread's CPU time, the slowest of the rounds after a first one (which
// also loads the fonts the text wants). A key is answered within a frame
// when it stays under 16 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/PressedKey.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "bench/ThreadCpuTime.h"

namespace hv {
namespace {

// Words to the size, in bytes.
std::string pastedText(size_t size, bool scripts) {
    const char* latin = "lorem ipsum dolor sit amet ";
    const char* mixed = "caf\u00e9 e\u0301te\u0301 \u65e5\u672c\u8a9e \u0645\u0631\u062d\u0628\u0627 \U0001F44D\U0001F3FD ";
    std::string text;
    while (text.size() < size) text += scripts ? mixed : latin;
    return text;
}

// In the main thread's CPU time.
double millisecondsOf(Window& window, const std::function<void()>& key) {
    double start = threadCpuSeconds();
    key();
    window.display();
    return (threadCpuSeconds() - start) * 1000;
}

void BM_FieldKeysAfterALongPaste(benchmark::State& state) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto bar = std::make_shared<SearchBar>(Rect{0, 0, 320, SearchBar::kHeight});
    window->addSubview(bar);
    window->display();
    if (!bar->becomeFirstResponder()) return state.SkipWithError("the search bar does not edit");
    Pasteboard::general().setString(pastedText(size_t(state.range(0)), state.range(1) != 0));
    window->display();

    auto press = [&](const char* name, bool control = false) {
        return [&window, name, control] { window->pressKey(PressedKey(name, false, control)); };
    };
    const std::pair<const char*, std::function<void()>> keys[] = {
        {"paste",
         [&] {
             window->pressKey(PressedKey("a", false, true));
             window->pressKey(PressedKey("v", false, true));
         }},
        {"left", press("Left")},
        {"right", press("Right")},
        {"home", press("Home")},
        {"end", press("End")},
        {"backspace", [&] { window->typeBackspace(); }},
        {"letter", [&] { window->typeText("x"); }},
        {"select_all", press("a", true)},
    };
    // The first round also loads the fonts the text wants: told apart.
    for (const auto& [name, key] : keys) state.counters["first_" + std::string(name) + "_ms"] = millisecondsOf(*window, key);
    std::map<std::string, double> slowest;
    for (auto _ : state) {
        for (const auto& [name, key] : keys) {
            double& kept = slowest[name];
            kept = std::max(kept, millisecondsOf(*window, key));
        }
    }
    for (const auto& [name, milliseconds] : slowest) state.counters[name + "_ms"] = milliseconds;
    state.counters["held_kB"] = double(bar->text().size()) / 1000;
    bar->resignFirstResponder();
}
BENCHMARK(BM_FieldKeysAfterALongPaste)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hv
