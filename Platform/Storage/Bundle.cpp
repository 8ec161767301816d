/*
 * Finds resource files and the user's languages from environment variables, read anew on each
 * call. resourcePath() looks in resourceDirectory() first and then in the build's folder;
 * preferredLanguageCode() shortens the first entry of preferredLanguages().
 */
#include "Bundle.h"

#include <cstdlib>
#include <string_view>

#include "FileSystem.h"
#include "Platform/Foundation/TextCase.h"

#ifndef HOVRA_RESOURCE_DIR
#define HOVRA_RESOURCE_DIR "Resources"
#endif
#ifndef HOVRA_BUILT_RESOURCE_DIR
#define HOVRA_BUILT_RESOURCE_DIR "Resources"
#endif

namespace hv::Bundle {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to the callers.
    return value ? value : "";
}

// "de_DE.UTF-8@euro" -> "de-DE"; the C locale names no language.
std::string languageTag(std::string_view locale) {
    // Cut before the comparison, so that "C.UTF-8" also counts as "C".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return "";
    std::string tag(locale);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    return tag;
}

}  // namespace

std::string resourceDirectory() {
    std::string directory = environment("HOVRA_RESOURCES");
    return directory.empty() ? HOVRA_RESOURCE_DIR : directory;
}

std::string resourcePath(const std::string& name) {
    std::string path = FileSystem::joinPath(resourceDirectory(), name);
    if (FileSystem::fileExists(path)) return path;
    std::string built = FileSystem::joinPath(HOVRA_BUILT_RESOURCE_DIR, name);
    // When neither file exists the path in the main directory is returned, so a caller still has
    // to handle a missing file.
    return FileSystem::fileExists(built) ? built : path;
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    const std::string languageList = environment("LANGUAGE");
    std::string_view list = languageList;
    while (!list.empty()) {
        size_t colon = list.find(':');
        std::string tag = languageTag(list.substr(0, colon));
        if (!tag.empty()) languages.push_back(tag);
        // The last entry needs its own case: npos + 1 wraps to 0, which would give the whole list
        // again and never end the loop.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (!languages.empty()) return languages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string locale = environment(name);
        if (locale.empty()) continue;
        std::string tag = languageTag(locale);
        if (!tag.empty()) languages.push_back(tag);
        // The first variable that is set decides, even when it names no language: LC_ALL=C with
        // LANG=de_DE gives an empty list.
        break;
    }
    return languages;
}

std::string preferredLanguageCode() {
    auto languages = preferredLanguages();
    std::string code = languages.empty() ? "" : uppercased(languages.front().substr(0, 2));
    return code.empty() ? "EN" : code;
}

}  // namespace hv::Bundle
