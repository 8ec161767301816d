#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVArtworkStack.h"
#include "Classes/server/HVImageLoader.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

class Image;

// Fetches the cover of one list element at a time for the album artwork
// queue: from the replacement images, else from a disk cache in the
// program's own temporary directory ("artcache" by artwork id, "netcache" by image URL,
// one file per image named by the SHA-1 of its key in 256 sub-directories),
// else from the network, as a 150-pixel cover of the server or, for images
// elsewhere, through the online service's image proxy.
//
// Threads: made, given its element and called on the main thread; the look-
// ups, the disk and the network run on one long-lived loader thread with its
// own run loop; every result and error reaches the target on the main
// thread, which the loader thread waits for. Persistent: the queue owns it.
// The program's end stops the loader thread (WorkerThreads::shared()): the
// loads under way stop, and later calls load nothing.
class HVBrowseArtworkLoader : public HVImageLoader {
public:
    static constexpr int kThumbnailEdge = 150;
    static constexpr TimeInterval kLocalAnswerDelay = 0.075;

    // The action receives the image (nullptr when the bytes were no image and
    // no error selector is set) and the element it belongs to.
    using ArtworkSelector =
        Selector<void(const std::shared_ptr<Image>& image, const std::shared_ptr<const HVArtworkStack>& element)>;

    static std::shared_ptr<HVBrowseArtworkLoader> initWithServer(HVServer* server);

    void setTarget(const void* target, ArtworkSelector action, HVErrorSelector error);
    // The next element; sets the path.
    void setElement(std::shared_ptr<const HVArtworkStack> element);
    const std::shared_ptr<const HVArtworkStack>& element() const { return element_; }
    // Starts the load on the loader thread and returns at once.
    void call() override;
    void cancel() override;

    // The server path of an element: its cover for an artwork id, else the
    // album id (an image URL or path) as it stands.
    static std::string artworkPath(const HVArtworkStack& element);
    // Where the element's image is kept on disk; empty when the user has no
    // temporary directory of their own (nothing is kept then).
    static std::string cachePath(const HVArtworkStack& element);
    // Runs work on the loader thread, started on first use; false (work
    // dropped) once the program's end has stopped it.
    static bool postToLoaderThread(std::function<void()> work);

protected:
    explicit HVBrowseArtworkLoader(HVServer* server);

    std::optional<URLRequest> constructRequest() override;

    // The connection's callbacks, on the loader thread. A challenge is
    // answered with the server's credential once, unless the server refused
    // it before, and never with a prompt.
    void didReceiveAuthenticationChallenge(URLConnection& connection,
                                           const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void didReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;
    void connectionDidFinishLoading(URLConnection& connection) override;
    void refuseLongBody(URLConnection& connection) override;

private:
    struct LoaderThread;
    static LoaderThread& loaderThread();
    static void stopLoaderThread(LoaderThread& thread);

    // What the loader thread needs of a load, taken on the main thread.
    struct Job {
        std::shared_ptr<const HVArtworkStack> element;
        std::string cachePath;
        std::string replacementImage;
        std::optional<URLRequest> request;
        bool hasErrorSelector = false;
        // Which call made it: the answers of an earlier call are dropped.
        uint64_t call = 0;
    };

    std::optional<URL> artworkURL() const;
    std::string replacementImageName() const;
    // On the loader thread.
    void load(const std::shared_ptr<const Job>& job);
    // A later answer of this job while it is still the loader's load.
    void answerLater(const std::shared_ptr<const Job>& job, std::function<void()> answer);
    void finishLoad(const Job& job, const std::vector<uint8_t>& bytes, bool fromNetwork);
    static void storeInCache(const std::string& path, const std::vector<uint8_t>& bytes);
    // Ends the running load: what it still had to answer is dropped.
    void stopLoad();
    // On the main thread, waited for.
    void deliverOnMain(const Job& job, const std::shared_ptr<Image>& image);
    void failOnMain(const Job& job, const std::string& text, bool whileBusy);
    // Whether the job's answers still reach the target.
    bool isCurrent(const Job& job) const { return job.call == calls_ && !cancelled_; }

    std::shared_ptr<const HVArtworkStack> element_;
    ArtworkSelector artworkAction_;
    // Calls and cancels so far (main thread).
    uint64_t calls_ = 0;
    // The load running on the loader thread (touched there only).
    std::shared_ptr<const Job> loading_;
};

}  // namespace hv
