#include "engine/ads/DesktopAdSdk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/ads/RewardVideoLayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {
// A page without threads runs the service's work on the main thread, inside Pump, in the same
// order and at the same game times as the service thread would.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kServiceThread = false;
#else
constexpr bool kServiceThread = true;
#endif
}  // namespace

// What the main thread and the service thread share. Everything but `settings` (fixed at
// construction) and the atomics is guarded by `m`.
struct DesktopAdSdk::Shared {
    explicit Shared(AdSettings s) : settings(std::move(s)) {}
    const AdSettings settings;

    std::mutex m;
    std::condition_variable cv;
    double clock = 0.0;
    uint64_t pumped = 0;    // pumps asked for by the main thread
    uint64_t answered = 0;  // pumps the service thread has caught up with
    bool stop = false;
    bool busy = false;  // the service thread is running a job
    uint64_t seq = 0;
    // Work of the service thread, by due time, then by order of posting.
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> jobs;
    std::vector<std::function<void()>> toMain;
    std::atomic<bool> ready{false};
    std::atomic<int> outstanding{0};

    // Service thread only.
    float fillCredit = 0.0f;
    int nextAd = 1;

    // Any thread: runs `job` on the service thread once the clock reaches now + delay.
    void Post(float delay, std::function<void()> job) {
        {
            std::lock_guard lock(m);
            jobs.emplace(std::make_pair(clock + delay, seq++), std::move(job));
        }
        cv.notify_all();
    }
    // Service thread: hands `fn` to the main thread's next pump.
    void ToMain(std::function<void()> fn) {
        std::lock_guard lock(m);
        toMain.push_back(std::move(fn));
    }

    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [&] { return stop || answered != pumped || Due(); });
            if (stop) return;
            if (!RunDue(lock)) return;
            if (answered != pumped) {
                answered = pumped;
                cv.notify_all();
            }
        }
    }
    bool Due() const { return !jobs.empty() && jobs.begin()->first.first <= clock; }
    // Runs every job due by the clock, jobs they post included, without the lock held while one
    // runs. False when the service was stopped meanwhile.
    bool RunDue(std::unique_lock<std::mutex>& lock) {
        while (Due()) {
            auto node = jobs.extract(jobs.begin());
            busy = true;
            lock.unlock();
            node.mapped()();
            lock.lock();
            busy = false;
            if (stop) return false;
        }
        return true;
    }
};

namespace {

// A loaded ad of the desktop service. Main thread only; it talks to the service through the
// shared state, which it outlives harmlessly.
class DesktopRewardAd final : public RewardAd, public std::enable_shared_from_this<DesktopRewardAd> {
public:
    DesktopRewardAd(std::weak_ptr<DesktopAdSdk::Shared> shared, int id) : _shared(std::move(shared)), _id(id) {}
    ~DesktopRewardAd() override {
        if (auto* layer = _layer.Get()) layer->Dismiss();
    }

    void SetInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener) override { _listener = std::move(listener); }

    void Show() override {
        if (_disposed || _shown) {
            Log::Warning("ads", Describe() + (_disposed ? " was disposed" : " was shown already") + "; nothing to show");
            return;
        }
        auto shared = _shared.lock();
        if (!shared) return;
        _shown = true;
        // Opening the player is the service's answer, like every other event of a shown ad.
        shared->Post(0.0f, [shared, self = shared_from_this()] { shared->ToMain([self] { self->Open(); }); });
    }

    void Dispose() override {
        _disposed = true;
        _listener.reset();
        if (auto* layer = _layer.Get()) layer->Dismiss();
        _layer = nullptr;
    }
    bool Disposed() const override { return _disposed; }

    std::string Describe() const override { return "RewardAd#" + std::to_string(_id); }

private:
    void Open() {
        if (_disposed) return;
        auto shared = _shared.lock();
        if (!shared || !Engine::HasCurrent()) return;
        std::weak_ptr<DesktopRewardAd> weak = weak_from_this();
        RewardVideoLayer* layer = RewardVideoLayer::Open(shared->settings, [weak](RewardVideoLayer::Event e) {
            if (auto self = weak.lock()) self->OnLayer(e);
        });
        _layer = layer->RefAs<RewardVideoLayer>();
        if (_listener) _listener->OnAdShow();
    }

    // A layer event goes through the service, which answers with the listener's callbacks.
    void OnLayer(RewardVideoLayer::Event e) {
        auto shared = _shared.lock();
        if (!shared || _disposed) return;
        const bool rewarded = _rewarded;
        if (e == RewardVideoLayer::Event::Finished) _rewarded = true;
        shared->Post(0.0f, [shared, e, rewarded, self = shared_from_this()] {
            const AdSettings& s = shared->settings;
            shared->ToMain([self, e, rewarded, type = s.rewardName, extra = s.extra, code = s.videoErrorCode, message = s.videoErrorMessage] {
                auto listener = self->_listener;  // a callback may dispose the ad
                if (!listener) return;
                switch (e) {
                    case RewardVideoLayer::Event::Finished:
                        listener->OnVideoComplete();
                        listener->OnRewardArrived(true, type, extra);
                        break;
                    case RewardVideoLayer::Event::Closed:
                        if (!rewarded) listener->OnVideoSkip();
                        listener->OnAdClose();
                        break;
                    case RewardVideoLayer::Event::Failed:
                        listener->OnVideoError(code, message);
                        listener->OnAdClose();
                        break;
                }
            });
        });
    }

    std::weak_ptr<DesktopAdSdk::Shared> _shared;
    int _id;
    std::shared_ptr<IRewardAdInteractionListener> _listener;
    ComponentRef<RewardVideoLayer> _layer;
    bool _shown = false;
    bool _disposed = false;
    bool _rewarded = false;
};

}  // namespace

DesktopAdSdk::DesktopAdSdk(AdSettings settings) : _shared(std::make_shared<Shared>(std::move(settings))) {
    if (kServiceThread) _thread = std::thread([shared = _shared] { shared->Run(); });
}

DesktopAdSdk::~DesktopAdSdk() {
    {
        std::lock_guard lock(_shared->m);
        _shared->stop = true;
    }
    _shared->cv.notify_all();
    if (_thread.joinable()) _thread.join();
    // Handed-over callbacks may hold ads whose teardown needs the engine; drop them here, on
    // the main thread, while it still exists.
    std::vector<std::function<void()>> dropped;
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> jobs;
    {
        std::lock_guard lock(_shared->m);
        dropped.swap(_shared->toMain);
        jobs.swap(_shared->jobs);
    }
}

const AdSettings& DesktopAdSdk::Settings() const { return _shared->settings; }
bool DesktopAdSdk::IsReady() const { return _shared->ready.load(); }
int DesktopAdSdk::OutstandingLoads() const { return _shared->outstanding.load(); }

void DesktopAdSdk::Init(const AdSdkConfig& config) {
    _config = config;
    _initialised = true;
}

void DesktopAdSdk::Start(InitCallback callback) {
    if (!callback) return;
    auto shared = _shared;
    if (!_initialised || _started) {
        const std::string why = _started ? "the ad service was started already" : "the ad service was not configured (Init) before Start";
        shared->Post(0.0f, [shared, callback, why] { shared->ToMain([callback, why] { callback(false, why); }); });
        return;
    }
    _started = true;
    const bool hasApp = !_config.appId.empty();
    shared->Post(shared->settings.initDelay, [shared, callback, hasApp] {
        const int code = shared->settings.initErrorCode;
        std::string message = "ok";
        bool ok = code == 0 && hasApp;
        if (!hasApp) message = "no application identifier configured";
        else if (code != 0) message = "init failed (" + std::to_string(code) + ")";
        if (ok) shared->ready.store(true);
        shared->ToMain([callback, ok, message] { callback(ok, message); });
    });
}

void DesktopAdSdk::LoadRewardVideoAd(const RewardAdRequest& request, std::shared_ptr<IRewardVideoAdListener> listener) {
    if (!listener) return;
    auto shared = _shared;
    shared->outstanding.fetch_add(1);
    const bool slotOk = !request.slotId.empty();
    shared->Post(shared->settings.loadDelay, [shared, listener = std::move(listener), slotOk]() mutable {
        const AdSettings& s = shared->settings;
        int code = 0;
        std::string message;
        if (!shared->ready.load()) {
            code = 40001;
            message = "the ad service is not ready";
        } else if (!slotOk) {
            code = 40002;
            message = "no rewarded slot configured";
        } else if (s.loadErrorCode != 0) {
            code = s.loadErrorCode;
            message = s.loadErrorMessage;
        } else {
            // A share of fillRate of the loads fills, evenly spread and the same on every run.
            shared->fillCredit += s.fillRate;
            if (shared->fillCredit >= 1.0f - 1e-6f) {
                shared->fillCredit -= 1.0f;
            } else {
                code = s.noFillCode;
                message = s.noFillMessage;
            }
        }
        const int id = code == 0 ? shared->nextAd++ : 0;
        std::weak_ptr<Shared> weak = shared;
        shared->ToMain([shared, weak, listener = std::move(listener), code, message, id] {
            shared->outstanding.fetch_sub(1);
            if (code != 0) {
                listener->OnError(code, message);
                return;
            }
            auto ad = std::make_shared<DesktopRewardAd>(weak, id);
            listener->OnRewardVideoAdLoad(ad);
            listener->OnRewardVideoCached();
            listener->OnRewardVideoCached(ad);
        });
    });
}

void DesktopAdSdk::Pump(double now) {
    std::vector<std::function<void()>> ready;
    {
        std::unique_lock lock(_shared->m);
        _shared->clock = now;
        if (kServiceThread) {
            const uint64_t ticket = ++_shared->pumped;
            _shared->cv.notify_all();
            _shared->cv.wait(lock, [&] { return _shared->answered >= ticket || _shared->stop; });
        } else {
            _shared->RunDue(lock);
        }
        ready.swap(_shared->toMain);
    }
    for (auto& fn : ready) fn();
}

float DesktopAdSdk::DueIn(double now) const {
    std::lock_guard lock(_shared->m);
    // A job being run may hand something over at any moment; answers wait for the next pump.
    if (_shared->busy || !_shared->toMain.empty()) return 0.0f;
    if (_shared->jobs.empty()) return std::numeric_limits<float>::infinity();
    return static_cast<float>(std::max(0.0, _shared->jobs.begin()->first.first - now));
}

}  // namespace engine
