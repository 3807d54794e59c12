#include "cli/CliOptions.h"

#include "convert/ConvertTexts.h"
#include "imaging/Formats.h"
#include "lang/Language.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <optional>

namespace pixolt::cli {

namespace {

const char* const kTiffNames[] = {"lzw", "ccitt3", "ccitt4", "rle", "none"};
const char* const kFilterNames[] = {"none",    "laplace",      "hipass",       "find-edges",
                                    "sharpen", "edge-enhance", "color-emboss", "soften",
                                    "blur",    "soften-less"};

template <size_t N> int IndexOf(const char* const (&names)[N], const QString& value) {
    for (size_t i = 0; i < N; ++i)
        if (value == QLatin1String(names[i])) return int(i);
    return -1;
}

template <size_t N> QString Choices(const char* const (&names)[N]) {
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list.join(QLatin1Char('|'));
}

std::optional<int> Number(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

} // namespace

// The -f names: each output's word in lower case, then "source".
const QStringList& FormatNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const OutputFormat& o : OutputFormats())
            list << QString::fromLatin1(o.word).toLower();
        list << QStringLiteral("source");
        return list;
    }();
    return names;
}

// The output number a -f name stands for, or -1.
int FormatNumber(const QString& name) {
    const qsizetype i = FormatNames().indexOf(name);
    if (i < 0) return -1;
    return i < qsizetype(OutputFormats().size()) ? OutputFormats()[i].number : kSourceFormatIndex;
}

RowSettings EditsFor(const CliJob& job, const QString& source) {
    RowSettings edits = job.edits;
    if (job.referenceFromSource) {
        // The size the source shows, as the window's watermark editor shows it.
        const ImageHeader header = ReadImageHeader(source);
        if (header.ok()) {
            const QSize size = job.job.autoOrient ? header.size : header.StoredSize();
            edits.WatermarkRefWidth = size.width();
            edits.WatermarkRefHeight = size.height();
        }
    }
    return edits;
}

QString OutputFolderFor(const CliJob& job, const CliSource& source) {
    if (source.subfolder.isEmpty()) return job.job.folder;
    return job.job.folder + QLatin1Char('/') + source.subfolder;
}

ParseResult ParseCommandLine(const QStringList& arguments, const QList<QByteArray>& rawArguments) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Resizes and converts images into a folder, as the Pixolt X window does, without\n"
        "a window. A SOURCE is an image file or a folder, of which the supported files\n"
        "are taken (with --recursive also those of its subfolders)."));
    p.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Image files and folders."),
                            QStringLiteral("SOURCE..."));
    auto opt = [&p](QStringList names, const char* help, const char* value = nullptr,
                    const char* def = nullptr) {
        QCommandLineOption o(names, QString::fromUtf8(help));
        if (value) o.setValueName(QLatin1String(value));
        if (def) o.setDefaultValue(QLatin1String(def));
        p.addOption(o);
        return o;
    };
    const auto output = opt({"o", "output"}, "Output folder (required; made when missing).", "DIR");
    const auto width = opt({"W", "width"}, "Output width in pixels (default 1280).", "N", "1280");
    const auto height =
        opt({"H", "height"}, "Output height in pixels (default 1024).", "N", "1024");
    const auto keep =
        opt({"keep-proportions"}, "Height from the width and the source's proportions.");
    const auto fixed = opt({"fixed-height"}, "Width from the height and the source's proportions.");
    const auto original = opt({"original-size"}, "Each source keeps its own size.");
    const auto shrinkOnly = opt({"shrink-only"}, "Never enlarge: a smaller source keeps its own "
                                                 "size (each side at most the source's).");
    const QByteArray formatHelp = FormatNames().join(QLatin1Char('|')).toUtf8() +
                                  " (default jpg); source keeps each file's own format.";
    const auto format = opt({"f", "format"}, formatHelp.constData(), "FORMAT", "jpg");
    const auto quality = opt({"q", "quality"}, "JPEG quality, 1 to 100 (default 80).", "N", "80");
    const auto tiff =
        opt({"tiff-compression"}, "lzw|ccitt3|ccitt4|rle|none (default none).", "KIND", "none");
    const auto replace = opt({"replace-name"}, "Replace every file name by TEXT.", "TEXT");
    const auto before = opt({"add-before"}, "Put TEXT and a blank before the name.", "TEXT");
    const auto after = opt({"add-after"}, "Put a blank and TEXT after the name.", "TEXT");
    const auto existing = opt({"existing"},
                              "overwrite|rename|skip: what to do when an output file exists "
                              "(default skip; rename adds _new_N).",
                              "ACTION", "skip");
    const auto rotate =
        opt({"rotate"}, "Turn clockwise by DEGREES, a multiple of 90.", "DEGREES", "0");
    const auto flip = opt({"flip"}, "Flip top to bottom.");
    const auto mirror = opt({"mirror"}, "Mirror left to right.");
    const auto noAutoOrient = opt({"no-auto-orient"}, "Take each picture as stored, without "
                                                      "turning it by its EXIF orientation.");
    const auto strip = opt({"strip"}, "Write no photo information (EXIF, XMP, IPTC); by default "
                                      "outputs keep the source's.");
    const auto stripLocation = opt({"strip-location"}, "Keep the photo information but not the "
                                                       "location (the GPS fields).");
    const auto filter = opt({"filter"},
                            "none|laplace|hipass|find-edges|sharpen|edge-enhance|color-emboss|"
                            "soften|blur|soften-less (default none).",
                            "NAME", "none");
    const auto wmText = opt({"watermark"}, "Draw TEXT on every output.", "TEXT");
    const auto wmFont = opt({"font"}, "Watermark font family (default Tahoma or its stand-in).",
                            "FAMILY", "Tahoma");
    const auto wmSize = opt({"font-size"},
                            "Watermark font size in pixels of the reference "
                            "picture (default 24).",
                            "N", "24");
    const auto wmColor =
        opt({"color"}, "Watermark colour as RRGGBB (default 000000).", "RRGGBB", "000000");
    const auto wmAlpha = opt({"transparency"},
                             "Watermark transparency step 1 to 50, twice that "
                             "in percent (default 1).",
                             "N", "1");
    const auto wmPos = opt({"position"},
                           "Top-left corner of the watermark on the reference "
                           "picture (default 0,0).",
                           "X,Y", "0,0");
    const auto wmRef =
        opt({"reference"},
            "Size of the picture the watermark was placed on "
            "(default: the output width and height, with --original-size each source's own "
            "size).",
            "WxH");
    const auto jobs = opt({"j", "jobs"}, "Rendering threads (default: one per core).", "N");
    const auto quiet = opt({"quiet"}, "No progress bar and no summary; failures are still named.");
    const auto recursive =
        opt({"r", "recursive"}, "A folder SOURCE includes its subfolders; the outputs go into "
                                "the same subfolders under the output folder.");
    const auto filesFrom = opt({"files-from"},
                               "Also the sources named in FILE, one a line (- reads standard "
                               "input).",
                               "FILE");
    const auto nul =
        opt({"0", "null"}, "The names of --files-from end with a NUL, not a line end.");
    const auto shard = opt({"shard"},
                           "Convert only shard K of N (K from 0 to N-1): the sources whose "
                           "path, below the folder SOURCE it was found in or else as given, "
                           "has a 64-bit FNV-1a hash of its bytes that leaves K when divided "
                           "by N. N runs with the same arguments convert every source once.",
                           "K/N");
    const auto json = opt({"json"}, "A JSON object a line on standard output for each source, "
                                    "and a summary object at the end.");
    const auto dryRun = opt({"dry-run"}, "Name the files that would be written (after the "
                                         "--existing rule), open no source, write nothing.");
    const auto help = opt({"h", "help"}, "Show this help.");
    const auto version = opt({"version"}, "Show the version.");

    ParseResult r;
    auto fail = [&r](const QString& message) {
        r.outcome = ParseOutcome::UsageError;
        r.message = message;
        return r;
    };
    if (!p.parse(arguments)) return fail(p.errorText());
    if (p.isSet(help)) {
        r.outcome = ParseOutcome::Help;
        // Without a running application object Qt cannot know the program's
        // name and writes a placeholder.
        r.message = p.helpText().replace(QStringLiteral("<executable_name>"),
                                         QStringLiteral("pixoltx-cli"));
        return r;
    }
    if (p.isSet(version)) {
        r.outcome = ParseOutcome::Version;
        r.message = QStringLiteral("pixoltx-cli " PIXOLT_VERSION);
        return r;
    }

    CliJob& c = r.job;
    if (!p.isSet(output) || p.value(output).isEmpty())
        return fail(QStringLiteral("-o DIR is required"));
    c.job.folder = QDir::toNativeSeparators(QDir::cleanPath(p.value(output)));

    const auto w = Number(p.value(width), 1, 99999);
    const auto h = Number(p.value(height), 1, 99999);
    if (!w) return fail(QStringLiteral("--width wants a number from 1 to 99999"));
    if (!h) return fail(QStringLiteral("--height wants a number from 1 to 99999"));
    c.job.size.width = *w;
    c.job.size.height = *h;
    c.job.size.keepProportions = p.isSet(keep);
    c.job.size.fixedHeight = p.isSet(fixed);
    c.job.size.originalSize = p.isSet(original);
    c.job.size.shrinkOnly = p.isSet(shrinkOnly);

    c.job.formatIndex = FormatNumber(p.value(format).toLower());
    if (c.job.formatIndex < 0)
        return fail(QStringLiteral("--format wants one of ") +
                    FormatNames().join(QLatin1Char('|')));
    const auto q = Number(p.value(quality), 1, 100);
    if (!q) return fail(QStringLiteral("--quality wants a number from 1 to 100"));
    c.encoder.jpegQuality = *q;
    c.encoder.tiffCompression = IndexOf(kTiffNames, p.value(tiff).toLower());
    if (c.encoder.tiffCompression < 0)
        return fail(QStringLiteral("--tiff-compression wants one of ") + Choices(kTiffNames));

    if (p.isSet(before) && p.isSet(after))
        return fail(QStringLiteral("--add-before and --add-after exclude each other"));
    NamingOptions& n = c.job.naming;
    n.changeFileName = p.isSet(replace);
    n.replaceName = p.value(replace);
    n.fileNameMode = p.isSet(before) ? 0 : p.isSet(after) ? 1 : 2;
    n.nameText = p.isSet(before) ? p.value(before) : p.value(after);
    if (const NamingProblem problem = CheckNaming(n))
        return fail(NamingProblemText(problem, kEnglish, true));

    const QString action = p.value(existing).toLower();
    if (action == QLatin1String("overwrite"))
        c.existing = OverwriteAll;
    else if (action == QLatin1String("rename"))
        c.existing = RenameAll;
    else if (action == QLatin1String("skip"))
        c.existing = Skip;
    else
        return fail(QStringLiteral("--existing wants overwrite, rename or skip"));

    bool ok = false;
    const int degrees = p.value(rotate).toInt(&ok);
    if (!ok || degrees % 90 != 0) return fail(QStringLiteral("--rotate wants a multiple of 90"));
    RowSettings& e = c.edits;
    e.Angle = ((degrees % 360) + 360) % 360;
    c.job.autoOrient = !p.isSet(noAutoOrient);
    c.job.stripInfo = p.isSet(strip);
    c.job.stripLocation = p.isSet(stripLocation);
    if (p.isSet(flip)) {
        e.FlipScaleX = 1;
        e.FlipScaleY = -1;
    }
    if (p.isSet(mirror)) {
        e.MirrorScaleX = -1;
        e.MirrorScaleY = 1;
    }
    e.Filter = IndexOf(kFilterNames, p.value(filter).toLower());
    if (e.Filter < 0) return fail(QStringLiteral("--filter wants one of ") + Choices(kFilterNames));

    c.watermark = p.isSet(wmText) && !p.value(wmText).isEmpty();
    if (c.watermark) {
        e.WatermarkText = p.value(wmText);
        e.WatermarkFont = p.value(wmFont);
        const auto size = Number(p.value(wmSize), 1, 10000);
        if (!size) return fail(QStringLiteral("--font-size wants a number from 1 to 10000"));
        e.WatermarkFontSize = *size;
        const QString rgb = p.value(wmColor);
        const uint value = rgb.toUInt(&ok, 16);
        if (rgb.size() != 6 || !ok) return fail(QStringLiteral("--color wants RRGGBB, as ff8000"));
        // Stored red in the lowest byte.
        e.WatermarkColor =
            qint32(((value >> 16) & 0xff) | (value & 0xff00) | ((value & 0xff) << 16));
        const auto step = Number(p.value(wmAlpha), 1, 50);
        if (!step) return fail(QStringLiteral("--transparency wants a number from 1 to 50"));
        e.WatermarkTransparency = *step;
        const QStringList xy = p.value(wmPos).split(QLatin1Char(','));
        // Left of or above the picture, as the window allows.
        const auto x = xy.size() == 2 ? Number(xy[0], -1000000, 1000000) : std::nullopt;
        const auto y = xy.size() == 2 ? Number(xy[1], -1000000, 1000000) : std::nullopt;
        if (!x || !y) return fail(QStringLiteral("--position wants X,Y, as 10,20"));
        e.WatermarkX = *x;
        e.WatermarkY = *y;
        e.WatermarkRefWidth = *w;
        e.WatermarkRefHeight = *h;
        c.referenceFromSource = c.job.size.originalSize && !p.isSet(wmRef);
        if (p.isSet(wmRef)) {
            const QStringList wh = p.value(wmRef).toLower().split(QLatin1Char('x'));
            const auto rw = wh.size() == 2 ? Number(wh[0], 1, 1000000) : std::nullopt;
            const auto rh = wh.size() == 2 ? Number(wh[1], 1, 1000000) : std::nullopt;
            if (!rw || !rh) return fail(QStringLiteral("--reference wants WxH, as 800x600"));
            e.WatermarkRefWidth = *rw;
            e.WatermarkRefHeight = *rh;
        }
    }

    if (p.isSet(jobs)) {
        const auto j = Number(p.value(jobs), 1, 1024);
        if (!j) return fail(QStringLiteral("--jobs wants a number from 1 to 1024"));
        c.threads = *j;
    } else {
        c.threads = std::max(1, QThread::idealThreadCount());
    }
    c.quiet = p.isSet(quiet);

    c.json = p.isSet(json);
    c.dryRun = p.isSet(dryRun);
    std::optional<std::pair<int, int>> part;
    if (p.isSet(shard)) {
        part = ParseShard(p.value(shard));
        if (!part) return fail(QStringLiteral("--shard wants K/N with K from 0 to N-1, as 0/4"));
    }
    if (p.isSet(nul) && !p.isSet(filesFrom))
        return fail(QStringLiteral("-0 goes with --files-from"));

    // The names as the system gave them, bytes that need not be text.
    QList<QByteArray> names;
    QList<QByteArray> raw = rawArguments;
    for (const QString& source : p.positionalArguments()) {
        QByteArray name = QFile::encodeName(source);
        // A name that is no text was changed by its decoding: the bytes it
        // came from are taken instead.
        for (qsizetype i = 1; i < raw.size(); ++i)
            if (raw[i] != name && QFile::decodeName(raw[i]) == source) {
                name = raw.takeAt(i);
                break;
            }
        names << name;
    }
    if (p.isSet(filesFrom)) {
        const auto listed = ReadNameList(p.value(filesFrom), p.isSet(nul));
        if (!listed) return fail(QStringLiteral("cannot read ") + p.value(filesFrom));
        names.append(QList<QByteArray>(listed->begin(), listed->end()));
    } else if (names.isEmpty()) {
        return fail(QStringLiteral("no SOURCE given"));
    }
    const QByteArray outputFolder = QFile::encodeName(c.job.folder);
    for (const QByteArray& name : names)
        c.sources.Add(name, p.isSet(recursive), outputFolder);
    if (part) c.sources.KeepShard(part->first, part->second);
    r.outcome = ParseOutcome::Run;
    return r;
}

} // namespace pixolt::cli
