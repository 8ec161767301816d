#include "Classes/server/HVBrowseArtworkLoader.h"

#include <future>
#include <mutex>
#include <set>
#include <utility>

#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/values/NSStringHovra.h"
#include "Classes/appstate/ReplacementImages.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Image/Image.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {

namespace {

constexpr const char* kSizeMark = "_0x0_f";
const char* const kImageEndings[] = {".png", ".jpg", ".PNG", ".JPG"};

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string thumbnailSize(const std::string& ending) {
    int edge = HVBrowseArtworkLoader::kThumbnailEdge;
    return "_" + std::to_string(edge) + "x" + std::to_string(edge) + "_f" + ending;
}

// Percent-escaped as the platform escapes a URL text in ASCII, with "/",
// ":", "&" and "?" escaped as well (and "#", which would end the URL).
std::string escapedForProxy(const std::string& text) { return percentEscapedPrintable(text, " \"%<>\\^`{|}/:&?#"); }

// The online service's image proxy, when the service is known.
std::optional<std::string> proxyPrefix() {
    if (!HVSqueezeNetwork::findSqueezeNetwork()) return std::nullopt;
    const HVSqueezeNetwork::Site& site = HVSqueezeNetwork::liveSite();
    return "http://" + site.host + ":" + std::to_string(site.port) + "/public/imageproxy?w=" +
           std::to_string(HVBrowseArtworkLoader::kThumbnailEdge) + "&mode=o&u=";
}

}  // namespace

std::shared_ptr<HVBrowseArtworkLoader> HVBrowseArtworkLoader::initWithServer(HVServer* server) {
    return std::shared_ptr<HVBrowseArtworkLoader>(new HVBrowseArtworkLoader(server));
}

HVBrowseArtworkLoader::HVBrowseArtworkLoader(HVServer* server) : HVImageLoader(server, "", true) {}

// ---- the loader thread

struct HVBrowseArtworkLoader::LoaderThread {
    std::mutex mutex;
    // Null before the thread runs and once it is told to stop: what is
    // posted then is dropped.
    RunLoop* loop = nullptr;
    // The loader thread's own: its delayed answers (replacement images,
    // cache hits), and the loaders with a load under way.
    std::unique_ptr<DelayedCalls> delays;
    std::set<HVBrowseArtworkLoader*> loading;
};

// Started on first use, with a long life: the program's end stops it. The
// start is awaited through a promise, whose state outlives both sides.
HVBrowseArtworkLoader::LoaderThread& HVBrowseArtworkLoader::loaderThread() {
    static LoaderThread* shared = [] {
        auto* made = new LoaderThread;
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> ready = started->get_future();
        bool running = WorkerThreads::shared().start(
            "artwork loader",
            [made, started] {
                RunLoop& loop = RunLoop::current();
                made->delays = std::make_unique<DelayedCalls>(loop);
                {
                    std::lock_guard lock(made->mutex);
                    made->loop = &loop;
                }
                started->set_value();
                loop.run();
            },
            [made] { stopLoaderThread(*made); });
        if (running) ready.wait();
        return made;
    }();
    return *shared;
}

// From the thread that ends the program: the loads under way stop, on the
// loader thread, which then leaves its loop. The loop goes with the thread,
// so nothing is posted to it from here on.
void HVBrowseArtworkLoader::stopLoaderThread(LoaderThread& thread) {
    std::lock_guard lock(thread.mutex);
    RunLoop* loop = std::exchange(thread.loop, nullptr);
    if (!loop) return;
    loop->post([&thread, loop] {
        for (HVBrowseArtworkLoader* loader : std::set(thread.loading)) {
            // Its connection may hold the last reference to it.
            std::shared_ptr<HVJSONRPCRequest> keep = loader->shared_from_this();
            loader->stopLoad();
        }
        thread.delays.reset();
        loop->stop();
    });
}

bool HVBrowseArtworkLoader::postToLoaderThread(std::function<void()> work) {
    LoaderThread& thread = loaderThread();
    std::lock_guard lock(thread.mutex);
    if (!thread.loop) return false;
    thread.loop->post(std::move(work));
    return true;
}

void HVBrowseArtworkLoader::setTarget(const void* target, ArtworkSelector action, HVErrorSelector error) {
    target_ = target;
    artworkAction_ = std::move(action);
    errorAction_ = std::move(error);
}

void HVBrowseArtworkLoader::setElement(std::shared_ptr<const HVArtworkStack> element) {
    element_ = std::move(element);
    setPath(element_ ? artworkPath(*element_) : std::string());
}

std::string HVBrowseArtworkLoader::artworkPath(const HVArtworkStack& element) {
    if (element.artId) return "/music/" + element.artId.description() + "/cover" + thumbnailSize("");
    return element.albumId.description();
}

std::string HVBrowseArtworkLoader::cachePath(const HVArtworkStack& element) {
    std::string temporary = FileSystem::temporaryDirectory();
    if (temporary.empty()) return "";
    std::string key = element.artId ? element.artId.description() : element.albumId.description();
    std::string name = getSHA1Hash(key);
    std::string directory = FileSystem::joinPath(temporary, element.artId ? "artcache" : "netcache");
    return FileSystem::joinPath(FileSystem::joinPath(directory, name.substr(0, 2)), name + ".art");
}

// ---- the request, made on the main thread

std::optional<URL> HVBrowseArtworkLoader::artworkURL() const {
    HVServer* server = liveServer();
    if (!server || !element_) return std::nullopt;
    const URL& base = server->url();
    if (element_->artId) return URL::create(imagePath_, base);
    std::string sized = replacingAll(imagePath_, "{resizeParams}", kSizeMark);
    std::optional<URL> plain = URL::create(replacingAll(imagePath_, "{resizeParams}", ""), base);
    bool hasSizeMark = sized.find(kSizeMark) != std::string::npos;
    if (element_->dontScale) {
        if (hasSizeMark) return URL::create(replacingAll(sized, kSizeMark, "_768x768_f"), base);
        return plain;
    }
    bool onTheServer = plain && plain->host() == base.host() && !dynamic_cast<HVSqueezeNetwork*>(server);
    if (onTheServer) {
        if (hasSizeMark) return URL::create(replacingAll(sized, kSizeMark, thumbnailSize("")), base);
        for (const char* ending : kImageEndings) {
            std::string_view end(ending);
            if (!imagePath_.ends_with(end)) continue;
            return URL::create(imagePath_.substr(0, imagePath_.size() - end.size()) + thumbnailSize(ending), base);
        }
        return plain;
    }
    if (std::optional<std::string> prefix = proxyPrefix()) return URL::create(*prefix + escapedForProxy(imagePath_));
    return plain;
}

std::optional<URLRequest> HVBrowseArtworkLoader::constructRequest() {
    std::optional<URL> url = artworkURL();
    if (!url) return std::nullopt;
    return URLRequest(*url);
}

std::string HVBrowseArtworkLoader::replacementImageName() const {
    if (!element_ || element_->artId) return "";
    std::string key = element_->albumId.description();
    Value table = ReplacementImages::table();
    for (const Value& ending : table.allKeys())
        if (key.ends_with(ending.str())) return table.objectForKey(ending).string();
    return "";
}

// ---- loading

void HVBrowseArtworkLoader::call() {
    cancelled_ = false;
    busy_ = true;
    auto job = std::make_shared<const Job>(Job{element_, element_ ? cachePath(*element_) : std::string(),
                                               replacementImageName(), preparedRequest(), bool(errorAction_),
                                               ++calls_});
    // The posted work keeps the loader until it has run.
    postToLoaderThread([self = std::static_pointer_cast<HVBrowseArtworkLoader>(shared_from_this()), job] {
        self->load(job);
    });
}

void HVBrowseArtworkLoader::load(const std::shared_ptr<const Job>& job) {
    stopLoad();
    loading_ = job;
    loaderThread().loading.insert(this);
    if (!job->replacementImage.empty()) {
        // A missing replacement image falls back to the cache and the network.
        if (std::shared_ptr<Image> image = Image::imageNamed(job->replacementImage)) {
            answerLater(job, [this, image, job] { deliverOnMain(*job, image); });
            return;
        }
    }
    if (std::optional<std::vector<uint8_t>> cached = FileSystem::readFile(job->cachePath)) {
        answerLater(job, [this, job, bytes = std::move(*cached)] { finishLoad(*job, bytes, false); });
        return;
    }
    if (job->request) {
        replyBody_.emplace();
        connection_ = URLConnection::create(*job->request, shared_from_this());
    }
    if (connection_) return;
    stopLoad();
    failOnMain(*job, "[CONN] Cannot connect to server.", true);
}

// Local answers come a moment later, as the network's would; a load that was
// stopped or replaced meanwhile answers nothing. Answered, the load is over.
void HVBrowseArtworkLoader::answerLater(const std::shared_ptr<const Job>& job, std::function<void()> answer) {
    loaderThread().delays->perform(
        "answer", kLocalAnswerDelay,
        [self = std::static_pointer_cast<HVBrowseArtworkLoader>(shared_from_this()), job, answer = std::move(answer)] {
            if (self->loading_ != job) return;
            answer();
            if (self->loading_ == job) self->stopLoad();
        });
}

// The server and its credential belong to the main thread; the connection
// and its challenge to this one.
void HVBrowseArtworkLoader::didReceiveAuthenticationChallenge(
    URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
    std::optional<URLCredential> credential;
    RunLoop::performOnMain(
        [&] {
            if (serverLife_.lock()) credential = server_->URLCredential();
        },
        true);
    if (challenge->previousFailureCount() == 0 &&
        CredentialVerdicts::shared().maySend(challenge->protectionSpace(), credential)) {
        connection.useCredential(*credential, *challenge);
    } else {
        connection.cancelAuthenticationChallenge(*challenge);
    }
}

void HVBrowseArtworkLoader::didReceiveResponse(URLConnection&, const URLResponse& response) {
    replyBody_.emplace();
    if (response.statusCode() == 200) return;
    std::shared_ptr<const Job> job = loading_;
    stopLoad();
    if (job) failOnMain(*job, "[CONN] Connect error, code " + std::to_string(response.statusCode()) + ".", true);
}

void HVBrowseArtworkLoader::didFailWithError(URLConnection& connection, const ErrorPtr& error) {
    if (failedForLength(error)) {
        refuseLongBody(connection);
        return;
    }
    std::shared_ptr<const Job> job = loading_;
    stopLoad();
    if (job) failOnMain(*job, "[CONN] Connect error.", true);
}

void HVBrowseArtworkLoader::connectionDidFinishLoading(URLConnection&) {
    std::vector<uint8_t> bytes = replyBody_ ? std::move(*replyBody_) : std::vector<uint8_t>();
    std::shared_ptr<const Job> job = loading_;
    stopLoad();
    if (job) finishLoad(*job, bytes, true);
}

void HVBrowseArtworkLoader::refuseLongBody(URLConnection&) {
    std::shared_ptr<const Job> job = loading_;
    stopLoad();
    if (job) finishLoad(*job, {}, true);
}

// Only bytes that are an image are kept: what is kept is answered without
// asking the network again. A cover is kept at the thumbnail's size, however
// large the server sent it.
void HVBrowseArtworkLoader::finishLoad(const Job& job, const std::vector<uint8_t>& bytes, bool fromNetwork) {
    std::shared_ptr<Image> image = job.element && job.element->dontScale ? Image::imageWithData(bytes)
                                                                           : Image::imageWithData(bytes, kThumbnailEdge);
    if (image && fromNetwork) storeInCache(job.cachePath, bytes);
    if (image || !job.hasErrorSelector) {
        deliverOnMain(job, image);
    } else {
        failOnMain(job, "[ERR]", false);
    }
}

void HVBrowseArtworkLoader::storeInCache(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (path.empty()) return;
    if (!FileSystem::makeDirectories(path.substr(0, path.rfind('/')))) {
        HVLog("Documents directory not found!");
        return;
    }
    FileSystem::writeFileAtomically(path, bytes);
}

void HVBrowseArtworkLoader::stopLoad() {
    if (connection_) connection_->cancel();
    connection_.reset();
    replyBody_.reset();
    loading_.reset();
    loaderThread().loading.erase(this);
}

void HVBrowseArtworkLoader::cancel() {
    cancelled_ = true;
    busy_ = false;
    ++calls_;
    postToLoaderThread([self = std::static_pointer_cast<HVBrowseArtworkLoader>(shared_from_this())] {
        self->stopLoad();
    });
}

// ---- answers, on the main thread, where the loader's flags and its target
// live; an answer of a cancelled or replaced call changes nothing there.

void HVBrowseArtworkLoader::deliverOnMain(const Job& job, const std::shared_ptr<Image>& image) {
    RunLoop::performOnMain(
        [&] {
            if (!isCurrent(job)) return;
            busy_ = false;
            if (artworkAction_) artworkAction_(image, job.element);
        },
        true);
}

// Connection failures are told while the loader is still busy, "[ERR]" after
// it was collected.
void HVBrowseArtworkLoader::failOnMain(const Job& job, const std::string& text, bool whileBusy) {
    RunLoop::performOnMain(
        [&] {
            if (!isCurrent(job)) return;
            if (!whileBusy) busy_ = false;
            if (errorAction_) {
                if (whileBusy) HVServer::evaluateConnectionError();
                errorAction_(text, this);
            }
            busy_ = false;
        },
        true);
}

}  // namespace hv
