#include "imagelist/ThumbnailQueue.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pixolt {

namespace {

bool SameWork(const ThumbnailJob& a, const ThumbnailJob& b) {
    return a.row == b.row && a.box == b.box && a.edits == b.edits && a.path == b.path &&
           bool(a.cache) == bool(b.cache);
}

} // namespace

// What the workers and the queue share; it outlives the queue while a worker
// still runs.
struct ThumbnailQueue::Shared {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable ended;
    std::deque<ThumbnailJob> waiting;
    std::vector<ThumbnailJob> running;
    ThumbnailQueue* receiver = nullptr;
    Maker maker;
    int maxThreads = 1;
    int threads = 0; // started and not yet ended
    bool closed = false;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return closed || !waiting.empty(); });
            if (closed) break;
            ThumbnailJob job = std::move(waiting.front());
            waiting.pop_front();
            running.push_back(job);
            lock.unlock();
            ThumbnailResult result = maker(job);
            lock.lock();
            const auto it = std::find_if(running.begin(), running.end(),
                                         [&](const ThumbnailJob& j) { return SameWork(j, job); });
            if (it != running.end()) running.erase(it);
            if (receiver) {
                ThumbnailQueue* to = receiver;
                QMetaObject::invokeMethod(
                    to, [to, result = std::move(result)] { emit to->made(result); },
                    Qt::QueuedConnection);
            }
        }
        --threads;
        ended.notify_all();
    }
};

ThumbnailQueue::ThumbnailQueue(QObject* parent, int threads, Maker maker)
    : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->receiver = this;
    shared_->maker = std::move(maker);
    shared_->maxThreads = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
}

ThumbnailQueue::~ThumbnailQueue() {
    std::unique_lock lock(shared_->mutex);
    shared_->closed = true;
    shared_->receiver = nullptr;
    shared_->waiting.clear();
    shared_->work.notify_all();
    shared_->ended.wait_for(lock, std::chrono::seconds(2),
                            [this] { return shared_->threads == 0; });
}

void ThumbnailQueue::SetWaiting(std::vector<ThumbnailJob> jobs) {
    std::lock_guard lock(shared_->mutex);
    Shared& s = *shared_;
    s.waiting.clear();
    for (ThumbnailJob& job : jobs) {
        const bool beingMade = std::any_of(s.running.begin(), s.running.end(),
                                           [&](const ThumbnailJob& j) { return SameWork(j, job); });
        if (!beingMade) s.waiting.push_back(std::move(job));
    }
    // Workers start as the work first asks for them and then stay for the
    // queue's life, idle while nothing waits.
    const int wanted = std::min<int>(s.maxThreads, int(s.waiting.size() + s.running.size()));
    for (; s.threads < wanted; ++s.threads)
        std::thread([shared = shared_] { shared->Run(); }).detach();
    s.work.notify_all();
}

int ThumbnailQueue::Waiting() const {
    std::lock_guard lock(shared_->mutex);
    return int(shared_->waiting.size());
}

int ThumbnailQueue::Unfinished() const {
    std::lock_guard lock(shared_->mutex);
    return int(shared_->waiting.size() + shared_->running.size());
}

} // namespace pixolt
