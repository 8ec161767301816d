#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hv {

// What the headless web view knows of a loaded HTML page: read once with a
// forgiving scan (no script runs), enough to answer the program's scripts
// and to click a link or submit a form by its text.
class StandInWebPage {
public:
    struct Link {
        std::string href;
        std::string text;
    };
    struct Form {
        std::string action;
        std::string method;  // upper case, "GET" when none is given
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::string> submitTexts;
    };

    StandInWebPage() = default;
    explicit StandInWebPage(const std::string& html);

    const std::string& title() const { return title_; }
    // The text outside tags (script and style left out), whitespace folded.
    const std::string& bodyText() const { return bodyText_; }
    const std::vector<Link>& links() const { return links_; }
    const std::vector<Form>& forms() const { return forms_; }
    // The "href" of each link element whose "rel" holds "apple-touch-icon".
    const std::vector<std::string>& touchIcons() const { return touchIcons_; }

    // The link whose text is the given one; nullptr for none.
    const Link* linkWithText(const std::string& text) const;
    // The form with a submit button of that text; nullptr for none.
    const Form* formWithSubmit(const std::string& text) const;

private:
    struct Tag {
        std::string name;  // lower case, "/a" for a closing tag
        std::vector<std::pair<std::string, std::string>> attributes;
        std::string attribute(const std::string& name) const;
    };
    static Tag readTag(const std::string& inside);
    void take(const Tag& tag);
    void addText(const std::string& text);

    std::string title_;
    std::string bodyText_;
    std::vector<Link> links_;
    std::vector<Form> forms_;
    std::vector<std::string> touchIcons_;
    bool inTitle_ = false;
    bool inLink_ = false;
    bool inButton_ = false;
};

}  // namespace hv
