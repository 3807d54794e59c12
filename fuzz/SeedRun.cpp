// Runs fuzz targets over their seed folders without libFuzzer, for the
// sanitizer build's smoke test:
//
//   fuzz_seed_run TARGET SECONDS FOLDER_OR_FILE...
//
// Every file (folders are walked, sorted, for a repeatable order) goes to
// the target once, until SECONDS have passed. A crash is the sanitizer's
// report; a clean run prints how many inputs it read.

#include "fuzz/FuzzSupport.h"
#include "fuzz/Targets.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QStringList FilesUnder(const QString& path) {
    if (QFileInfo(path).isFile()) return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TARGET SECONDS FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    pixolt::fuzz::EnsureApplication();
    const auto targets = pixolt::fuzz::Targets();
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const auto& t) {
        return std::strcmp(t.name, argv[1]) == 0;
    });
    if (target == targets.end()) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    const qint64 budgetMs = qint64(std::atof(argv[2]) * 1000);
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    for (int i = 3; i < argc && clock.elapsed() < budgetMs; ++i) {
        for (const QString& path : FilesUnder(QString::fromLocal8Bit(argv[i]))) {
            if (clock.elapsed() >= budgetMs) break;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray data = file.readAll();
            target->entry(reinterpret_cast<const std::uint8_t*>(data.constData()),
                          static_cast<std::size_t>(data.size()));
            ++count;
        }
    }
    std::printf("%s: %d inputs in %.1f s\n", target->name, count, clock.elapsed() / 1000.0);
    return count > 0 ? 0 : 1;
}
