#pragma once

#include <string>

namespace hv {

// A part of the program built as a module of its own (hovra-NAME.so) and
// loaded on its first use, so that the libraries it links cost the start of
// a process nothing, and a process that never needs them never maps them.
// The module is looked for in $HOVRA_MODULE_DIR when that is set (there
// only, so a test can point it at a folder without it), else beside the
// executable, else in the build's folder (where the test programs below it
// find theirs). A module that cannot load, missing or missing a library it
// links, is logged once and stays failed for the process (for as long as
// $HOVRA_MODULE_DIR names the same folder: a test that points it elsewhere
// gets an attempt of its own); a loaded one is never unloaded. A program
// that links a module's code in (the fuzz targets, so that its code is
// covered) exports the entry, and no file is loaded. Any thread.
class LoadableModule {
public:
    // The module's entry function, looked up by its C name; the first call
    // for a name loads the module, later ones answer the same.
    static const LoadableModule& load(const std::string& name, const std::string& entryName);

    // Null when the module failed to load.
    void* entry() const { return entry_; }
    // Why it failed, as the dynamic loader says it ("" once loaded).
    const std::string& failure() const { return failure_; }

    // Where the module is looked for first, and only there when set.
    static constexpr const char* kDirectoryVariable = "HOVRA_MODULE_DIR";

private:
    LoadableModule(const std::string& name, const std::string& entryName);

    void* entry_ = nullptr;
    std::string failure_;
};

}  // namespace hv
