/*
 * Turns HTML into folded text, links and forms in a single pass, without building a tree. The
 * constructor goes from tag to tag: the text before each goes to addText, the tag itself through
 * readTag to take. The flags inTitle_, inLink_ and inButton_ join the two: take sets them at an
 * opening tag, and addText then sends text to the title instead of the body, or to the newest link
 * or button as well as the body.
 */
#include "StandInWebPage.h"

#include <algorithm>
#include <cctype>

namespace hv {

namespace {

std::string standInLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What is written is not read again, so "&amp;lt;" becomes "&lt;" and stops there. Entities not in
// the table are copied as they stand.
std::string standInDecodeEntities(const std::string& text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            std::string_view name(entity);
            if (text.compare(i, name.size(), name) == 0) {
                out += character;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// Runs of whitespace become one space; none at either end.
std::string standInFold(const std::string& text) {
    std::string out;
    bool space = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // The space is only noted here and written before the next visible character, so none
            // is left at the end; the test on out drops those at the start. "  a  b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += static_cast<char>(c);
    }
    return out;
}

// Text arrives in pieces cut at the tags, and each piece is joined on with one space: "ab" and
// then "cd" give "ab cd".
void standInAppendText(std::string& to, const std::string& text) {
    std::string folded = standInFold(text);
    if (folded.empty()) return;
    if (!to.empty()) to += ' ';
    to += folded;
}

}  // namespace

StandInWebPage::StandInWebPage(const std::string& html) {
    size_t at = 0;
    while (at < html.size()) {
        size_t open = html.find('<', at);
        addText(standInDecodeEntities(html.substr(at, open == std::string::npos ? std::string::npos : open - at)));
        if (open == std::string::npos) break;
        size_t close = html.find('>', open);
        // A tag that never closes ends the scan, and what was read before it is kept.
        if (close == std::string::npos) break;
        Tag tag = readTag(html.substr(open + 1, close - open - 1));
        at = close + 1;
        // The content is skipped unread, since a "<" inside a script would be taken for the start
        // of a tag.
        if (tag.name == "script" || tag.name == "style") {
            size_t end = standInLower(html).find("</" + tag.name, at);
            at = end == std::string::npos ? html.size() : html.find('>', end) + 1;
            continue;
        }
        take(tag);
    }
}

// Takes what stands between the angle brackets. Names come out in lower case and values keep
// theirs: INPUT Name=Q gives the tag input with name set to Q.
StandInWebPage::Tag StandInWebPage::readTag(const std::string& inside) {
    Tag tag;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
    };
    auto readName = [&] {
        size_t start = i;
        while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i])) && inside[i] != '=' &&
               inside[i] != '/')
            ++i;
        return standInLower(inside.substr(start, i - start));
    };
    if (!inside.empty() && inside[0] == '/') {
        i = 1;
        tag.name = "/" + readName();
        return tag;
    }
    tag.name = readName();
    while (i < inside.size()) {
        skipSpace();
        if (i < inside.size() && inside[i] == '/') {
            ++i;
            continue;
        }
        std::string name = readName();
        // A stray "=" with no name before it leaves i where it was; without this break the loop
        // would never end.
        if (name.empty()) break;
        skipSpace();
        std::string value;
        if (i < inside.size() && inside[i] == '=') {
            ++i;
            skipSpace();
            char quote = i < inside.size() ? inside[i] : 0;
            if (quote == '"' || quote == '\'') {
                // A quote that is never closed takes the rest of the tag as its value.
                size_t end = inside.find(quote, i + 1);
                value = inside.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                i = end == std::string::npos ? inside.size() : end + 1;
            } else {
                // An unquoted value ends only at whitespace, so slashes stay in it: href=a/b gives
                // a/b.
                size_t start = i;
                while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
                value = inside.substr(start, i - start);
            }
        }
        tag.attributes.emplace_back(name, standInDecodeEntities(value));
    }
    return tag;
}

// The first of repeated attributes counts, and a missing one reads the same as an empty one.
std::string StandInWebPage::Tag::attribute(const std::string& wanted) const {
    for (const auto& [name, value] : attributes)
        if (name == wanted) return value;
    return {};
}

void StandInWebPage::take(const Tag& tag) {
    if (tag.name == "title") inTitle_ = true;
    if (tag.name == "/title") inTitle_ = false;
    if (tag.name == "a") {
        links_.push_back({tag.attribute("href"), {}});
        inLink_ = true;
    }
    if (tag.name == "/a") inLink_ = false;
    if (tag.name == "link" && tag.attribute("rel").find("apple-touch-icon") != std::string::npos)
        touchIcons_.push_back(tag.attribute("href"));
    if (tag.name == "form") {
        std::string method = tag.attribute("method");
        std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
        forms_.push_back({tag.attribute("action"), method.empty() ? "GET" : method, {}, {}});
    }
    // Controls before the first form belong to none, and back() needs at least one form. Later
    // controls go to the form opened last.
    if (forms_.empty()) return;
    Form& form = forms_.back();
    std::string type = standInLower(tag.attribute("type"));
    if (tag.name == "input" && type == "submit") {
        // A submit input gives the form a text to be found by but no field, so the request built
        // from the form has no pair for it.
        form.submitTexts.push_back(tag.attribute("value"));
    } else if (tag.name == "input" && !tag.attribute("name").empty()) {
        form.fields.emplace_back(tag.attribute("name"), tag.attribute("value"));
    }
    if (tag.name == "button" && (type.empty() || type == "submit")) {
        // A button's text comes after its tag, so an empty entry is added for addText to fill.
        form.submitTexts.emplace_back();
        inButton_ = true;
    }
    if (tag.name == "/button") inButton_ = false;
}

void StandInWebPage::addText(const std::string& text) {
    if (inTitle_) {
        standInAppendText(title_, text);
        return;
    }
    standInAppendText(bodyText_, text);
    // inLink_ is set only once a link has been added, so back() has one to return.
    if (inLink_) standInAppendText(links_.back().text, text);
    if (inButton_) standInAppendText(forms_.back().submitTexts.back(), text);
}

// The whole text must match, and the first such link wins. The pointer leads into links_, so it
// lasts no longer than this page's content.
const StandInWebPage::Link* StandInWebPage::linkWithText(const std::string& text) const {
    auto found = std::find_if(links_.begin(), links_.end(), [&](const Link& link) { return link.text == text; });
    return found == links_.end() ? nullptr : &*found;
}

const StandInWebPage::Form* StandInWebPage::formWithSubmit(const std::string& text) const {
    for (const Form& form : forms_)
        if (std::find(form.submitTexts.begin(), form.submitTexts.end(), text) != form.submitTexts.end()) return &form;
    return nullptr;
}

}  // namespace hv
