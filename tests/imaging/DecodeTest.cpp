// The decoders against the public conformance and hostile images beside the
// project: every "ok" file decodes at its listed size, every "reject" file
// gives an error with a reason, and no file crashes, hangs or runs away with
// memory (the "either" files may go both ways).

#include "TestEnv.h"

#include "imaging/Decode.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace pixolt;

namespace {

struct Row {
    QString file;
    QString format;
    QString expect; // ok, reject, either
    QSize size;
};

std::vector<Row> Manifest() {
    std::vector<Row> rows;
    QFile f(test::TestImagesDir() + "/manifest.tsv");
    if (!f.open(QIODevice::ReadOnly)) return rows;
    QTextStream in(&f);
    in.readLine(); // header
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split('\t');
        if (cells.size() < 5) continue;
        Row r{cells[0], cells[1], cells[2], {}};
        if (!cells[3].isEmpty()) r.size = QSize(cells[3].toInt(), cells[4].toInt());
        rows.push_back(r);
    }
    return rows;
}

struct Outcome {
    DecodedImage decoded;
    ImageHeader header;
    qint64 ms = 0;
};

// Holds the address space of this process below a bound while it lives, so
// that a decoder that ignores a file's declared size fails instead of taking
// the machine's memory. Sanitizer builds reserve huge shadow areas and cannot
// run under such a bound.
class AddressSpaceBound {
public:
    explicit AddressSpaceBound(rlim_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
        if (getrlimit(RLIMIT_AS, &old_) == 0) {
            rlimit bounded = old_;
            if (bounded.rlim_max == RLIM_INFINITY || bounded.rlim_max > bytes)
                bounded.rlim_cur = bytes;
            active_ = setrlimit(RLIMIT_AS, &bounded) == 0;
        }
#else
        Q_UNUSED(bytes);
#endif
    }
    ~AddressSpaceBound() {
        if (active_) setrlimit(RLIMIT_AS, &old_);
    }

private:
    rlimit old_{};
    bool active_ = false;
};

bool Is32Bit(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

TEST(DecodeManifest, EveryFileGivesTheExpectedOutcome) {
    const std::vector<Row> rows = Manifest();
    ASSERT_GT(rows.size(), 500u) << "manifest not found under "
                                 << qPrintable(test::TestImagesDir());

    // Several files at once on the thread pool, as the engine decodes.
    std::vector<Outcome> outcomes;
    {
        AddressSpaceBound bound(rlim_t(6) << 30);
        outcomes = QtConcurrent::blockingMapped<std::vector<Outcome>>(rows, [](const Row& r) {
            const QString path = test::TestImagesDir() + "/" + r.file;
            Outcome o;
            QElapsedTimer t;
            t.start();
            o.decoded = DecodeImage(path);
            o.ms = t.elapsed();
            o.header = ReadImageHeader(path);
            return o;
        });
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(qPrintable(r.file + " [" + r.expect + "]: " + o.decoded.error));
        EXPECT_LT(o.ms, 20'000) << "decoding took too long";
        if (o.decoded.ok()) {
            EXPECT_TRUE(o.decoded.error.isEmpty());
            EXPECT_TRUE(Is32Bit(o.decoded.image)) << o.decoded.image.format();
        } else {
            EXPECT_FALSE(o.decoded.error.isEmpty()) << "failure without a reason";
        }
        if (r.expect == "ok") {
            ASSERT_TRUE(o.decoded.ok());
            EXPECT_EQ(o.decoded.image.size(), r.size);
            EXPECT_EQ(o.decoded.sourceSize, r.size);
            EXPECT_TRUE(o.header.ok()) << qPrintable(o.header.error);
            EXPECT_EQ(o.header.size, r.size);
            EXPECT_EQ(QString::fromLatin1(o.header.format), r.format);
        } else if (r.expect == "reject") {
            EXPECT_FALSE(o.decoded.ok());
        } else if (o.decoded.ok() && r.size.isValid()) {
            // A file some tools decode: when we decode it too, at its size.
            EXPECT_EQ(o.decoded.image.size(), r.size);
        }
    }
}
