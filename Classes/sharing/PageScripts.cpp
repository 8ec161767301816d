/*
 * Builds the source of scripts from plain text and turns script answers into values. A bookmark
 * takes two scripts in a row, since each answers through a callback: the touch-icon answer becomes
 * a list of addresses first, then the title's callback puts the record together and hands it on.
 */
#include "PageScripts.h"

#include <memory>

#include "Classes/JSON/ZbJsonWriter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/WebView.h"

namespace hv {

namespace {

// Lines shorter than this are no addresses (the script's empty answer, stray text).
constexpr size_t kShortestIconLine = 4;
// An address with a shorter host, or with none, is treated like a relative name.
constexpr size_t kShortestIconHost = 4;

// The search goes on behind the inserted text, so a replacement containing the pattern is not
// replaced again. The pattern must not be empty: it would match at each position without end.
void replaceAllIn(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Empty lines are kept: "a\n" gives "a" and "", and an empty text gives one empty line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Where relative icon names are resolved: the site's root.
std::optional<URL> siteRootOf(const URL& address) {
    // Path and query are left out, so a page at /a/b on port 8080 gives host:8080/ and an icon
    // name lands directly under it.
    std::string root = address.scheme() + "://" + address.host();
    if (address.port()) root += ":" + std::to_string(*address.port());
    return URL::create(root + "/");
}

}  // namespace

const std::vector<std::string>& PageScripts::fallbackIconNames() {
    static const std::vector<std::string> names = {"apple-touch-icon-114x114-precomposed.png",
                                                   "apple-touch-icon-114x114.png", "apple-touch-icon-precomposed.png",
                                                   "apple-touch-icon.png"};
    return names;
}

std::string PageScripts::stringLiteral(const std::string& text) {
    ZbJsonWriter writer;
    // A bare string is only a fragment of JSON. Should the writer fail, the empty literal keeps
    // the script well formed.
    std::string literal = writer.stringWithFragment(Value(text)).value_or("\"\"");
    // JSON lets these two separators stand unescaped in a string, but older JavaScript ends a line
    // at them, which would break the literal.
    replaceAllIn(literal, "\u2028", "\\u2028");
    replaceAllIn(literal, "\u2029", "\\u2029");
    return literal;
}

std::string PageScripts::appendToFocusedField(const std::string& text) {
    std::string oneLine = text;
    // The pairs go first; otherwise the "\n" step would leave a stray "\r" in front of each " - ".
    replaceAllIn(oneLine, "\r\n", " - ");
    replaceAllIn(oneLine, "\n", " - ");
    return "sel = document.activeElement.value += " + stringLiteral(oneLine) + ";";
}

Value PageScripts::iconAddresses(const std::string& scriptAnswer, const URL& address) {
    Value icons = Value::array({});
    std::optional<URL> site = siteRootOf(address);
    if (scriptAnswer.size() >= 2) {
        for (const std::string& line : linesOf(scriptAnswer)) {
            std::optional<URL> absolute = URL::create(line);
            if (absolute && absolute->host().size() >= kShortestIconHost) {
                icons.addObject(Value(line));
            } else if (line.size() >= kShortestIconLine && site) {
                if (std::optional<URL> resolved = URL::create(line, *site))
                    icons.addObject(Value(resolved->absoluteString()));
            }
        }
    }
    // The fallback names are guesses at the site's root, used only when the page named no usable
    // icon; nothing here checks that they exist.
    if (icons.count() > 0 || !site) return icons;
    for (const std::string& name : fallbackIconNames()) {
        if (std::optional<URL> resolved = URL::create(name, *site)) icons.addObject(Value(resolved->absoluteString()));
    }
    return icons;
}

void PageScripts::readBookmark(WebView& page, const URL& address, std::function<void(const Value& bookmark)> done) {
    std::weak_ptr<View> alive = page.weak_from_this();
    page.evaluateScript(WebView::kTouchIconsScript, [alive, address, done = std::move(done)](const std::string& icons) {
        HVLog("JS result: %s", logSafe(icons).c_str());
        // The view may have gone while the script ran, so it is held weakly and locked again
        // before the second script.
        auto view = std::static_pointer_cast<WebView>(alive.lock());
        if (!view) return;
        Value allIcons = iconAddresses(icons, address);
        view->evaluateScript(WebView::kTitleScript, [address, allIcons, done](const std::string& title) {
            // A page without a title goes by its host.
            Value bookmark = Value::dictionary({{"title", Value(title.empty() ? address.host() : title)},
                                                {"url", Value(address.absoluteString())},
                                                {"allIcons", allIcons}});
            // With several icons no choice is made here, and the record carries only the list.
            if (allIcons.count() == 1) bookmark.setObject(allIcons.objectAtIndex(0), Value("iconUrl"));
            done(bookmark);
        });
    });
}

}  // namespace hv
