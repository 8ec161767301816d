/*
 * Composes one tweet about a track: it proposes a text, keeps the count of characters left and
 * sends the text with or without the track's link. Set-up derives the link from the track data,
 * fits the proposal around it and asks for a short form, which may arrive while the user is
 * typing. The mode of the link switch decides how much room the text has, so typing, the mark
 * buttons, the switch and the short link's arrival all end in checkText. Closing the page cancels
 * a short link request still under way.
 */
#include "Classes/views/HovraColors.h"
#include "TweetViewController.h"

#include "Classes/Twitter/Engine/XTTwitterEngine.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/sharing/HVBitLyRequest.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVShowAlert.h"
#include "LocalTwitterUIDelegate.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/TextView.h"
#include "TwitterInterfaceFiles.h"
#include "TwitterManager.h"

namespace hv {

namespace {

// The link switch's mode is the sole record of whether the link goes out: linkSwitchedOn compares
// it with kOn, and both the room for text and the sent tweet follow from that.
const char* const kOn = "on";
const char* const kOff = "off";
// The note sign and a blank in front of every proposal.
const char* const kPrefix = "\u266A ";
// Counted in UTF-16 units like every length here, not in bytes: the note sign is one unit but
// three bytes in UTF-8.
constexpr int kPrefixLength = 2;
// The room a tweet leaves for the text and for the proposal's content when
// the link takes its line: 140 less the line break, less the prefix too.
constexpr int kRoomBesideLink = TweetViewController::kMaxLength - 1;
// With a limit of 140 this is 140 - 1 - 2 = 137, which is also the longest link that linkFits
// accepts.
constexpr int kContentBesideLink = kRoomBesideLink - kPrefixLength;
// A title this much shorter than its budget gets the artist, then the
// remote title appended.
constexpr int kRoomToAppend = 10;

std::string textOf(const Value& data, const char* key) { return stringForKey(data, key).string(); }

}  // namespace

std::shared_ptr<TweetViewController> TweetViewController::initWithData(const Value& item) {
    return std::make_shared<TweetViewController>(item);
}

// An item that is not a dictionary becomes an empty one, so the later lookups by key find no
// entries and the page opens with the bare prefix as its proposal.
TweetViewController::TweetViewController(const Value& item)
    : ViewController(kInterfaceFile), trackData_(item.isDictionary() ? item : Value::dictionary({})) {
    TwitterInterfaceFiles::registerAll();
}

// Covers a page that goes away without dismissMe: the request holds this page as its target and
// must not answer afterwards. After dismissMe the pointer is already empty.
TweetViewController::~TweetViewController() {
    if (bitLyRequest_) bitLyRequest_->cancel();
}

// The set-up uses these views without testing them, so the interface file has to supply each under
// this name and with this type; a view of another type leaves its member null.
void TweetViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "charCount")
        charCount_ = std::dynamic_pointer_cast<Label>(view);
    else if (name == "linkTypeImage")
        linkTypeImage_ = std::dynamic_pointer_cast<ImageView>(view);
    else if (name == "textView")
        textView_ = std::dynamic_pointer_cast<TextView>(view);
    else if (name == "urlLabel")
        urlLabel_ = std::dynamic_pointer_cast<Label>(view);
    else if (name == "urlSwitch")
        urlSwitch_ = std::dynamic_pointer_cast<NPUIMultiStateButton>(view);
    else if (name == "navBar")
        navBar_ = std::dynamic_pointer_cast<NavigationBar>(view);
    else
        ViewController::connectOutlet(name, view);
}

Control::Action TweetViewController::actionNamed(const std::string& name) {
    if (name == "addAt") return [this](Control&) { addAt(); };
    if (name == "addHash") return [this](Control&) { addHash(); };
    return {};
}

// ---- set-up

void TweetViewController::viewDidLoad() {
    view().setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view().setBackgroundColor(HovraColors::paleBackground());
    // Order matters from here: the switch gets its states before setupTweet selects one, and
    // setupTweet reads and fills views that must already be connected.
    wireBar();
    wireLinkSwitch();
    textView_->setDelegate(textDelegate());
    setupTweet();
    registerWithDelegate();
}

// The text view may outlive the page in the window's tree: it asks only
// while the page exists. The end of the editing sends nothing: on the
// desktop Escape ends it, and a page that closes ends it too, so a draft
// would go out that nobody meant to post. Only "Tweet" sends.
TextViewDelegate TweetViewController::textDelegate() {
    // shared_from_this needs a page already owned by a shared_ptr, as initWithData makes it, so
    // this cannot move into the constructor.
    std::weak_ptr<TweetViewController> page = std::static_pointer_cast<TweetViewController>(shared_from_this());
    TextViewDelegate delegate;
    delegate.shouldChangeTextInRange = [page](TextView& view, Range range, const std::string& replacement) {
        auto shown = page.lock();
        if (!shown) return false;
        // The length the text would have after the edit: with 50 units, replacing 3 by 10 gives
        // 57. The counter therefore shows the new length before the view has changed.
        int length = lengthOf(view.text()) - int(range.length) + lengthOf(replacement);
        if (!shown->checkText(length)) return false;
        // Set only for an accepted edit; a refused one leaves the proposal replaceable when the
        // short link arrives.
        shown->changed_ = true;
        return true;
    };
    return delegate;
}

void TweetViewController::registerWithDelegate() {
    LocalTwitterUIDelegate::getInstance()->setTweetController(
        std::static_pointer_cast<TweetViewController>(shared_from_this()));
}

void TweetViewController::wireBar() {
    navigationItem().setTitle(StringTable::text("New Tweet", "New Tweet"));
    navigationItem().setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { dismissMe(); }));
    tweetButton_ = std::make_shared<BarButtonItem>(StringTable::text("Tweet", "Tweet"), BarButtonItemStyle::Done, this,
                                                   [this](BarButtonItem&) { tweet(); });
    navigationItem().setRightBarButtonItem(tweetButton_);
    navBar_->setTintColor(Color::rgb255(145, 181, 225));
    navBar_->showItem(&navigationItem(), "", nullptr);
}

void TweetViewController::wireLinkSwitch() {
    urlSwitch_->addStateWithMode(
        Value(kOn), this, [this](Control&) { switchUseURL(); }, DrawableImage::imageNamed("checkBarBlack.png"));
    urlSwitch_->setAccessibilityLabelForMode(StringTable::text("Include URL", "Include URL"), Value(kOn));
    urlSwitch_->addStateWithMode(
        Value(kOff), this, [this](Control&) { switchUseURL(); }, DrawableImage::imageNamed("unCheckBarBlack.png"));
    urlSwitch_->setAccessibilityLabelForMode(StringTable::text("Don't include URL", "Don't include URL"), Value(kOff));
}

void TweetViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    textView_->becomeFirstResponder();
}

void TweetViewController::setupTweet() {
    std::optional<std::string> found = BVRadios::findUrl(trackData_);
    linkShareData_ = found ? BVRadios::createLinkShareData(*found) : Value();
    std::string link = textOf(linkShareData_, "url");
    // checkText later takes a non-empty label as the sign that there is a link, so the label is
    // filled even when the link is too long to be switched on.
    urlLabel_->setText(link);
    textView_->setText(adjustTweetForSizeOfURL(link.empty() ? std::nullopt : std::optional(link)));
    std::string icon = textOf(linkShareData_, "icon");
    linkTypeImage_->setImage(icon.empty() ? nullptr : DrawableImage::imageNamed(icon));
    charCount_->setAccessibilityLabel(StringTable::text("Characters left", "Characters left"));
    // Must follow adjustTweetForSizeOfURL, because room() depends on the mode that call leaves on
    // the switch.
    showCount(room() - lengthOf(textView_->text()));
    if (link.empty()) return;
    bitLyRequest_ = HVBitLyRequest::requestWithURLString(link);
    bitLyRequest_->setTarget(this, HV_SELECTOR(this, TweetViewController, processShortyURL),
                             HV_SELECTOR(this, TweetViewController, processShortyURLError));
    bitLyRequest_->call();
}

// ---- the proposal

// A link too long to share a tweet with any text is proposed switched off;
// the text then has the room as if there were no link.
std::string TweetViewController::adjustTweetForSizeOfURL(const std::optional<std::string>& link) {
    int budget = kMaxLength - kPrefixLength;
    bool hasLink = link && !link->empty();
    urlLabel_->setHidden(!hasLink);
    urlSwitch_->setHidden(!hasLink);
    linkTypeImage_->setHidden(!hasLink);
    if (hasLink) {
        bool fits = linkFits(*link);
        // A link of 20 leaves 137 - 20 = 117 for the content. With the prefix the text has at most
        // 119, and line break and link bring the tweet to exactly 140.
        budget = fits ? kContentBesideLink - lengthOf(*link) : kContentBesideLink;
        urlSwitch_->setMode(Value(fits ? kOn : kOff));
        urlSwitch_->setEnabled(fits);
        urlLabel_->setTextColor(fits ? Color::black() : Color::white(2.0 / 3));
    } else {
        urlLabel_->setText("");
        urlSwitch_->setMode(Value(kOff));
        urlSwitch_->setEnabled(false);
    }
    // Comes after the switch is set, since proposedContent may turn it off again for a stream with
    // a remote title.
    std::string content = proposedContent(budget);
    return kPrefix + content;
}

// The item's own text, else its title with the artist and the remote
// title while there is room; a stream with a remote title is proposed
// without its link.
std::string TweetViewController::proposedContent(int budget) {
    auto cut = [budget](const std::string& text) {
        return XTTwitterEngine::textCutToUTF16Length(text, size_t(budget));
    };
    if (std::string text = textOf(trackData_, "text"); !text.empty()) return cut(text);
    std::string content = cut(textOf(trackData_, "title"));
    std::string artist = textOf(trackData_, "artist");
    // With a budget of 117 the artist is added to a title of up to 106 units; from 107 on, too
    // little of it would survive the cut. The joined text is cut again, so the budget holds after
    // each addition.
    if (lengthOf(content) < budget - kRoomToAppend && !artist.empty()) content = cut(content + " - " + artist);
    std::string remoteTitle = textOf(trackData_, "remote_title");
    if (remoteTitle.empty()) return content;
    if (lengthOf(content) < budget - kRoomToAppend) content = cut(content + ", " + remoteTitle);
    // The switch stays enabled if the link fits, so the user can still add the link once the text
    // leaves room for it. An item with its own text has returned earlier and keeps its link on.
    urlSwitch_->setMode(Value(kOff));
    urlLabel_->setTextColor(Color::white(2.0 / 3));
    return content;
}

// ---- the short link

// Only the answer for the item's own link counts; before the first edit it
// gives a longer proposal, after it only more room.
void TweetViewController::processShortyURL(const std::string& shortURL, const std::string& longURL) {
    bitLyRequest_.reset();
    if (shortURL.empty() || longURL != textOf(linkShareData_, "url")) return;
    // From here currentLink returns the short form, for the length rule as well as for sending.
    linkShareData_.setObject(Value(shortURL), "shortyUrl");
    if (!changed_) textView_->setText(adjustTweetForSizeOfURL(shortURL));
    // After an edit the text stays, but the room grows: a link shortened from 100 to 20 raises it
    // from 39 to 119. This call refreshes the counter and can enable a switch that was disabled
    // because the long link did not fit.
    checkText(lengthOf(textView_->text()));
}

void TweetViewController::processShortyURLError(const std::string&, HVJSONRPCRequest*) { bitLyRequest_.reset(); }

// ---- the length rule

int TweetViewController::lengthOf(const std::string& text) { return int(utf16Length(text)); }

bool TweetViewController::linkFits(const std::string& link) { return lengthOf(link) <= kContentBesideLink; }

std::string TweetViewController::currentLink() const {
    std::string shortURL = textOf(linkShareData_, "shortyUrl");
    return shortURL.empty() ? textOf(linkShareData_, "url") : shortURL;
}

bool TweetViewController::linkSwitchedOn() const { return urlSwitch_->mode() == Value(kOn); }

// The room the text would have with the link on, whatever the switch says now. A missing or
// oversized link reserves nothing, so the full limit applies.
int TweetViewController::roomWithLink() const {
    std::string link = currentLink();
    return !link.empty() && linkFits(link) ? kRoomBesideLink - lengthOf(link) : kMaxLength;
}

int TweetViewController::room() const { return linkSwitchedOn() ? roomWithLink() : kMaxLength; }

// Decides whether a text of newLength may stand and, if so, updates switch and counter; a refusal
// touches neither. With the link off and 20 long, a text of 125 is accepted but disables the
// switch, as only 119 fit beside the link. Deleting down to 119 enables it again. So the link
// cannot be switched on when it would push the tweet over the limit.
bool TweetViewController::checkText(int newLength) {
    if (newLength > room()) return false;
    bool linkCanFit = !urlLabel_->text().empty() && linkFits(currentLink());
    if (!linkSwitchedOn() && newLength > roomWithLink())
        urlSwitch_->setEnabled(false);
    else if (linkCanFit && newLength <= roomWithLink())
        urlSwitch_->setEnabled(true);
    showCount(room() - newLength);
    return true;
}

void TweetViewController::showCount(int left) {
    std::string text = std::to_string(left);
    charCount_->setText(text);
    charCount_->setAccessibilityValue(text);
}

// ---- editing aids

void TweetViewController::addAt() { addToText("@"); }

void TweetViewController::addHash() { addToText("#"); }

// The mark goes to the end of the text, not to the cursor. The length is checked here before the
// text is set, and a full tweet stays as it is.
void TweetViewController::addToText(const char* mark) {
    std::string text = textView_->text() + mark;
    if (checkText(lengthOf(text))) textView_->setText(text);
    changed_ = true;
}

void TweetViewController::switchUseURL() {
    bool on = !linkSwitchedOn();
    urlSwitch_->setMode(Value(on ? kOn : kOff));
    urlLabel_->setTextColor(on ? Color::black() : Color::white(2.0 / 3));
    // Counts as an edit, so a short link arriving later does not rebuild the proposal and reset
    // the user's choice.
    changed_ = true;
    checkText(lengthOf(textView_->text()));
}

// ---- sending and closing

void TweetViewController::tweet() {
    // A second tap, or one after dismissMe has run, must not send the tweet again.
    if (cancelled_) return;
    cancelled_ = true;
    textView_->resignFirstResponder();
    std::string link = linkSwitchedOn() ? currentLink() : std::string();
    std::string text = textView_->text();
    if (text.empty() && link.empty())
        HVShowAlert(StringTable::text("Tweet", "Tweet"),
                    StringTable::text("Your tweet is empty!", "Your tweet is empty!"), "OK");
    else
        TwitterManager::getInstance()->tweet(link.empty() ? text : text + "\n" + link);
    dismissMe();
}

// Shared end of Cancel and of sending. The request is dropped before the page is dismissed, and
// dismissal is the last step because it may release the page.
void TweetViewController::dismissMe() {
    cancelled_ = true;
    if (bitLyRequest_) bitLyRequest_->cancel();
    bitLyRequest_.reset();
    if (ViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
    else if (ViewController* parent = parentViewController())
        parent->dismissModalViewControllerAnimated(true);
}

}  // namespace hv
