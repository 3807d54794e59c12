#include "convert/OutputSet.h"

#include "imageops/Orientation.h"
#include "lang/Language.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace pixolt {

SizeRules WidthWide(const SizeRules& job, qint32 width) {
    SizeRules rules = job;
    rules.mode = SizeMode::Rules;
    rules.width = width;
    rules.keepProportions = true;
    rules.fixedHeight = false;
    rules.originalSize = false;
    return rules;
}

SizeRules BoxInJobMode(const SizeRules& job, qint32 width, qint32 height) {
    SizeRules rules = job;
    if (rules.mode != SizeMode::Rules && !UsesBox(rules.mode)) rules.mode = SizeMode::Fit;
    rules.width = width;
    rules.height = height;
    return rules;
}

QString SetOutputName(const QString& sourcePath, const QString& folder, const NamingOptions& naming,
                      const SetOutput& output, QSize frameSize) {
    const std::optional<SetNameTemplate> name = SetNameTemplate::Parse(output.name, nullptr);
    if (!name) return {};
    return folder + QDir::separator() +
           name->Expand({OutputBaseName(sourcePath, naming), frameSize,
                         OutputExtension(sourcePath, output.formatIndex)});
}

QString SetOutputNameAfter(const QString& firstName, const QString& sourcePath, int firstFormat,
                           const SetOutput& output, QSize frameSize) {
    const std::optional<SetNameTemplate> name = SetNameTemplate::Parse(output.name, nullptr);
    const qsizetype start = firstName.lastIndexOf(QDir::separator()) + 1;
    QString base = firstName.mid(start);
    base.chop(OutputExtension(sourcePath, firstFormat).size());
    if (!name || base.isEmpty()) return {};
    return firstName.left(start) +
           name->Expand({base, frameSize, OutputExtension(sourcePath, output.formatIndex)});
}

std::vector<QSize> SetFrameSizes(const SizeRules& size, const std::vector<SetOutput>& outputs,
                                 QSize source, qint32 angle) {
    std::vector<QSize> sizes;
    auto add = [&](const SizeRules& rules) {
        const TargetSizeResult t = TargetSize(rules, source);
        sizes.push_back(t.ok() ? OrientedFrameSize(angle, t.size.width(), t.size.height())
                               : QSize());
    };
    add(size);
    for (const SetOutput& o : outputs)
        add(o.size);
    return sizes;
}

std::optional<SetClash> FindSetClash(const SizeRules& size, int formatIndex,
                                     const NamingOptions& naming, qint32 angle,
                                     const std::vector<SetOutput>& outputs) {
    qint32 largest = std::max(size.width, size.height);
    for (const SetOutput& o : outputs)
        largest = std::max({largest, o.size.width, o.size.height});
    const qint32 a = largest + 1;
    // A source of the first format's own extension: the names of outputs in
    // each source's own format then compare as they would.
    const QString source = QStringLiteral("photo.jpg");
    for (const QSize probe : {QSize(3 * a, 2 * a), QSize(2 * a, 3 * a), QSize(3 * a, 3 * a)}) {
        const std::vector<QSize> frames = SetFrameSizes(size, outputs, probe, angle);
        std::vector<QString> names;
        names.push_back(frames[0].isEmpty()
                            ? QString()
                            : BuildOutputName(source, QString(), formatIndex, naming));
        for (size_t k = 0; k < outputs.size(); ++k)
            names.push_back(frames[k + 1].isEmpty() ? QString()
                                                    : SetOutputName(source, QString(), naming,
                                                                    outputs[k], frames[k + 1]));
        for (size_t j = 1; j < names.size(); ++j)
            for (size_t i = 0; i < j; ++i)
                if (!names[i].isEmpty() && names[i] == names[j])
                    return SetClash{int(i), int(j), names[j].mid(1)};
    }
    return std::nullopt;
}

QSize SetDecodeTarget(const std::vector<QSize>& targets) {
    QSize target;
    for (const QSize t : targets) {
        if (t.isEmpty()) continue;
        target = target.isEmpty() ? t : target.expandedTo(t);
    }
    return target;
}

// Runs work(0) to work(n - 1) on this thread and on threads of `pool` that
// are free meanwhile (a set's encodes: a large photo's eight outputs need not
// wait for one thread). This thread takes the items nobody took, so it never
// waits for a helper that has not started: no deadlock while every thread
// of the pool spreads its own row. A helper that starts late finds nothing
// left and ends.
void SpreadWork(QThreadPool* pool, int n, const std::function<void(int)>& work) {
    if (!pool || n <= 1) {
        for (int i = 0; i < n; ++i)
            work(i);
        return;
    }
    struct Shared {
        std::function<void(int)> work;
        int n = 0;
        std::atomic<int> next{0};
        int done = 0;
        std::mutex mutex;
        std::condition_variable finished;
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    shared->n = n;
    auto take = [](Shared& s) {
        for (int i = s.next.fetch_add(1); i < s.n; i = s.next.fetch_add(1)) {
            s.work(i);
            std::lock_guard lock(s.mutex);
            if (++s.done == s.n) s.finished.notify_all();
        }
    };
    // Ahead of the rows waiting to be rendered: a row's outputs first.
    for (int i = 1; i < n; ++i)
        pool->start([shared, take] { take(*shared); }, 1);
    take(*shared);
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->n; });
}

QString LimitMissedText(qint64 bytes, qint64 limit, int quality, int languageIndex) {
    if (quality <= 0) return LangText("LimitMissedPlainLng", languageIndex).arg(bytes).arg(limit);
    return LangText("LimitMissedLng", languageIndex).arg(bytes).arg(limit).arg(quality);
}

} // namespace pixolt
