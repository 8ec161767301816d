#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/links/LinkCheckerCallback.h"
#include "Classes/links/LinkData.h"
#include "Platform/Foundation/Clock.h"

namespace hv {

class LinkProbe;
class TimerEvent;

// One check of one link record: does the music server play the link? The
// link's text is first tried against fixed patterns (schemes, file
// extensions, music services); only when they do not decide does an HTTP
// HEAD probe follow the redirects and judge the final address and MIME type.
//
// Two ways to check:
// - queued: queuedLinkCheckerWithEntry; at most four probes run at once,
//   the others wait their turn; the verdict reaches the callback on the main
//   thread. A music link found before is answered from the result cache.
// - synchronous: a checker made for a link (and the page that held it),
//   which reads no cache and gives up after 12.0 s of hv::Clock. Either the
//   caller waits for it, its loop turning meanwhile (performSynchronousCheck),
//   or the verdict is answered later on the caller's loop
//   (checkWithSynchronousRules), for a caller that holds a decision open.
//
// Completed probes (not failed ones) are stored in the result cache, which
// keeps the last 100 links. Transport failures are no errors for the caller:
// the record comes back with checkError set. A checker that goes away
// cancels its probe, so a late answer changes nothing.
//
// Threads: queued checks belong to the main thread. A synchronous checker
// belongs to the thread that made it; its probe runs on that thread's loop.
class LinkChecker : public std::enable_shared_from_this<LinkChecker> {
public:
    static constexpr size_t MaxConcurrentProbes = 4;
    static constexpr TimeInterval SynchronousCheckLimit = 12.0;

    using Completion = std::function<void(const std::shared_ptr<LinkData>& result)>;

    // Queues a check of the record; the callback hears the verdict unless it
    // is gone by then. The queue holds the checker until it has delivered.
    // nullptr (nothing queued) without a record. Main thread.
    static std::shared_ptr<LinkChecker> queuedLinkCheckerWithEntry(std::shared_ptr<LinkData> entry,
                                                                   std::weak_ptr<LinkCheckerCallback> callback);

    // A checker for a queued check of the record.
    LinkChecker(std::shared_ptr<LinkData> entry, std::weak_ptr<LinkCheckerCallback> callback);
    // A checker for a synchronous check: a new LinkDataWebView holding the
    // link after Facebook unwrapping and the page that held it ("" none).
    LinkChecker(const std::string& url, const std::string& parentLink);
    ~LinkChecker();
    LinkChecker(const LinkChecker&) = delete;
    LinkChecker& operator=(const LinkChecker&) = delete;

    // The queued check's steps: about:, patterns, the cache, else the probe;
    // delivers to the callback on the main thread. Runs at once: the queue
    // calls it when the checker's turn comes.
    void performAsynchronousCheck(std::function<void()> whenDelivered = {});
    // The synchronous check: returns the record once the verdict is in or
    // the time limit has passed. The calling thread's loop keeps turning
    // meanwhile, so its caller must bear being entered again from the loop.
    // One such wait per thread: a check that would wait while another
    // does fails at once (checkError NSURLErrorDomain -999).
    std::shared_ptr<LinkData> performSynchronousCheck();
    // The synchronous check's rules, answered on the calling thread's loop
    // (at once when a pattern decides). Nothing is answered once the
    // checker is gone.
    void checkWithSynchronousRules(Completion done);

    const std::shared_ptr<LinkData>& theData() const { return data_; }
    void setTheData(std::shared_ptr<LinkData> data) { data_ = std::move(data); }

    // The music-link test: the MIME type as given (case counts), else the
    // link's text in lower case against the scheme, file and service
    // patterns.
    static bool isMusicLink(std::string_view link, std::optional<std::string_view> mimeType = std::nullopt);
    // The link a Facebook outbound-link redirector wraps, decoded; any other
    // link as it is.
    static std::string normaliseFacebookLink(const std::string& link);
    // Stores the record in the result cache under its contentUrl.
    static void storeInMusicCache(const std::shared_ptr<LinkData>& entry);

private:
    // The steps before any probe (about:, the patterns); true when they
    // decided. A pattern's verdict is stored in the cache when asked.
    bool decideWithoutProbe(bool storePatternVerdict);
    bool answerFromCache();
    // Probes the link; ended runs once, with the failure (nullptr when an
    // answer ended the probe). A link that cannot be probed ends at once as
    // a failed probe.
    void startProbe(const std::string& url, std::function<void(const ErrorPtr& error)> ended);
    void forceEnd(const Completion& done);
    void refuseNestedCheck();
    void deliver(const std::function<void()>& whenDelivered);

    std::shared_ptr<LinkData> data_;
    std::weak_ptr<LinkCheckerCallback> callback_;
    std::shared_ptr<LinkProbe> probe_;
    std::unique_ptr<TimerEvent> watchdog_;
};

}  // namespace hv
