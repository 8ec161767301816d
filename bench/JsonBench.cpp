// Reading and writing server replies with our codec, side by side with
// RapidJSON (DOM) and nlohmann::json on the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "bench/BenchChecks.h"
#include "bench/HeapCount.h"

namespace {

// An "albums" reply of a large library (2,000 albums by 400 artists), shaped
// as the server writes it.
std::string albumsReply(int rows) {
    static const char* const artists[] = {"Noise Collective", "Peer Tone Ensemble", "Sigur R\xC3\xB3s",
                                          "M\u00F6tley Cr\u00FCe", "The Long Name Orchestra of Somewhere"};
    // The doubled escaping leaves a backslash and a quote in the text, as JSON needs inside a
    // string, so every fifth album title makes a reader unescape.
    static const char* const albums[] = {"Colours of Noise", "Sine Studies", "Square Moods",
                                         "\xC3\x81g\xC3\xA6tis byrjun", "Live at the \\\"Hall\\\" 1998"};
    std::string text = R"({"params":["",["albums","0",)" + std::to_string(rows) +
                       R"(,"tags:ljywags"]],"method":"slim.request","id":1,"result":{"count":)" +
                       std::to_string(rows) + R"(,"albums_loop":[)";
    for (int i = 0; i < rows; ++i) {
        char artwork[16];
        // Unsigned arithmetic wraps at 32 bits, and the odd multiplier gives different rows
        // different ids: row 0 is 00000000, row 1 is 9e3779b1, row 2 is 3c6ef362.
        std::snprintf(artwork, sizeof artwork, "%08x", unsigned(i) * 2654435761u);
        if (i != 0) text += ',';
        // Since 7919 shares no factor with 400, the artist's number runs through all 400 values
        // before it repeats, and as 400 is a multiple of 5 the name repeats with it: rows 1 and
        // 401 are both Peer Tone Ensemble 319. So 2,000 rows give 400 artists of five albums each.
        text += R"({"id":)" + std::to_string(i + 1) + R"(,"album":")" + albums[i % 5] + " " + std::to_string(i) +
                R"(","artist":")" + artists[i % 5] + " " + std::to_string(i * 7919 % 400) + R"(","artwork_track_id":")" + artwork +
                R"(","year":)" + std::to_string(1960 + i % 60) + R"(,"compilation":)" + std::to_string(i % 7 == 0) +
                R"(,"textkey":")" + char('A' + i % 26) + "\"}";
    }
    return text + "]}}";
}

// A menu reply ("menu 0 100 direct:1") of rows like the server's home menu.
std::string menuReply(int rows) {
    // A raw literal ends at the first closing bracket followed by a quote, so no row may contain
    // that pair. Each row needs a percent sign directly before the quote that ends its id, to be
    // replaced by the row number.
    static const char* const items[] = {
        R"({"id":"myMusic%","node":"home","isANode":1,"weight":11,"text":"My Music"})",
        R"({"weight":100,"text":"Favorites","actions":{"go":{"cmd":["favorites","items"],"params":{"menu":"favorites"}}},"id":"favorites%","node":"home"})",
        R"({"node":"settings","id":"settingsDontStopTheMusic%","actions":{"go":{"cmd":["dontstopthemusicsetting"],"player":0}},"text":"Don't Stop The Music","weight":1,"window":{"icon-id":"plugins/DontStopTheMusic/html/images/icon.png"}})",
        R"({"actions":{"play":{"player":0,"cmd":["randomplay","disable"]},"go":{"cmd":["randomplay","disable"],"player":0}},"text":"Stop Random Mix","weight":100,"style":"itemplay","nextWindow":"refresh","node":"randomplay","id":"randomdisable%"})",
        R"({"id":"settingsPlayerNameChange%","node":"settings","actions":{"do":{"params":{"playername":"__INPUT__"},"cmd":["name"],"player":0}},"weight":67,"text":"Squeezebox Name","input":{"softbutton1":"Insert","len":1,"help":{"text":"Use the scroll wheel to change letters, then press the center button to select that letter. Press the center button again to change the name of your player."},"allowedChars":" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()_+{}|:\\\"'<>?-=,./~`[];0123456789","softbutton2":"Delete","initialText":"Kitchen"}})",
        R"({"text":"Library Views","weight":100,"actions":{"go":{"params":{"menu":"selectVirtualLibrary"},"cmd":["selectVirtualLibrary","items"],"player":0}},"window":{"titleStyle":"album","icon-id":"plugins/ExtendedBrowseModes/html/icon.png"},"uuid":"6e5e0a00-e18a-11e3-8b68-0800200c9a66","displayWhenOff":0,"id":"opmlselectVirtualLibrary%","node":"myMusic"})",
    };
    std::string text = R"({"params":["00:04:20:12:34:56",["menu","0",100,"direct:1"]],"result":{"count":)" +
                       std::to_string(rows) + R"(,"offset":0,"item_loop":[)";
    for (int i = 0; i < rows; ++i) {
        std::string item = items[i % 6];
        // Searching for the percent together with its quote keeps a bare percent, as in
        // allowedChars, from being taken for it. Only the percent is replaced: row 7 turns
        // favorites% into favorites7. Without a match, replace would throw std::out_of_range.
        item.replace(item.find("%\""), 1, std::to_string(i));
        if (i != 0) text += ',';
        text += item;
    }
    return text + R"(]},"method":"slim.request","id":1})";
}

// A player's status reply: a handful of keys and one short playlist row.
const char* const kSmallReply =
    R"({"id":1,"method":"slim.request","params":["00:04:20:12:34:56",["status","-",1,"tags:aAlcdgKNoy"]],)"
    R"("result":{"player_name":"Kitchen","player_connected":1,"power":1,"signalstrength":0,"mode":"play",)"
    R"("time":12.345,"rate":1,"duration":20.5,"can_seek":1,"mixer volume":50,"playlist repeat":0,)"
    R"("playlist shuffle":0,"playlist mode":"off","seq_no":0,"playlist_cur_index":"0",)"
    R"("playlist_timestamp":1797052512.96,"playlist_tracks":3,"playlist_loop":[{"playlist index":0,)"
    R"("id":1,"title":"White Noise","artist":"Noise Collective","album":"Colours of Noise","coverid":"a1b2c3d4",)"
    R"("duration":20.5,"year":"2021","genre":"Experimental"}]}})";

// A reply made of strings: 6,537 short hex identifiers and one value of
// 20,000 hex characters (an artwork's or a key's payload), 6,538 strings in all.
std::string stringsReply() {
    std::string text = R"({"id":1,"method":"slim.request","result":{"payload":")";
    // The top four bits of the 32-bit product are a number from 0 to 15, which picks the digit: i
    // = 1 gives 0x9e3779b1 and so 9, i = 2 gives 3.
    for (unsigned i = 0; i < 20000; ++i) text += "0123456789abcdef"[(i * 2654435761u) >> 28];
    text += R"(","ids":[)";
    for (unsigned i = 0; i < 6537; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "\"%x\"", i * 2654435761u);
        if (i != 0) text += ',';
        text += id;
    }
    return text + "]}}";
}

// The first call builds all four texts, whichever is asked for, and later calls return the same
// strings, so a benchmark may hold the reference through its loop. The index must be 0 to 3, in
// the order of the labels in setUp.
const std::string& reply(int which) {
    static const std::string albums = albumsReply(2000);
    static const std::string menu = menuReply(100);
    static const std::string small = kSmallReply;
    static const std::string strings = stringsReply();
    const std::string* const replies[] = {&albums, &menu, &small, &strings};
    return *replies[which];
}

// Called after the loop, as the number of iterations is complete only then. The byte rate counts
// the reply's text for the writers too, so their speeds compare even where the outputs differ in
// length.
void setUp(benchmark::State& state, const std::string& text) {
    static const char* const labels[] = {"albums 2000", "menu 100", "small", "strings"};
    state.SetLabel(labels[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Parses once on a thread of its own, so that no pool a thread kept from
// earlier work serves the tree: the heap the tree holds per byte of text,
// and what stays allocated once it is gone.
template <class Parse>
void reportHeap(benchmark::State& state, const std::string& text, Parse parse) {
    // Declared outside the thread that fills them in; join() returns only after it has ended, so
    // the counters below read finished values.
    double perByte = 0, kept = 0;
    std::thread([&] {
        HeapCount::start();
        {
            auto tree = parse(text);
            perByte = double(HeapCount::bytes()) / double(text.size());
            benchmark::DoNotOptimize(tree);
        }
        // The closing brace above destroyed the tree, so this reading is what outlived it.
        kept = double(HeapCount::bytes());
        HeapCount::stop();
    }).join();
    state.counters["heap/byte"] = perByte;
    state.counters["kept"] = kept;
}

void BM_ParseHovra(benchmark::State& state) {
    const std::string& text = reply(int(state.range(0)));
    for (auto _ : state) {
        // The value dies at the end of each pass, so the time covers freeing the tree as well as
        // building it.
        hv::Value value = hv::JSONValue(text);
        benchmark::DoNotOptimize(value);
    }
    setUp(state, text);
    reportHeap(state, text, [](const std::string& json) { return hv::JSONValue(json); });
}

void BM_ParseRapidJson(benchmark::State& state) {
    const std::string& text = reply(int(state.range(0)));
    for (auto _ : state) {
        // A new document each pass starts without the pool of the one before. Parse, unlike
        // ParseInsitu, leaves the shared text unchanged for the next pass.
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document);
    }
    setUp(state, text);
    reportHeap(state, text, [](const std::string& json) {
        // The document object itself sits on the heap too, allocated after HeapCount has started.
        auto document = std::make_unique<rapidjson::Document>();
        document->Parse(json.c_str(), json.size());
        return document;
    });
}

void BM_ParseNlohmann(benchmark::State& state) {
    const std::string& text = reply(int(state.range(0)));
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    setUp(state, text);
}

void BM_WriteHovra(benchmark::State& state) {
    const std::string& text = reply(int(state.range(0)));
    hv::Value value = hv::JSONValue(text);
    size_t written = 0;
    for (auto _ : state) {
        auto output = hv::JSONRepresentation(value);
        written = output->size();
        benchmark::DoNotOptimize(output);
    }
    setUp(state, text);
    state.counters["output"] = double(written);
}

void BM_WriteRapidJson(benchmark::State& state) {
    const std::string& text = reply(int(state.range(0)));
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    size_t written = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        written = buffer.GetSize();
        benchmark::DoNotOptimize(buffer);
    }
    setUp(state, text);
    state.counters["output"] = double(written);
}

void BM_WriteNlohmann(benchmark::State& state) {
    const std::string& text = reply(int(state.range(0)));
    nlohmann::json document = nlohmann::json::parse(text);
    size_t written = 0;
    for (auto _ : state) {
        // Without an indent dump() writes compact text, as the RapidJSON Writer does, so the
        // output counters can be compared. The default object type sorts its keys, which changes
        // their order but not the length.
        std::string output = document.dump();
        written = output.size();
        benchmark::DoNotOptimize(output);
    }
    setUp(state, text);
    state.counters["output"] = double(written);
}

}  // namespace

// Every reader must accept the text and see the same rows.
bool jsonBenchRepliesAreValid() {
    for (int which : {0, 1, 2}) {
        const std::string& text = reply(which);
        hv::Value ours = hv::JSONValue(text);
        rapidjson::Document theirs;
        theirs.Parse(text.c_str(), text.size());
        nlohmann::json other = nlohmann::json::parse(text);
        const char* loop = which == 0 ? "albums_loop" : which == 1 ? "item_loop" : "playlist_loop";
        // The order of the tests matters: a failed parse leaves no result to look into, and
        // RapidJSON asserts on a missing member. Bad text makes nlohmann's parse above throw, so
        // that failure comes as an exception and not as false.
        if (ours.isNil() || theirs.HasParseError() || ours["result"][loop].count() != theirs["result"][loop].Size() ||
            other["result"][loop].size() != ours["result"][loop].count())
            return false;
    }
    return true;
}

BENCHMARK(BM_ParseHovra)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_ParseRapidJson)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_ParseNlohmann)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_WriteHovra)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteRapidJson)->Arg(0)->Arg(1);
BENCHMARK(BM_WriteNlohmann)->Arg(0)->Arg(1);
