// What the quality search under a byte limit costs: for every photo, drawn
// once at the output width, the encodes each limit takes in each format,
// whether the limit was met, and (with --verify) whether the quality found is
// the highest that fits, by encoding every quality from the asked one down.
// Also the slope of log(bytes) along the encoder's scale the photos show,
// against the one the search starts from (QualityScaleOf), and with
// --curve the size at every quality, to see which scale fits.
//
//   bytelimit_bench [-W WIDTH] [-j N] [--formats jpg,webp,avif] [--verify] PHOTO...
#include "convert/ConvertImage.h"
#include "imaging/EncodeQuality.h"
#include "imaging/Formats.h"
#include "job/JobWords.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace pixolt;

namespace {

struct Limit {
    const char* name;
    double ofAsked; // a share of the size at the asked quality; 0: `bytes`
    qint64 bytes;
};

// Limits people give (an upload form's) and limits that each photo misses
// at the asked quality by a known share.
constexpr Limit kLimits[] = {
    {"200 KiB", 0, 200 * 1024}, {"500 KiB", 0, 500 * 1024}, {"90% of asked", 0.9, 0},
    {"60% of asked", 0.6, 0},   {"30% of asked", 0.3, 0},   {"2 KiB (missed)", 0, 2 * 1024},
};
constexpr int kLimitCount = int(sizeof kLimits / sizeof kLimits[0]);

struct Tally {
    int cases = 0;
    int encodes = 0;
    int most = 0;
    int met = 0;
    int searched = 0; // the asked quality did not fit
    int exact = 0;    // with --verify: the highest quality that fits
    int verified = 0;
};

struct FormatRun {
    QString word;
    int format = 0;
    int asked = 0;
    Tally tally[kLimitCount];
    double slopeSum = 0;
    int slopes = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int width = 1920;
    int jobs = int(std::thread::hardware_concurrency());
    bool verify = false;
    bool curve = false;
    QStringList formats{QStringLiteral("jpg"), QStringLiteral("webp"), QStringLiteral("avif")};
    std::vector<QString> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-W") && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-j") && i + 1 < argc)
            jobs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--formats") && i + 1 < argc)
            formats = QString::fromLatin1(argv[++i]).split(QLatin1Char(','));
        else if (!std::strcmp(argv[i], "--verify"))
            verify = true;
        else if (!std::strcmp(argv[i], "--curve"))
            curve = true;
        else
            files.push_back(QString::fromLocal8Bit(argv[i]));
    }
    if (files.empty() || width <= 0 || jobs <= 0) {
        std::fprintf(stderr, "usage: bytelimit_bench [-W WIDTH] [-j N] [--formats jpg,webp,avif] "
                             "[--verify] PHOTO...\n");
        return 2;
    }
    std::vector<FormatRun> runs;
    for (const QString& word : formats) {
        FormatRun run;
        run.word = word;
        run.format = FormatNumberOfWord(word);
        // The qualities W8 and the converter's default ask for.
        run.asked = word == QLatin1String("webp") ? 75 : word == QLatin1String("avif") ? 60 : 80;
        if (run.format < 0) {
            std::fprintf(stderr, "no such format: %s\n", qPrintable(word));
            return 2;
        }
        runs.push_back(run);
    }

    if (curve) {
        // The size at every quality, photo by photo, to see which model fits.
        for (const QString& file : files) {
            RowJob job;
            job.path = file;
            job.job.size.width = width;
            job.job.size.keepProportions = true;
            job.job.stripInfo = true;
            const RenderedRow row = RenderRow(job);
            for (const FormatRun& run : runs) {
                std::vector<qint64> sizes(101);
                std::vector<std::thread> threads;
                std::atomic<int> q{1};
                for (int j = 0; j < jobs; ++j)
                    threads.emplace_back([&] {
                        for (int at; (at = q++) <= 100;) {
                            EncoderSettings s;
                            s.jpegQuality = at;
                            sizes[at] =
                                EncodeOutput(row.frame, run.format, s, row.iconSize, nullptr)
                                    .size();
                        }
                    });
                for (auto& t : threads)
                    t.join();
                std::printf("%s %s", qPrintable(file), qPrintable(run.word));
                for (int at = 1; at <= 100; ++at)
                    std::printf(" %lld", (long long)sizes[at]);
                std::printf("\n");
            }
        }
        return 0;
    }
    std::mutex mutex;
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < files.size();) {
                RowJob job;
                job.path = files[i];
                job.job.size.width = width;
                job.job.size.keepProportions = true;
                job.job.stripInfo = true;
                const RenderedRow row = RenderRow(job);
                if (row.failure.failed()) {
                    std::fprintf(stderr, "%s: cannot render\n", qPrintable(files[i]));
                    continue;
                }
                for (FormatRun& run : runs) {
                    EncoderSettings settings;
                    settings.jpegQuality = run.asked;
                    const auto sizeAt = [&](int quality) {
                        EncoderSettings at = settings;
                        at.jpegQuality = quality;
                        return qint64(
                            EncodeOutput(row.frame, run.format, at, row.iconSize, nullptr).size());
                    };
                    const qint64 asked = sizeAt(run.asked);
                    const qint64 lower = sizeAt(run.asked - 10);
                    Tally found[kLimitCount];
                    for (int l = 0; l < kLimitCount; ++l) {
                        const Limit& limit = kLimits[l];
                        EncoderSettings held = settings;
                        held.maxBytes =
                            limit.ofAsked > 0 ? qint64(limit.ofAsked * asked) : limit.bytes;
                        EncodeOutcome outcome;
                        const QByteArray bytes = EncodeOutput(row.frame, run.format, held,
                                                              row.iconSize, nullptr, {}, &outcome);
                        Tally& t = found[l];
                        t.cases = 1;
                        t.encodes = outcome.encodes;
                        t.most = outcome.encodes;
                        t.met = outcome.limitMissed ? 0 : 1;
                        t.searched = asked > held.maxBytes ? 1 : 0;
                        if (verify) {
                            // The highest quality that fits, asked for one by one.
                            // When none fits, the lowest the search may end at (of
                            // AVIF qualities that encode alike, the highest).
                            int best =
                                QualityScaleOf(FindOutput(run.format)->format->name, run.asked)
                                    .qualities.front();
                            for (int q = run.asked; q >= kLowestSearchQuality; --q)
                                if (sizeAt(q) <= held.maxBytes) {
                                    best = q;
                                    break;
                                }
                            t.verified = 1;
                            t.exact = best == outcome.quality ? 1 : 0;
                            if (!t.exact)
                                std::fprintf(stderr, "%s %s %s: found q%d, highest that fits q%d\n",
                                             qPrintable(files[i]), qPrintable(run.word), limit.name,
                                             outcome.quality, best);
                        }
                        (void)bytes;
                    }
                    std::lock_guard lock(mutex);
                    for (int l = 0; l < kLimitCount; ++l) {
                        Tally& t = run.tally[l];
                        t.cases += found[l].cases;
                        t.encodes += found[l].encodes;
                        t.most = std::max(t.most, found[l].most);
                        t.met += found[l].met;
                        t.searched += found[l].searched;
                        t.exact += found[l].exact;
                        t.verified += found[l].verified;
                    }
                    const QualityScale scale =
                        QualityScaleOf(FindOutput(run.format)->format->name, run.asked);
                    const auto position = [&scale](int quality) {
                        for (size_t k = 0; k < scale.qualities.size(); ++k)
                            if (scale.qualities[k] >= quality) return scale.positions[k];
                        return scale.positions.back();
                    };
                    const double span = position(run.asked) - position(run.asked - 10);
                    if (asked > 0 && lower > 0 && span > 0) {
                        run.slopeSum += std::log(double(asked) / double(lower)) / span;
                        ++run.slopes;
                    }
                }
            }
        });
    for (auto& t : pool)
        t.join();

    std::printf("%zu photos at %d wide, %d threads\n", files.size(), width, jobs);
    for (const FormatRun& run : runs) {
        const OutputFormat* o = FindOutput(run.format);
        const QualityScale scale = QualityScaleOf(o->format->name, run.asked);
        std::printf("\n%s q%d: log(bytes) per unit of its scale from q%d to q%d %.3f on the "
                    "photos; the search starts from %.3f\n",
                    qPrintable(run.word), run.asked, run.asked - 10, run.asked,
                    run.slopes ? run.slopeSum / run.slopes : 0.0, scale.growth);
        std::printf("  %-16s %8s %8s %6s %9s %7s\n", "limit", "encodes", "most", "met", "searched",
                    verify ? "exact" : "");
        double all = 0;
        int cases = 0;
        for (int l = 0; l < kLimitCount; ++l) {
            const Tally& t = run.tally[l];
            all += t.encodes;
            cases += t.cases;
            std::printf(
                "  %-16s %8.2f %8d %3d/%-3d %8d %s\n", kLimits[l].name,
                t.cases ? double(t.encodes) / t.cases : 0.0, t.most, t.met, t.cases, t.searched,
                verify ? qPrintable(QStringLiteral("%1/%2").arg(t.exact).arg(t.verified)) : "");
        }
        std::printf("  %-16s %8.2f  (mean encodes over every photo and limit)\n", "all",
                    cases ? all / cases : 0.0);
    }
    return 0;
}
