#pragma once

#include "imagelist/Thumbnail.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace pixolt {

// Makes thumbnails on worker threads of its own, for the rows the list wants
// now: the waiting jobs are replaced as a whole each time the rows on show
// change, so rows scrolled away are never made and rows scrolled into view
// go first. Results come back on the queue's thread through `made`. Nothing
// here ever waits for a worker, except the destructor, briefly.
class ThumbnailQueue : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<ThumbnailResult(const ThumbnailJob&)>;

    // `threads` 0: one per processor.
    explicit ThumbnailQueue(QObject* parent = nullptr, int threads = 0,
                            Maker maker = MakeThumbnail);
    // Drops the waiting jobs and gives the workers a moment to finish the
    // ones they hold; a worker held up longer (a stalled network mount) ends
    // on its own later, and its result goes nowhere.
    ~ThumbnailQueue() override;

    // The jobs waiting become `jobs`, the first to be taken first. A job
    // that a worker is already making, for the same row, edits and size, is
    // left out.
    void SetWaiting(std::vector<ThumbnailJob> jobs);
    // Jobs waiting, and jobs waiting or being made.
    int Waiting() const;
    int Unfinished() const;

signals:
    void made(const pixolt::ThumbnailResult& result);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace pixolt
