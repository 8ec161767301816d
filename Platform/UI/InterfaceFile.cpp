/*
 * Keeps a table of builders by file name and runs the one asked for, with the owner passed
 * through. While a builder runs, its file's name stands on a stack, so that an outlet reported
 * from inside it is put down to the right file. The table, the stack and the handler's slot are
 * function-local statics, made at first use, so builders can be registered during static
 * initialisation.
 */
#include "InterfaceFile.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Log.h"
#include "View.h"

namespace hv {

namespace {

std::map<std::string, InterfaceFile::Builder>& builders() {
    static std::map<std::string, InterfaceFile::Builder> table;
    return table;
}

HookSlot<InterfaceFile::UnknownOutletHandler>& unknownOutletHandler() {
    static HookSlot<InterfaceFile::UnknownOutletHandler> slot;
    return slot;
}

// The files being loaded, innermost last: a file's builder may load a
// screen that loads its own.
std::vector<std::string>& filesLoading() {
    static std::vector<std::string> files;
    return files;
}

// The file's name on the loading list while it loads.
class LoadingFile {
public:
    explicit LoadingFile(const std::string& name) { filesLoading().push_back(name); }
    ~LoadingFile() { filesLoading().pop_back(); }
    LoadingFile(const LoadingFile&) = delete;
    LoadingFile& operator=(const LoadingFile&) = delete;
};

}  // namespace

void InterfaceFile::registerBuilder(const std::string& name, Builder builder) { builders()[name] = std::move(builder); }

bool InterfaceFile::exists(const std::string& name) { return builders().count(name) != 0; }

std::shared_ptr<View> InterfaceFile::load(const std::string& name, InterfaceFileOwner& owner) {
    auto at = builders().find(name);
    if (at == builders().end()) return nullptr;
    // Popped when the builder returns or throws, so after a nested load the outer file is the
    // innermost again.
    LoadingFile loading(name);
    return at->second(owner);
}

void InterfaceFile::reportUnknownOutlet(const std::string& outlet) {
    // Outside a load the file name is empty, and the report still goes out.
    std::string file = filesLoading().empty() ? std::string() : filesLoading().back();
    static std::set<std::pair<std::string, std::string>> logged;
    // The insertion succeeds only for a new pair of file and outlet, which keeps the log to one
    // line for each; the handler below is called regardless.
    if (logged.emplace(file, outlet).second)
        HVLog("Interface file \"%s\" names the outlet \"%s\", which its owner does not have", file.c_str(),
              outlet.c_str());
    if (const UnknownOutletHandler& handler = unknownOutletHandler().get()) handler(file, outlet);
}

Registration InterfaceFile::setUnknownOutletHandler(UnknownOutletHandler handler) {
    return unknownOutletHandler().install(std::move(handler));
}

}  // namespace hv
