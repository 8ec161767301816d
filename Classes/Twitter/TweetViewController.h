#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class BarButtonItem;
class HVBitLyRequest;
class HVJSONRPCRequest;
class ImageView;
class Label;
class NavigationBar;
class NPUIMultiStateButton;

// The tweet composer (the interface file "TweetViewPad"): proposes a tweet
// about an item (its share data), counts the characters left, adds "@" and
// "#", and includes the item's link or not with a two-mode switch. The link
// is shortened meanwhile; a short link that comes before the first edit
// gives a longer proposal. Only "Tweet" posts the text with the link on a
// line of its own through the Twitter manager, and closes; the end of the
// typing (Escape) keeps the draft, and Cancel or a page closed from
// outside sends nothing; nothing is sent twice. Lengths
// count UTF-16 units, as the service does, and a cut never splits a
// character. Presented modally. Main thread only.
class TweetViewController : public ViewController {
public:
    static constexpr const char* kInterfaceFile = "TweetViewPad";
    static constexpr int kMaxLength = 140;

    static std::shared_ptr<TweetViewController> initWithData(const Value& item);
    explicit TweetViewController(const Value& item);
    ~TweetViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    void connectOutlet(const std::string& name, const std::shared_ptr<View>& view) override;
    Control::Action actionNamed(const std::string& name) override;

    // The proposal for a link of that length (none: no link), which also
    // sets the switch, the link label and the icon.
    std::string adjustTweetForSizeOfURL(const std::optional<std::string>& link);
    // The shortener's answer, and its failure (the long link is used).
    void processShortyURL(const std::string& shortURL, const std::string& longURL);
    void processShortyURLError(const std::string& text, HVJSONRPCRequest* request);
    // Whether a text of that many UTF-16 units fits; when it does, the
    // counter and the switch's availability follow it.
    bool checkText(int newLength);

    void addAt();
    void addHash();
    void switchUseURL();
    // Posts the tweet (or says it is empty) and closes; only once.
    void tweet();
    // Closes without sending.
    void dismissMe();

    const Value& trackData() const { return trackData_; }
    const Value& linkShareData() const { return linkShareData_; }
    bool changed() const { return changed_; }
    bool cancelled() const { return cancelled_; }
    TextView* textView() const { return textView_.get(); }
    Label* charCount() const { return charCount_.get(); }
    Label* urlLabel() const { return urlLabel_.get(); }
    NPUIMultiStateButton* urlSwitch() const { return urlSwitch_.get(); }
    ImageView* linkTypeImage() const { return linkTypeImage_.get(); }

private:
    void setupTweet();
    void addToText(const char* mark);
    bool linkSwitchedOn() const;
    // The link to count and send: the short one once it came, else the long one.
    std::string currentLink() const;
    // Whether the link fits in a tweet beside a line break at all.
    static bool linkFits(const std::string& link);
    static int lengthOf(const std::string& text);
    // The room for the text with the link (when it fits), and as the switch
    // stands.
    int roomWithLink() const;
    int room() const;
    void showCount(int left);
    std::string proposedContent(int budget);
    void wireBar();
    void wireLinkSwitch();
    void registerWithDelegate();
    TextViewDelegate textDelegate();

    Value trackData_;
    bool cancelled_ = false;
    std::shared_ptr<HVBitLyRequest> bitLyRequest_;
    Value linkShareData_;
    bool changed_ = false;
    std::shared_ptr<BarButtonItem> tweetButton_;
    std::shared_ptr<Label> charCount_;
    std::shared_ptr<ImageView> linkTypeImage_;
    std::shared_ptr<TextView> textView_;
    std::shared_ptr<Label> urlLabel_;
    std::shared_ptr<NPUIMultiStateButton> urlSwitch_;
    std::shared_ptr<NavigationBar> navBar_;
};

}  // namespace hv
