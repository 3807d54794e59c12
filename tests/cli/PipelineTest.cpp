// pixoltx-cli as a step of a pipeline or a cluster job: lists of names,
// subfolders, shards, runs side by side in one folder, JSON lines.

#include "TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <unistd.h>

namespace {

const QString kCli = QStringLiteral(PIXOLT_BINARY_DIR "/pixoltx-cli");

struct CliRun {
    int code = -1;
    QByteArray out;
    QString err;
};

void Start(QProcess& p, const QStringList& args, const QByteArray& input = {}) {
    p.start(kCli, args);
    p.write(input);
    p.closeWriteChannel();
}

CliRun Finish(QProcess& p) {
    CliRun r;
    if (!p.waitForFinished(120000)) return r;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

CliRun RunCli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    Start(p, args, input);
    return Finish(p);
}

// The JSON objects of --json, one a line.
std::vector<QJsonObject> JsonLines(const QByteArray& out) {
    std::vector<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects.push_back(doc.object());
    }
    return objects;
}

void Noise(const QString& path, int w = 12, int h = 9) {
    QImage img(w, h, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, rng->generate() | 0xff000000u);
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
}

// Every file below `folder` by its path there, with its bytes.
std::map<QString, QByteArray> Tree(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = pixolt::test::Contents(path);
    }
    return files;
}

std::vector<std::string> Names(const std::map<QString, QByteArray>& tree) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree)
        names.push_back(name.toStdString());
    return names;
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kCli)) GTEST_SKIP() << "pixoltx-cli not built";
        in = pixolt::test::MakeTempDir();
        out = pixolt::test::MakeTempDir() + "/out";
    }
    // `count` pictures in `in`, p0.png, p1.png, ..., every third in sub/.
    void Pictures(int count, int size = 12) {
        for (int i = 0; i < count; ++i)
            Noise(in + (i % 3 == 2 ? "/sub/p" : "/p") + QString::number(i) + ".png", size, size);
    }
    QString in;
    QString out;
};

} // namespace

TEST_F(PipelineTest, JsonLinesNameEverySourceAndMatchTheFilesWritten) {
    Noise(in + "/wide.png", 40, 20);
    Noise(in + "/tall \"quoted\".png", 10, 30);
    pixolt::test::WriteBytes(in + "/broken.png", "\x89PNG\r\n\x1a\n but no more");
    const QStringList args{"-o",     out, "-f", "png", "-W", "20", "-H", "20", "--keep-proportions",
                           "--json", in};
    const CliRun first = RunCli(args);
    EXPECT_EQ(first.code, 1); // one failed, as without --json
    EXPECT_TRUE(first.err.contains("2 written, 0 skipped, 1 failed")) << first.err.toStdString();
    const std::vector<QJsonObject> lines = JsonLines(first.out);
    ASSERT_EQ(lines.size(), 4u) << first.out.toStdString();
    std::map<QString, QJsonObject> bySource;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        bySource[QFileInfo(lines[i]["source"].toString()).fileName()] = lines[i];

    const QJsonObject broken = bySource["broken.png"];
    EXPECT_EQ(broken["status"].toString(), "failed");
    EXPECT_FALSE(broken["reason"].toString().isEmpty());
    EXPECT_TRUE(broken["output"].isNull());
    for (const char* name : {"wide.png", "tall \"quoted\".png"}) {
        SCOPED_TRACE(name);
        const QJsonObject o = bySource[name];
        EXPECT_EQ(o["status"].toString(), "written");
        EXPECT_TRUE(o["reason"].isNull());
        const QString output = o["output"].toString();
        const QImage written(output);
        ASSERT_FALSE(written.isNull()) << output.toStdString();
        EXPECT_EQ(o["width"].toInt(), written.width());
        EXPECT_EQ(o["height"].toInt(), written.height());
        EXPECT_EQ(o["bytes"].toInteger(), QFileInfo(output).size());
        EXPECT_GE(o["milliseconds"].toInteger(), 0);
    }
    EXPECT_EQ(bySource["wide.png"]["height"].toInt(), 10);
    const QJsonObject summary = lines.back();
    EXPECT_TRUE(summary["summary"].toBool());
    EXPECT_EQ(summary["written"].toInt(), 2);
    EXPECT_EQ(summary["failed"].toInt(), 1);
    EXPECT_EQ(summary["total"].toInt(), 3);

    // A rerun skips, and says which file stood in the way.
    const CliRun again = RunCli(args);
    const std::vector<QJsonObject> skipped = JsonLines(again.out);
    ASSERT_EQ(skipped.size(), 4u);
    int skips = 0;
    for (const QJsonObject& o : skipped)
        if (o["status"].toString() == "skipped") {
            ++skips;
            EXPECT_TRUE(QFileInfo::exists(o["output"].toString()));
        }
    EXPECT_EQ(skips, 2);
}

// With a set, a source's line still tells its first output as before, and
// lists every output; without one, the line is as it was.
TEST_F(PipelineTest, JsonLinesOfASetListEveryOutput) {
    Noise(in + "/a.png", 40, 20);
    pixolt::test::WriteBytes(in + "/broken.png", "\x89PNG\r\n\x1a\n but no more");
    const CliRun run =
        RunCli({"-o", out, "-f", "png", "-W", "20", "--keep-proportions", "--also", "10:jpg",
                "--also", "16x16:webp", "--json", "--srcset", in + "/a.png", in + "/broken.png"});
    EXPECT_EQ(run.code, 1);
    const std::vector<QJsonObject> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out.toStdString();
    const QJsonObject a = lines[0];
    EXPECT_EQ(a["status"].toString(), "written");
    EXPECT_EQ(QFileInfo(a["output"].toString()).fileName(), "a.png");
    EXPECT_EQ(a["width"].toInt(), 20);
    const QJsonArray outputs = a["outputs"].toArray();
    ASSERT_EQ(outputs.size(), 3);
    const struct {
        const char* file;
        const char* format;
        int width, height;
    } expected[] = {
        {"a.png", "png", 20, 10}, {"a-10w.jpg", "jpg", 10, 5}, {"a-16w.webp", "webp", 16, 8}};
    for (int k = 0; k < 3; ++k) {
        const QJsonObject o = outputs[k].toObject();
        EXPECT_EQ(QFileInfo(o["output"].toString()).fileName(), expected[k].file);
        EXPECT_EQ(o["status"].toString(), "written");
        EXPECT_EQ(o["format"].toString(), expected[k].format);
        EXPECT_EQ(o["width"].toInt(), expected[k].width);
        EXPECT_EQ(o["height"].toInt(), expected[k].height);
        EXPECT_EQ(o["bytes"].toInteger(), QFileInfo(out + "/" + expected[k].file).size());
    }
    EXPECT_EQ(a["srcset"].toObject()["image/jpeg"].toString(), "a-10w.jpg 10w");
    // A source that fails fails every output with its one reason.
    const QJsonObject broken = lines[1];
    EXPECT_EQ(broken["status"].toString(), "failed");
    for (const QJsonValue v : broken["outputs"].toArray()) {
        EXPECT_EQ(v.toObject()["status"].toString(), "failed");
        EXPECT_EQ(v.toObject()["reason"].toString(), broken["reason"].toString());
    }
    EXPECT_EQ(run.err.count("broken.png"), 1) << run.err.toStdString();
    EXPECT_EQ(lines[2]["written"].toInt(), 3);
    EXPECT_EQ(lines[2]["failed"].toInt(), 1);

    // Without a set or a byte limit the line has the fields it always had.
    const CliRun plain = RunCli({"-o", out + "-plain", "-f", "png", "--json", in + "/a.png"});
    QStringList keys = JsonLines(plain.out)[0].keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"bytes", "clash", "errno", "frames", "height", "kind",
                                 "milliseconds", "output", "reason", "source", "status",
                                 "truncated", "width", "written_frames"}));
}

// What a script decides by: the failure's kind as a word, and for a read or
// a write the system's error by its name; "reason" stays for people.
TEST_F(PipelineTest, JsonLinesGiveTheKindAndTheSystemsError) {
    Noise(in + "/good.png");
    pixolt::test::WriteBytes(in + "/cut.png", "\x89PNG\r\n\x1a\n but no more");
    pixolt::test::WriteBytes(in + "/notes.png", "not a picture");
    pixolt::test::WriteBytes(in + "/huge.gif",
                             QByteArray("GIF89a\xff\xff\xff\xff\x00\x00\x00;", 14));
    const QByteArray twelve = pixolt::test::Contents(pixolt::test::TestImagesDir() +
                                                     "/jpeg/ok/libjpeg-turbo-monkey12.jpg");
    ASSERT_FALSE(twelve.isEmpty());
    pixolt::test::WriteBytes(in + "/twelve.jpg", twelve);
    // A folder where the output file should be: the write cannot replace
    // it, whoever runs the test (permission bits do not stop root).
    ASSERT_TRUE(QDir().mkpath(in + "/taken/good.png"));

    const struct {
        const char* source;
        QString folder;
        const char* status;
        const char* kind; // null: none
        const char* errnoName;
    } cases[] = {
        {"good.png", out, "written", nullptr, nullptr},
        {"cut.png", out, "failed", "truncated", nullptr},
        {"notes.png", out, "failed", "not-an-image", nullptr},
        {"huge.gif", out, "failed", "too-large", nullptr},
        {"twelve.jpg", out, "failed", "unsupported", nullptr},
        {"missing.png", out, "failed", "cannot-read", "ENOENT"},
        {"good.png", in + "/taken", "failed", "cannot-write", "EISDIR"},
        {"good.png", out, "skipped", "exists", nullptr}, // written by the first run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " to " + c.folder.toStdString());
        QStringList args{"-o", c.folder, "-f", "png", "--json", in + "/" + c.source};
        // Only a replacing write meets the folder; a new file's name is taken.
        if (c.folder.endsWith("/taken"))
            args << "--existing"
                 << "overwrite";
        const CliRun r = RunCli(args);
        const std::vector<QJsonObject> lines = JsonLines(r.out);
        ASSERT_EQ(lines.size(), 2u) << r.out.toStdString() << r.err.toStdString();
        const QJsonObject& o = lines[0];
        EXPECT_EQ(o["status"].toString(), c.status);
        if (c.kind) {
            EXPECT_EQ(o["kind"].toString(), c.kind);
        } else {
            EXPECT_TRUE(o["kind"].isNull()) << o["kind"].toString().toStdString();
        }
        if (c.errnoName) {
            EXPECT_EQ(o["errno"].toString(), c.errnoName);
        } else {
            EXPECT_TRUE(o["errno"].isNull()) << o["errno"].toString().toStdString();
        }
        // The reason is there beside the word, in people's words.
        EXPECT_EQ(o["reason"].isNull(), c.kind == nullptr);
    }
}

TEST_F(PipelineTest, FilesFromTakesAwkwardNamesByTheirBytes) {
    const QByteArray folder = QFile::encodeName(in);
    // Blanks, a line end, and bytes that are no UTF-8.
    const QByteArray blank = folder + "/two  words .png";
    const QByteArray newline = folder + "/line\nend.png";
    const QByteArray latin1 = folder + "/caf\xe9.png";
    const QByteArray given = folder + "/given.png";
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
    }
    for (const QByteArray& name : {blank, newline, latin1, given}) {
        FILE* f = std::fopen(name.constData(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(png.constData(), 1, size_t(png.size()), f);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
        QByteArray listFile; // written to a file and named by --files-from
        int outputs;
    };
    const Case cases[] = {
        {"lines on standard input", {"--files-from", "-"}, blank + "\n" + latin1 + "\n\n", {}, 2},
        {"NUL-separated",
         {"--files-from", "-", "-0"},
         blank + '\0' + newline + '\0' + latin1,
         {},
         3},
        {"a list file and an argument",
         {"-0", QString::fromUtf8(given)},
         {},
         newline + '\0' + latin1 + '\0',
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out).removeRecursively();
        QStringList args{"-o", out, "-f", "bmp", "--original-size", "--json"};
        args << c.args;
        if (!c.listFile.isEmpty()) {
            const QString list = in + "/list.txt";
            pixolt::test::WriteBytes(list, c.listFile);
            args << "--files-from" << list;
        }
        const CliRun r = RunCli(args, c.input);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), c.outputs);
        for (const QJsonObject& o : JsonLines(r.out)) {
            if (o["summary"].toBool()) {
                EXPECT_EQ(o["written"].toInt(), c.outputs);
                continue;
            }
            EXPECT_EQ(o["status"].toString(), "written") << o["source"].toString().toStdString();
            // The one name that is no text comes with its bytes.
            const QByteArray bytes =
                QByteArray::fromBase64(o["source_bytes"].toString().toLatin1());
            EXPECT_EQ(bytes,
                      o["source"].toString().contains(QChar(0xfffd)) ? latin1 : QByteArray());
        }
    }
    // The output of the name that is no text was written from its own file.
    EXPECT_TRUE(QFileInfo::exists(out + "/caf\uFFFD.bmp"));
    EXPECT_TRUE(QFileInfo::exists(out + "/line\nend.bmp"));

    const CliRun missing = RunCli({"-o", out, "--files-from", in + "/no-such-list"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains("cannot read")) << missing.err.toStdString();
}

TEST_F(PipelineTest, RecursiveMirrorsTheTreeUnderTheOutputFolder) {
    Noise(in + "/a.png");
    Noise(in + "/sub/b.png");
    Noise(in + "/sub/deeper/c.png");
    Noise(in + "/empty-of-images/notes.png.txt");
    // An output folder inside the source is not a source of a rerun.
    const QString inside = in + "/converted";
    for (const QString& target : {out, inside}) {
        SCOPED_TRACE(target.toStdString());
        for (int pass = 0; pass < 2; ++pass) {
            const CliRun r = RunCli({"-o", target, "-f", "bmp", "--recursive", in});
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(pass == 0 ? "3 written" : "3 skipped"))
                << r.err.toStdString();
        }
        EXPECT_EQ(Names(Tree(target)),
                  (std::vector<std::string>{"a.bmp", "sub/b.bmp", "sub/deeper/c.bmp"}));
    }
    // Without it, the folder's own files only.
    QDir(out).removeRecursively();
    EXPECT_EQ(RunCli({"-o", out, "-f", "bmp", in}).code, 0);
    EXPECT_EQ(Names(Tree(out)), (std::vector<std::string>{"a.bmp"}));
}

// A folder's sources come in the window's order of an added folder: each
// folder's files by name in natural order, then its subfolders.
TEST_F(PipelineTest, FolderSourcesComeInNaturalOrder) {
    for (const char* name :
         {"b10.png", "z.png", "b2.png", "B3.png", "sub/a10.png", "sub/a.png", "sub/a9.png"})
        Noise(in + "/" + name);
    const CliRun r = RunCli({"-o", out, "-f", "bmp", "--recursive", "--dry-run", in});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QStringList sources;
    for (const QString& line : QString::fromLocal8Bit(r.out).split('\n', Qt::SkipEmptyParts))
        sources << QDir(in).relativeFilePath(line.section(" -> ", 0, 0));
    EXPECT_EQ(sources, (QStringList{"b2.png", "B3.png", "b10.png", "z.png", "sub/a.png",
                                    "sub/a9.png", "sub/a10.png"}));
}

// The shard of a path is fixed for good: shards of one job may be run by
// different versions of the program.
TEST_F(PipelineTest, ShardsSplitTheSourcesByAStableHash) {
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        Noise(in + "/" + name + ".png");
    Noise(in + "/sub/g.png");
    Noise(in + "/sub/h.png");
    // 64-bit FNV-1a of the path below the folder argument, modulo 4.
    const std::vector<std::vector<std::string>> expected{
        {"b.bmp", "f.bmp"}, {"a.bmp", "e.bmp"}, {"d.bmp", "sub/g.bmp"}, {"c.bmp", "sub/h.bmp"}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        QDir(out).removeRecursively();
        const CliRun r =
            RunCli({"-o", out, "-f", "bmp", "-r", "--shard", QStringLiteral("%1/4").arg(k), in});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(Names(Tree(out)), expected[k]);
    }
    for (const char* bad : {"4/4", "-1/4", "1/0", "1", "a/b", "1/2/3"}) {
        const CliRun r = RunCli({"-o", out, "--shard", bad, in});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_TRUE(r.err.contains("--shard")) << r.err.toStdString();
    }
}

TEST_F(PipelineTest, ShardsRunAtOnceIntoOneFolderConvertEverySourceOnce) {
    Pictures(12);
    const QString single = pixolt::test::MakeTempDir() + "/single";
    const QStringList common{"-f", "png", "-W", "8", "-H", "8", "-r", "--json", in};
    ASSERT_EQ(RunCli(QStringList{"-o", single} + common).code, 0);

    QProcess shards[3];
    for (int k = 0; k < 3; ++k)
        Start(shards[k], QStringList{"-o", out, "--shard", QStringLiteral("%1/3").arg(k)} + common);
    int written = 0;
    for (QProcess& p : shards) {
        const CliRun r = Finish(p);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        written += JsonLines(r.out).back()["written"].toInt();
    }
    EXPECT_EQ(written, 12); // none twice, none renamed or skipped
    EXPECT_EQ(Tree(out), Tree(single));
}

TEST_F(PipelineTest, AKilledRunRunAgainCompletesTheSet) {
    Pictures(30, 200);
    const QStringList args{"-o", out, "-f", "png", "--original-size", "-j", "1", "-r", in};
    const QString single = pixolt::test::MakeTempDir() + "/single";
    QStringList once = args;
    once[1] = single;
    ASSERT_EQ(RunCli(once).code, 0);

    QProcess p;
    Start(p, args);
    // Killed once it has written something, as a machine that goes away.
    for (int i = 0; i < 4000 && Tree(out).empty(); ++i)
        QThread::msleep(1);
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
    const size_t before = Tree(out).size();
    EXPECT_LE(before, 30u);

    const CliRun again = RunCli(args + QStringList{"--json"});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    const QJsonObject summary = JsonLines(again.out).back();
    EXPECT_EQ(summary["skipped"].toInt(), int(before));
    EXPECT_EQ(summary["written"].toInt(), 30 - int(before));
    // Whole files only, and no half-written one left behind.
    EXPECT_EQ(Tree(out), Tree(single));
}

TEST_F(PipelineTest, RenamingRunsAtOnceGiveDistinctNamesAndLoseNothing) {
    for (int i = 0; i < 6; ++i)
        Noise(in + QStringLiteral("/p%1.png").arg(i), 64, 64);
    constexpr int kRuns = 4;
    QProcess runs[kRuns];
    for (QProcess& p : runs)
        Start(p,
              {"-o", out, "-f", "png", "--original-size", "--existing", "rename", "-j", "1", in});
    for (QProcess& p : runs)
        EXPECT_EQ(Finish(p).code, 0);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        const QString base = QStringLiteral("p%1").arg(i);
        expected.push_back((base + ".png").toStdString());
        for (int n = 1; n < kRuns; ++n)
            expected.push_back((base + QStringLiteral("_new_%1.png").arg(n)).toStdString());
        // Every copy is a whole picture of its source.
        const QImage source(in + "/" + base + ".png");
        for (const QString& name :
             {base + ".png", base + QStringLiteral("_new_%1.png").arg(kRuns - 1)})
            EXPECT_EQ(QImage(out + "/" + name).convertToFormat(source.format()), source);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(Tree(out)), expected);
}

TEST_F(PipelineTest, DryRunNamesTheOutputsAndWritesNothing) {
    Noise(in + "/a.png");
    Noise(in + "/a.jpg");
    Noise(in + "/b.png");
    struct Case {
        const char* existing;
        std::vector<std::pair<std::string, std::string>> plan; // status, output name
    };
    // b.bmp is there; a.png and a.jpg both make a.bmp. The second a.bmp is
    // this run's own output, never an existing file: whatever --existing
    // says, it gets a numbered name.
    const Case cases[] = {
        {"skip",
         {{"would-write", "a.bmp"}, {"would-write", "a_new_1.bmp"}, {"would-skip", "b.bmp"}}},
        {"rename",
         {{"would-write", "a.bmp"},
          {"would-write", "a_new_1.bmp"},
          {"would-write", "b_new_1.bmp"}}},
        {"overwrite",
         {{"would-write", "a.bmp"}, {"would-write", "a_new_1.bmp"}, {"would-write", "b.bmp"}}},
    };
    const QString existing = pixolt::test::MakeTempDir();
    pixolt::test::WriteBytes(existing + "/b.bmp", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        const CliRun r = RunCli(
            {"-o", existing, "-f", "bmp", "--existing", c.existing, "--dry-run", "--json", in});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const std::vector<QJsonObject> lines = JsonLines(r.out);
        ASSERT_EQ(lines.size(), c.plan.size() + 1);
        for (size_t i = 0; i < c.plan.size(); ++i) {
            EXPECT_EQ(lines[i]["status"].toString().toStdString(), c.plan[i].first);
            EXPECT_EQ(QFileInfo(lines[i]["output"].toString()).fileName().toStdString(),
                      c.plan[i].second);
            // A planned skip says why as the run's skip does.
            if (c.plan[i].first == "would-skip") {
                EXPECT_EQ(lines[i]["kind"].toString(), "exists");
            } else {
                EXPECT_TRUE(lines[i]["kind"].isNull());
            }
            // The clash names the output that took the name.
            EXPECT_EQ(QFileInfo(lines[i]["clash"].toString()).fileName().toStdString(),
                      i == 1 ? "a.bmp" : "");
        }
        EXPECT_TRUE(r.err.contains("a.bmp is the output of an earlier source; would write"))
            << r.err.toStdString();
    }
    EXPECT_EQ(Names(Tree(existing)), (std::vector<std::string>{"b.bmp"}));
    const CliRun text = RunCli({"-o", out, "--dry-run", in + "/b.png"});
    EXPECT_EQ(QString::fromLocal8Bit(text.out), in + "/b.png -> " + out + "/b.jpg\n");
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Two job slots of GNU parallel stand for two machines, each running one
// shard, as the README shows it.
TEST_F(PipelineTest, DryRunNamesEveryOutputOfASet) {
    Noise(in + "/a.png", 40, 20);
    QDir().mkpath(out);
    pixolt::test::WriteBytes(out + "/a-10w.jpg", "there");
    const CliRun run = RunCli({"-o", out, "-f", "png", "-W", "20", "--keep-proportions", "--also",
                               "10:jpg", "--also", "16x16:webp", "--dry-run", in + "/a.png"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QString source = in + "/a.png";
    EXPECT_EQ(QString::fromUtf8(run.out), source + " -> " + out + "/a.png\n" + source +
                                              " skipped: " + out + "/a-10w.jpg\n" + source +
                                              " -> " + out + "/a-16w.webp\n");
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"a-10w.jpg"});
}

TEST_F(PipelineTest, GnuParallelRunsTheShards) {
    const QString parallel = QStandardPaths::findExecutable("parallel");
    if (parallel.isEmpty()) GTEST_SKIP() << "GNU parallel not installed";
    Pictures(9);
    const QString single = pixolt::test::MakeTempDir() + "/single";
    ASSERT_EQ(RunCli({"-o", single, "-f", "png", "-r", in}).code, 0);
    QProcess p;
    p.setProgram(parallel);
    p.setArguments({"--will-cite", "-j", "2", "--halt", "now,fail=1", kCli, "-r", "-f", "png",
                    "--quiet", "--shard", "{}/2", "-o", out, in, ":::", "0", "1"});
    p.start();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(Tree(out), Tree(single));
}
