#include "Classes/links/LinkChecker.h"

#include <limits>
#include <vector>

#include "Classes/RegexKitLite/RegexKitLite.h"
#include "Classes/links/LinkCheckCache.h"
#include "Classes/links/LinkCheckQueue.h"
#include "Classes/links/LinkDataWebView.h"
#include "Classes/links/LinkProbe.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Net/URLError.h"

namespace hv {

namespace {

constexpr const char* LinkCheckerMusicTypes = "audio/mpeg|audio/x-wav|audio/x-mpegurl|audio/ogg|audio/vorbis|application/ogg";

// The link tests are patterns of fixed words: a scheme followed by anything
// ("(hovra|...):.+"), a file extension after anything (".+?\.(mp3|...)"),
// and a music service's address anywhere after "http://" or "https://"
// ("https?://.*(youtube\.com/|...)"). "Anything" never crosses a line end,
// so each is a plain search within one line; a regex engine would try every
// position of every row text, which costs more than the menus can spend.
// "zudu" is the program's own scheme as the link pattern has it; "sbox" the
// older name of it, which links still carry.
constexpr std::string_view LinkCheckerSchemes[] = {"hovra:",   "zudu:",    "sbox:", "spotify:", "napster:",
                                                   "youtube:", "rhapd:",   "rtmp:", "wimp:"};
constexpr std::string_view LinkCheckerExtensions[] = {".mp3", ".aac", ".wav", ".m4a", ".m3u", ".pls", ".xspf"};
constexpr std::string_view LinkCheckerServices[] = {
    "youtube.com/",     "open.spotify.com/",   "napster.com/", "radiotime.com",      "tunein.com/",
    "play.rhapsody.com/", "rhapsody.com/player", "last.fm/",     "lastfm",             "slacker.com/?sid=",
    "bbc.co.uk/radio",  "wimp.no/",            "wimp.dk/"};
// What a regex's "." does not match: LF, VT, FF, CR, NEL, LS, PS.
constexpr std::string_view LinkCheckerLineEnds[] = {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

std::vector<std::string_view> linkCheckerLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        for (std::string_view end : LinkCheckerLineEnds) {
            if (text.compare(i, end.size(), end) != 0) continue;
            lines.push_back(text.substr(lineStart, i - lineStart));
            i += end.size() - 1;
            lineStart = i + 1;
            break;
        }
    }
    lines.push_back(text.substr(lineStart));
    return lines;
}

bool linkCheckerHasScheme(std::string_view line) {
    for (std::string_view scheme : LinkCheckerSchemes) {
        size_t at = line.find(scheme);
        if (at != std::string_view::npos && at + scheme.size() < line.size()) return true;
    }
    return false;
}

bool linkCheckerHasExtension(std::string_view line) {
    for (std::string_view extension : LinkCheckerExtensions)
        if (line.size() > 1 && line.find(extension, 1) != std::string_view::npos) return true;
    return false;
}

bool linkCheckerHasService(std::string_view line) {
    size_t web = line.find("http");
    while (web != std::string_view::npos && line.compare(web + 4, 3, "://") != 0 &&
           line.compare(web + 4, 4, "s://") != 0)
        web = line.find("http", web + 1);
    if (web == std::string_view::npos) return false;
    size_t after = web + (line.compare(web + 4, 3, "://") == 0 ? 7 : 8);
    for (std::string_view service : LinkCheckerServices)
        if (line.find(service, after) != std::string_view::npos) return true;
    return false;
}

constexpr const char* LinkCheckerFacebookRedirector = "https?://m\\.facebook\\.com/l\\.php\\?u=";
constexpr std::string_view LinkCheckerRedirectorPath = "/l.php?u=";

bool linkCheckerMatches(const std::string& text, const char* pattern) {
    return isMatchedByRegex(Value(text), Value(pattern));
}

// Percent escapes decoded; nullopt when they are broken or not UTF-8.
std::optional<std::string> linkCheckerPercentDecoded(std::string_view text) {
    std::optional<std::string> decoded = percentDecodedStrictly(text);
    if (!decoded || !isValidUtf8(*decoded)) return std::nullopt;
    return decoded;
}

// A synchronous check is waiting on this thread's loop.
thread_local bool synchronousCheckWaiting = false;

std::string linkCheckerName(const LinkChecker* checker) {
    char text[48];
    std::snprintf(text, sizeof text, "<LinkChecker: %p>", static_cast<const void*>(checker));
    return text;
}

}  // namespace

std::shared_ptr<LinkChecker> LinkChecker::queuedLinkCheckerWithEntry(std::shared_ptr<LinkData> entry,
                                                                    std::weak_ptr<LinkCheckerCallback> callback) {
    if (!entry) return nullptr;
    auto checker = std::make_shared<LinkChecker>(std::move(entry), std::move(callback));
    LinkCheckQueue::shared().add(checker);
    return checker;
}

LinkChecker::LinkChecker(std::shared_ptr<LinkData> entry, std::weak_ptr<LinkCheckerCallback> callback)
    : data_(std::move(entry)), callback_(std::move(callback)) {}

LinkChecker::LinkChecker(const std::string& url, const std::string& parentLink) {
    auto data = std::make_shared<LinkDataWebView>();
    data->setContentUrl(normaliseFacebookLink(url));
    data->setParentUrl(parentLink);
    data_ = std::move(data);
}

LinkChecker::~LinkChecker() {
    if (probe_) probe_->cancel();
}

bool LinkChecker::isMusicLink(std::string_view link, std::optional<std::string_view> mimeType) {
    if (mimeType && linkCheckerMatches(std::string(*mimeType), LinkCheckerMusicTypes)) return true;
    std::string text = lowercased(link);
    for (std::string_view line : linkCheckerLines(text))
        if (linkCheckerHasScheme(line) || linkCheckerHasExtension(line) || linkCheckerHasService(line)) return true;
    return false;
}

// The mobile site's outbound links pass through a redirector that holds the
// real link, escaped, after "u=": the probe wants the real one.
std::string LinkChecker::normaliseFacebookLink(const std::string& link) {
    if (!linkCheckerMatches(link, LinkCheckerFacebookRedirector)) return link;
    size_t at = link.find(LinkCheckerRedirectorPath);
    std::string_view wrapped = std::string_view(link).substr(at + LinkCheckerRedirectorPath.size());
    if (wrapped.find(LinkCheckerRedirectorPath) != std::string_view::npos) return link;
    return linkCheckerPercentDecoded(wrapped).value_or("");
}

void LinkChecker::storeInMusicCache(const std::shared_ptr<LinkData>& entry) { LinkCheckCache::shared().store(entry); }

bool LinkChecker::decideWithoutProbe(bool storePatternVerdict) {
    const std::string& link = data_->contentUrl();
    if (link.rfind("about:", 0) == 0) {
        data_->setFinalUrl(link);
        data_->setUrlChecked(true);
        data_->setMusicUrl(false);
        return true;
    }
    if (!isMusicLink(link)) return false;
    data_->setUrlChecked(true);
    data_->setMusicUrl(true);
    data_->setMusicLength(-1);
    data_->setFinalUrl(link);
    if (storePatternVerdict) storeInMusicCache(data_);
    return true;
}

// A link found to be music before is music again; one found to be none is
// probed again, since pages change.
bool LinkChecker::answerFromCache() {
    std::shared_ptr<LinkData> known = LinkCheckCache::shared().lookup(data_->contentUrl());
    if (!known || !known->musicUrl()) return false;
    data_->setUrlChecked(true);
    data_->setMusicUrl(true);
    data_->setMusicLength(-1);
    data_->setFinalUrl(data_->contentUrl());
    return true;
}

void LinkChecker::performAsynchronousCheck(std::function<void()> whenDelivered) {
    if (decideWithoutProbe(true) || answerFromCache()) return deliver(whenDelivered);
    HVLog("%s: Checking link %s", linkCheckerName(this).c_str(), logSafe(data_->contentUrl()).c_str());
    startProbe(normaliseFacebookLink(data_->contentUrl()), [this, whenDelivered](const ErrorPtr& error) {
        if (!error) storeInMusicCache(data_);
        deliver(whenDelivered);
    });
}

std::shared_ptr<LinkData> LinkChecker::performSynchronousCheck() {
    if (decideWithoutProbe(false)) return data_;
    if (synchronousCheckWaiting) {
        refuseNestedCheck();
        return data_;
    }
    // The caller's loop turns while it waits: the window draws and takes
    // input, the server's pushes arrive. Whatever runs meanwhile and asks
    // for a check of its own is refused above, so waits never stack up.
    synchronousCheckWaiting = true;
    bool ended = false;
    checkWithSynchronousRules([&ended](const std::shared_ptr<LinkData>&) { ended = true; });
    RunLoop& loop = RunLoop::current();
    while (!ended) loop.runOnce(std::numeric_limits<TimeInterval>::infinity());
    synchronousCheckWaiting = false;
    probe_.reset();
    watchdog_.reset();
    return data_;
}

// The check waiting on this thread can only return once this one has: a
// second wait would hold the first past its time limit, and a third the
// second. This one fails at once instead, as a probe that was not made.
void LinkChecker::refuseNestedCheck() {
    HVLog("%s: Not checking link %s: another check waits", linkCheckerName(this).c_str(),
          logSafe(data_->contentUrl()).c_str());
    data_->setUrlChecked(true);
    data_->setCheckError(
        URLError::make(URLError::Cancelled, data_->contentUrl(), "another link check is waiting on this thread"));
}

void LinkChecker::checkWithSynchronousRules(Completion done) {
    if (decideWithoutProbe(false)) return done(data_);
    HVLog("%s: Checking link %s synchronously", linkCheckerName(this).c_str(), logSafe(data_->contentUrl()).c_str());
    watchdog_ = std::make_unique<TimerEvent>([this, done] { forceEnd(done); });
    watchdog_->schedule(SynchronousCheckLimit);
    startProbe(data_->contentUrl(), [this, done](const ErrorPtr& error) {
        watchdog_->cancel();
        if (!error) storeInMusicCache(data_);
        done(data_);
    });
}

// The caller has waited long enough: it gets the record as it stands, and
// the probe is stopped so that a late answer changes nothing.
void LinkChecker::forceEnd(const Completion& done) {
    HVLog("Link Checker: Force end of check for %s", logSafe(data_->contentUrl()).c_str());
    if (auto probe = std::move(probe_)) probe->cancel();
    done(data_);
}

void LinkChecker::startProbe(const std::string& url, std::function<void(const ErrorPtr& error)> ended) {
    probe_ = std::make_shared<LinkProbe>(data_, [this, ended](const ErrorPtr& error) {
        if (error)
            HVLog("%s: Finished checking link %s with an error: %s", linkCheckerName(this).c_str(),
                  logSafe(data_->contentUrl()).c_str(), logSafe(error->description()).c_str());
        ended(error);
    });
    if (probe_->start(url)) return;
    // No address to probe: the check ends as a failed probe would.
    probe_.reset();
    ErrorPtr error = URLError::make(url.empty() ? URLError::BadURL : URLError::UnsupportedURL, url);
    data_->setUrlChecked(true);
    data_->setCheckError(error);
    ended(error);
}

void LinkChecker::deliver(const std::function<void()>& whenDelivered) {
    if (auto callback = callback_.lock()) callback->getLinkCheckResult(data_);
    if (whenDelivered) whenDelivered();
}

}  // namespace hv
