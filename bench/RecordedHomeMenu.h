#pragma once

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

// The home menu's entries a real server sent (null where the recording is
// missing). A fake server that serves them is one the program settles on:
// without a home menu it keeps asking for one and, once a check has found
// none twice, makes every view anew.
inline Value recordedHomeMenu() {
    auto bytes = FileSystem::readFile(HOVRA_BENCH_DATA_DIR "/jsonrpc-menu-direct.json");
    if (!bytes) return Value();
    return JSONValue(std::string(bytes->begin(), bytes->end()))["reply"]["result"]["item_loop"];
}

}  // namespace hv
