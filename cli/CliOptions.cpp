#include "cli/CliOptions.h"

#include "convert/ConvertTexts.h"
#include "imageops/Logo.h"
#include "imaging/Formats.h"
#include "job/JobFile.h"
#include "job/JobWords.h"
#include "job/Presets.h"
#include "lang/Language.h"
#include "platform/FileNames.h"
#include "platform/FolderWalk.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace pixolt::cli {

namespace {

std::optional<int> Number(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// A decimal number above 0 and at most `high`, as 2 or 0.5: digits with at
// most one point, no sign, no exponent.
std::optional<double> Decimal(const QString& text, double high) {
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const double value = text.toDouble();
    if (!(value > 0.0) || value > high) return std::nullopt;
    return value;
}

// --percent's P or PxQ.
std::optional<std::pair<double, double>> ParsePercent(const QString& text) {
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() > 2) return std::nullopt;
    const auto p = Decimal(parts[0], kMaxPercent);
    const auto q = parts.size() == 2 ? Decimal(parts[1], kMaxPercent) : p;
    if (!p || !q) return std::nullopt;
    return std::pair{*p, *q};
}

QString Choices(const QStringList& words) {
    return words.join(QLatin1Char('|'));
}

// The help's own line breaks: QCommandLineParser breaks a description only at
// blanks and cuts a run without one (a list of choices) mid-word. Broken here
// at blanks and after each '|' into lines of at most `width` characters, no
// word is cut; a word longer than a line stays whole on a line of its own.
QString WrapForHelp(const QString& text, int width) {
    QStringList lines;
    QString line;
    qsizetype start = 0;
    while (start < text.size()) {
        // The next piece: up to and with a '|', or up to a blank (left out).
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('|') && text[end] != QLatin1Char(' '))
            ++end;
        const bool bar = end < text.size() && text[end] == QLatin1Char('|');
        const QString piece = text.mid(start, end - start + (bar ? 1 : 0));
        const bool blankBefore = start > 0 && text[start - 1] == QLatin1Char(' ');
        const QString joined = line.isEmpty() ? piece : line + (blankBefore ? " " : "") + piece;
        if (!line.isEmpty() && joined.size() > width) {
            lines << line;
            line = piece;
        } else {
            line = joined;
        }
        start = end + 1;
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

// The width QCommandLineParser gives the descriptions: 79 columns less the
// indentation, the column of names (the longest option's names or argument,
// and a blank) and the blank after it. A line of that width or less is never
// broken again.
int HelpDescriptionWidth(const std::vector<QCommandLineOption>& options,
                         const QString& longestArgument) {
    qsizetype longest = longestArgument.size();
    for (const QCommandLineOption& o : options) {
        QStringList names;
        for (const QString& name : o.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString shown = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty()) shown += QStringLiteral(" <") + o.valueName() + u'>';
        longest = std::max(longest, shown.size());
    }
    const int nameWidth = std::min(50, int(longest) + 1);
    return 79 - (2 + nameWidth + 1);
}

// The converter's options, by group. Each group's defaults are the job's
// own, so that an option left out changes nothing of a job read from a file.
struct Options {
    QCommandLineParser p;
    // Gathered first and given to the parser once all are known, as the
    // help's line breaks depend on the longest name.
    std::vector<QCommandLineOption> all;

    QCommandLineOption Add(QStringList names, const QString& text, const char* value = nullptr,
                           const char* def = nullptr) {
        QCommandLineOption o(names, text);
        if (value) o.setValueName(QLatin1String(value));
        if (def) o.setDefaultValue(QLatin1String(def));
        all.push_back(o);
        return o;
    }
    QCommandLineOption Add(QStringList names, const char* text, const char* value = nullptr,
                           const char* def = nullptr) {
        return Add(std::move(names), QString::fromUtf8(text), value, def);
    }
    bool Set(const QCommandLineOption& o) const { return p.isSet(o); }
    QString Value(const QCommandLineOption& o) const { return p.value(o); }

    // The job file and the output folder.
    QCommandLineOption jobFile = Add({"job"},
                                     "Run the job file FILE (as the window saves it); the "
                                     "options given beside it change its fields.",
                                     "FILE");
    QCommandLineOption preset = Add({"preset"},
                                    "Run the preset NAME that the window saved (NAME.json in "
                                    "the presets folder beside the settings file), as --job "
                                    "runs a job file.",
                                    "NAME");
    QCommandLineOption saveJob = Add({"save-job"},
                                     "Write the job that the other options describe (sources "
                                     "aside) to FILE (- for standard output) and stop.",
                                     "FILE");
    QCommandLineOption output =
        Add({"o", "output"}, "Output folder (required; made when missing).", "DIR");
    // Size.
    QCommandLineOption width =
        Add({"W", "width"}, "Output width in pixels (default 1280).", "N", "1280");
    QCommandLineOption height =
        Add({"H", "height"}, "Output height in pixels (default 1024).", "N", "1024");
    QCommandLineOption keep =
        Add({"keep-proportions"}, "Height from the width and the source's proportions.");
    QCommandLineOption fixed = Add({"fixed-height"}, "Width from the height and the source's "
                                                     "proportions; with --keep-proportions "
                                                     "from the height that one derives, so "
                                                     "the width decides (up to rounding).");
    QCommandLineOption original = Add({"original-size"}, "Each source keeps its own size.");
    QCommandLineOption shrinkOnly = Add({"shrink-only"}, "Never enlarge: a smaller source keeps "
                                                         "its own size (each side at most the "
                                                         "source's), in every mode.");
    QCommandLineOption mode = Add({"mode"},
                                  "fit|fill|pad: the whole picture inside -W x -H; -W x -H "
                                  "covered and the overflow cropped; fitted inside and bordered "
                                  "to exactly -W x -H. Proportions are kept.",
                                  "MODE");
    QCommandLineOption anchor =
        Add({"anchor"},
            Choices(AnchorWords()) +
                QStringLiteral(": the part --mode fill keeps, where --mode pad puts the picture "
                               "(default centre; attention: the part with the most detail, "
                               "fill only)."),
            "WHERE");
    QCommandLineOption padColor = Add({"pad-color"},
                                      "The border of --mode pad, as RRGGBB, or transparent "
                                      "where the format holds it (default ffffff).",
                                      "COLOR");
    QCommandLineOption percent = Add({"percent"},
                                     "P percent of each source's size, or P percent of its width "
                                     "and Q of its height (PxQ).",
                                     "P[xQ]");
    QCommandLineOption longEdge =
        Add({"long-edge"}, "The longer side N pixels, the other from the proportions.", "N");
    QCommandLineOption shortEdge =
        Add({"short-edge"}, "The shorter side N pixels, the other from the proportions.", "N");
    QCommandLineOption maxMegapixels = Add({"max-megapixels"},
                                           "At most N million pixels (as 2 or 0.5), proportions "
                                           "kept; a smaller source keeps its size.",
                                           "N");
    // Format and encoder.
    QCommandLineOption format =
        Add({"f", "format"},
            Choices(FormatWords()) + QStringLiteral(" (default jpg); source keeps each file's own "
                                                    "format."),
            "FORMAT", "jpg");
    QCommandLineOption quality =
        Add({"q", "quality"}, "Quality of JPEG, WebP and AVIF outputs, 1 to 100 (default 80).", "N",
            "80");
    QCommandLineOption tiff =
        Add({"tiff-compression"}, Choices(TiffWords()) + QStringLiteral(" (default none)."), "KIND",
            "none");
    QCommandLineOption maxSize = Add({"max-size"},
                                     "Every output at most N bytes (500k: KiB, 2M: MiB): JPEG, "
                                     "WebP and AVIF get the highest quality up to -q that fits; an "
                                     "output still larger is written and reported.",
                                     "N[k|M]");
    QCommandLineOption keepIfSmaller =
        Add({"keep-if-smaller"}, "An output in its source's own format and size is the "
                                 "source's own file where that is smaller.");
    // The set: further outputs of every source, from the same decode.
    QCommandLineOption also = Add({"also"},
                                  "A further output of every source (repeatable, written in "
                                  "order after the first): WIDTH[:FORMAT[:QUALITY]] is WIDTH "
                                  "wide with its proportions, WxH[:FORMAT[:QUALITY]] W x H in "
                                  "the job's sizing mode (inside W x H where the mode has no "
                                  "box: --percent, --long-edge, --short-edge, "
                                  "--max-megapixels); format and quality default to -f and -q.",
                                  "OUTPUT");
    QCommandLineOption setName = Add({"set-name"},
                                     "How the --also outputs are named: {name} (the first "
                                     "output's name), {width}, {height}, {ext}; the extension is "
                                     "added when {ext} is left out (default {name}-{width}w).",
                                     "TEMPLATE");
    QCommandLineOption srcset = Add({"srcset"}, "For each source, a line with the source, a tab "
                                                "and an HTML srcset attribute of the files "
                                                "written, one line per format.");
    // Naming and existing outputs.
    QCommandLineOption replace = Add({"replace-name"}, "Replace every file name by TEXT.", "TEXT");
    QCommandLineOption before =
        Add({"add-before"}, "Put TEXT and a blank before the name.", "TEXT");
    QCommandLineOption after = Add({"add-after"}, "Put a blank and TEXT after the name.", "TEXT");
    QCommandLineOption name =
        Add({"name"},
            "Name every output by TEMPLATE, in place of the three options above: {name} "
            "{ext} {folder} of the source, {n} its number (from 1; {n:04} four digits), {date} "
            "(EXIF capture time, else the file's; {date:%Y-%m-%d_%H%M%S} is the default), "
            "{camera}, {width} {height} of the output. The extension follows.",
            "TEMPLATE");
    QCommandLineOption keepDates =
        Add({"keep-dates"}, "Give each output its source's modification time; "
                            "--keep-dates=capture: the photo's EXIF capture time "
                            "(the modification time where it has none).");
    QCommandLineOption existing = Add({"existing"},
                                      "overwrite|rename|skip: what to do when an output file "
                                      "exists (default skip; rename adds _new_N). An output "
                                      "of this run is never one: a later source of the same "
                                      "name gets _new_N, and is named on standard error.",
                                      "ACTION", "skip");
    // Edits for every source.
    QCommandLineOption rotate =
        Add({"rotate"}, "Turn clockwise by DEGREES, a multiple of 90.", "DEGREES", "0");
    QCommandLineOption flip = Add({"flip"}, "Flip top to bottom.");
    QCommandLineOption mirror = Add({"mirror"}, "Mirror left to right.");
    // How sources are read.
    QCommandLineOption noAutoOrient = Add({"no-auto-orient"}, "Take each picture as stored, "
                                                              "without turning it by its EXIF "
                                                              "orientation.");
    QCommandLineOption strip = Add({"strip"}, "Write no photo information (EXIF, XMP, IPTC); by "
                                              "default outputs keep the source's.");
    QCommandLineOption stripLocation = Add({"strip-location"}, "Keep the photo information but "
                                                               "not the location (the GPS "
                                                               "fields).");
    QCommandLineOption firstFrame = Add({"first-frame"}, "Write the first frame alone of an "
                                                         "animated GIF or WebP; by default GIF "
                                                         "and WebP outputs keep every frame.");
    QCommandLineOption filter = Add(
        {"filter"}, Choices(FilterWords()) + QStringLiteral(" (default none)."), "NAME", "none");
    QCommandLineOption wmText = Add({"watermark"}, "Draw TEXT on every output.", "TEXT");
    QCommandLineOption wmFont = Add(
        {"font"}, "Watermark font family (default Tahoma or its stand-in).", "FAMILY", "Tahoma");
    QCommandLineOption wmSize = Add({"font-size"},
                                    "Watermark font size in pixels of the reference "
                                    "picture (default 24).",
                                    "N", "24");
    QCommandLineOption wmColor =
        Add({"color"}, "Watermark colour as RRGGBB (default 000000).", "RRGGBB", "000000");
    QCommandLineOption wmAlpha = Add({"transparency"},
                                     "Watermark transparency step 1 to 50, twice that "
                                     "in percent (default 1).",
                                     "N", "1");
    QCommandLineOption wmPos = Add({"position"},
                                   "Top-left corner of the watermark on the reference "
                                   "picture (default 0,0).",
                                   "X,Y", "0,0");
    QCommandLineOption wmRef =
        Add({"reference"},
            "Size of the picture the watermark was placed on "
            "(default: the output width and height, with --original-size each source's own "
            "size).",
            "WxH");
    // The logo.
    QCommandLineOption logo = Add({"logo"},
                                  "Place the picture FILE (PNG with transparency, SVG, or any "
                                  "format read) on every output, over the watermark text; \"\" "
                                  "removes a job file's logo.",
                                  "FILE");
    QCommandLineOption logoOpacity =
        Add({"logo-opacity"}, "Logo opacity in percent, 0 to 100 (default 100).", "N", "100");
    QCommandLineOption logoWidth =
        Add({"logo-width"},
            "Logo width: N% of each output's width, or N pixels of the logo's reference "
            "picture (each output itself unless --logo-reference); the height follows the "
            "logo's proportions, and a logo larger than the output is shrunk to fit it "
            "(default 15%).",
            "N%|N", "15%");
    QCommandLineOption logoAnchor =
        Add({"logo-anchor"},
            Choices(LogoAnchorWords()) + QStringLiteral(": where the logo sits (default "
                                                        "bottom-right)."),
            "PLACE", "bottom-right");
    QCommandLineOption logoOffset = Add({"logo-offset"},
                                        "Move the logo X,Y pixels of its reference picture "
                                        "inwards from the edges it is anchored at (right and "
                                        "down from a centre line; default 0,0).",
                                        "X,Y", "0,0");
    QCommandLineOption logoReference = Add({"logo-reference"},
                                           "Size of the picture the logo's pixel width and "
                                           "offset were measured on, scaled to each output "
                                           "(default: each output itself).",
                                           "WxH");
    // The run.
    QCommandLineOption jobs = Add({"j", "jobs"}, "Rendering threads (default: one per core).", "N");
    QCommandLineOption quiet =
        Add({"quiet"}, "No progress bar and no summary; failures are still named.");
    QCommandLineOption recursive =
        Add({"r", "recursive"}, "A folder SOURCE includes its subfolders; the outputs go into "
                                "the same subfolders under the output folder.");
    QCommandLineOption filesFrom = Add({"files-from"},
                                       "Also the sources named in FILE, one a line (- reads "
                                       "standard input).",
                                       "FILE");
    QCommandLineOption nul =
        Add({"0", "null"}, "The names of --files-from end with a NUL, not a line end.");
    QCommandLineOption shard = Add({"shard"},
                                   "Convert only shard K of N (K from 0 to N-1): the sources "
                                   "whose path, below the folder SOURCE it was found in or else "
                                   "as given, has a 64-bit FNV-1a hash of its bytes that leaves "
                                   "K when divided by N. N runs with the same arguments convert "
                                   "every source once.",
                                   "K/N");
    QCommandLineOption json = Add({"json"}, "A JSON object a line on standard output for each "
                                            "source, and a summary object at the end.");
    QCommandLineOption dryRun = Add({"dry-run"}, "Name the files that would be written (after "
                                                 "the --existing rule), decode no source, write "
                                                 "nothing (a --name with the size, date or "
                                                 "camera reads each source's header for it).");
    QCommandLineOption help = Add({"h", "help"}, "Show this help.");
    QCommandLineOption version = Add({"version"}, "Show the version.");

    Options() {
        p.setApplicationDescription(QStringLiteral(
            "Resizes and converts images into a folder, as the Pixolt X window does, without\n"
            "a window. A SOURCE is an image file or a folder, of which the supported files\n"
            "are taken (with --recursive also those of its subfolders)."));
        const QString source = QStringLiteral("SOURCE");
        const int columns = HelpDescriptionWidth(all, source);
        for (QCommandLineOption& o : all) {
            o.setDescription(WrapForHelp(o.description(), columns));
            p.addOption(o);
        }
        p.addPositionalArgument(source, QStringLiteral("Image files and folders."),
                                QStringLiteral("SOURCE..."));
    }
};

// Each group writes what its options say into the job and gives back what is
// wrong, if anything.
using Problem = std::optional<QString>;

Problem ApplySize(const Options& o, Job& job) {
    if (o.Set(o.width)) {
        const auto w = Number(o.Value(o.width), 1, kMaxJobSide);
        if (!w) return QStringLiteral("--width wants a number from 1 to 99999");
        job.size.width = *w;
    }
    if (o.Set(o.height)) {
        const auto h = Number(o.Value(o.height), 1, kMaxJobSide);
        if (!h) return QStringLiteral("--height wants a number from 1 to 99999");
        job.size.height = *h;
    }
    SizeRules& size = job.size;
    // One mode at a time, and the window's rules only without one.
    QStringList modes;
    for (const QCommandLineOption* m :
         {&o.mode, &o.percent, &o.longEdge, &o.shortEdge, &o.maxMegapixels})
        if (o.Set(*m)) modes << QStringLiteral("--") + m->names().constLast();
    if (modes.size() > 1) return modes.join(QStringLiteral(" and ")) + " exclude each other";
    const bool rules = o.Set(o.keep) || o.Set(o.fixed) || o.Set(o.original);
    if (!modes.isEmpty() && rules)
        return QStringLiteral("--keep-proportions, --fixed-height and --original-size exclude ") +
               modes[0];
    if (!modes.isEmpty() && !o.Set(o.mode) && (o.Set(o.width) || o.Set(o.height)))
        return QStringLiteral("-W and -H size by the rules or by --mode, not with ") + modes[0];

    if (o.Set(o.keep)) size.keepProportions = true;
    if (o.Set(o.fixed)) size.fixedHeight = true;
    if (o.Set(o.original)) size.originalSize = true;
    // A rule given beside a job file of another mode takes the job back to the rules.
    if (rules) size.mode = SizeMode::Rules;
    if (o.Set(o.shrinkOnly)) size.shrinkOnly = true;
    if (o.Set(o.mode)) {
        const auto m = SizeModeOfWord(o.Value(o.mode));
        if (!m || !UsesBox(*m)) return QStringLiteral("--mode wants fit, fill or pad");
        size.mode = *m;
    }
    if (o.Set(o.percent)) {
        const auto p = ParsePercent(o.Value(o.percent));
        if (!p)
            return QStringLiteral("--percent wants P or PxQ, each above 0 and at most 10000, as "
                                  "50 or 50x25");
        size.mode = SizeMode::Percent;
        size.percentX = p->first;
        size.percentY = p->second;
    }
    for (const QCommandLineOption* e : {&o.longEdge, &o.shortEdge}) {
        if (!o.Set(*e)) continue;
        const auto n = Number(o.Value(*e), 1, kMaxJobSide);
        if (!n) return QStringLiteral("--%1 wants a number from 1 to 99999").arg(e->names()[0]);
        size.mode = e == &o.longEdge ? SizeMode::LongEdge : SizeMode::ShortEdge;
        size.edge = *n;
    }
    if (o.Set(o.maxMegapixels)) {
        const auto n = Decimal(o.Value(o.maxMegapixels), kMaxMegapixels);
        if (!n)
            return QStringLiteral("--max-megapixels wants a number above 0, at most 100, as 2 or "
                                  "0.5");
        size.mode = SizeMode::Megapixels;
        size.megapixels = *n;
    }

    const bool boxed = size.mode == SizeMode::Fill || size.mode == SizeMode::Pad;
    if (o.Set(o.anchor)) {
        const auto a = AnchorOfWord(o.Value(o.anchor));
        if (!a) return QStringLiteral("--anchor wants one of ") + Choices(AnchorWords());
        if (!boxed) return QStringLiteral("--anchor goes with --mode fill or --mode pad");
        if (*a == Anchor::Attention && size.mode != SizeMode::Fill)
            return QStringLiteral("--anchor attention goes with --mode fill");
        size.anchor = *a;
    }
    if (o.Set(o.padColor)) {
        const auto c = ParsePadColor(o.Value(o.padColor));
        if (!c) return QStringLiteral("--pad-color wants RRGGBB, as ff8000, or transparent");
        if (size.mode != SizeMode::Pad) return QStringLiteral("--pad-color goes with --mode pad");
        size.padColor = *c;
    }
    if (BoxBeyondPixelLimit(size))
        return QStringLiteral("--mode %1 makes every output -W x -H, %2 x %3, beyond the pixel "
                              "limit of %4 million pixels")
            .arg(SizeModeWordOf(size.mode))
            .arg(size.width)
            .arg(size.height)
            .arg(kMaxImagePixels / 1'000'000);
    return std::nullopt;
}

Problem ApplyFormat(const Options& o, Job& job) {
    if (o.Set(o.format)) {
        job.formatIndex = FormatNumberOfWord(o.Value(o.format));
        if (job.formatIndex < 0)
            return QStringLiteral("--format wants one of ") + Choices(FormatWords());
    }
    if (o.Set(o.quality)) {
        const auto q = Number(o.Value(o.quality), 1, 100);
        if (!q) return QStringLiteral("--quality wants a number from 1 to 100");
        job.encoder.jpegQuality = *q;
    }
    if (o.Set(o.tiff)) {
        job.encoder.tiffCompression = IndexOfWord(TiffWords(), o.Value(o.tiff));
        if (job.encoder.tiffCompression < 0)
            return QStringLiteral("--tiff-compression wants one of ") + Choices(TiffWords());
    }
    if (o.Set(o.maxSize)) {
        const auto bytes = ParseByteSize(o.Value(o.maxSize));
        if (!bytes)
            return QStringLiteral("--max-size wants a size in bytes above 0, as 500000, 500k or "
                                  "2M");
        job.encoder.maxBytes = *bytes;
    }
    if (o.Set(o.keepIfSmaller)) job.encoder.keepIfSmaller = true;
    return std::nullopt;
}

// The set: --also replaces the outputs of a job file, --set-name names them
// all, and --max-size and --keep-if-smaller hold for them too.
Problem ApplySet(const Options& o, Job& job) {
    if (o.Set(o.also)) {
        const QStringList outputs = o.p.values(o.also);
        if (outputs.size() > kMaxSetOutputs)
            return QStringLiteral("--also: at most %1 further outputs").arg(kMaxSetOutputs);
        job.outputs.clear();
        for (const QString& text : outputs) {
            const auto output = ParseSetOutput(text, job);
            if (!output)
                return QStringLiteral("--also wants WIDTH[:FORMAT[:QUALITY]] or "
                                      "WxH[:FORMAT[:QUALITY]], as 640:webp:75, not \"%1\" "
                                      "(sizes 1 to 99999, formats ")
                           .arg(text) +
                       Choices(FormatWords()) + QStringLiteral(", quality 1 to 100)");
            job.outputs.push_back(*output);
        }
    }
    if (o.Set(o.setName)) {
        QString why;
        if (!SetNameTemplate::Parse(o.Value(o.setName), &why))
            return QStringLiteral("--set-name: ") + why;
        for (SetOutput& out : job.outputs)
            out.name = o.Value(o.setName);
    }
    for (SetOutput& out : job.outputs) {
        if (o.Set(o.maxSize)) out.encoder.maxBytes = job.encoder.maxBytes;
        if (o.Set(o.keepIfSmaller)) out.encoder.keepIfSmaller = true;
    }
    if (const auto clash =
            FindSetClash(job.size, job.formatIndex, job.naming, job.edits.Angle, job.outputs)) {
        const auto which = [](int k) {
            return k == 0 ? QStringLiteral("the first output")
                          : QStringLiteral("--also #%1").arg(k);
        };
        return QStringLiteral("%1 and %2 would both be named %3 (for a source photo.jpg): give "
                              "them other sizes or formats, or another --set-name")
            .arg(which(clash->first), which(clash->second), clash->name);
    }
    return std::nullopt;
}

// What --keep-dates=WORD said: the parser takes options with a value or
// without, never both, so the word is taken off before it parses.
struct KeepDatesWord {
    bool given = false;
    bool withWord = false; // --keep-dates=WORD, not --keep-dates alone
    QString word;
};

Problem ApplyNaming(const Options& o, Job& job, const KeepDatesWord& keep) {
    if (o.Set(o.before) && o.Set(o.after))
        return QStringLiteral("--add-before and --add-after exclude each other");
    if (o.Set(o.name) && (o.Set(o.replace) || o.Set(o.before) || o.Set(o.after)))
        return QStringLiteral("--name excludes --replace-name, --add-before and --add-after");
    NamingOptions& n = job.naming;
    // A rule given here replaces a job file's template, and the other way round.
    if (o.Set(o.replace) || o.Set(o.before) || o.Set(o.after)) n.nameTemplate.clear();
    if (o.Set(o.name)) n.nameTemplate = o.Value(o.name);
    if (o.Set(o.replace)) {
        n.changeFileName = true;
        n.replaceName = o.Value(o.replace);
    }
    if (o.Set(o.before) || o.Set(o.after)) {
        n.fileNameMode = o.Set(o.before) ? 0 : 1;
        n.nameText = o.Value(o.Set(o.before) ? o.before : o.after);
    }
    if (const NamingProblem problem = CheckNaming(n))
        return NamingProblemText(problem, kEnglish, true);
    if (o.Set(o.existing)) {
        const auto choice = ExistingOfWord(o.Value(o.existing));
        if (!choice) return QStringLiteral("--existing wants overwrite, rename or skip");
        job.existing = *choice;
    }
    if (keep.given) {
        const int i =
            keep.withWord ? IndexOfWord(KeepDatesWords(), keep.word) : int(KeepDates::Modified);
        if (i < 0) return QStringLiteral("--keep-dates= wants ") + Choices(KeepDatesWords());
        job.keepDates = KeepDates(i);
    }
    return std::nullopt;
}

Problem ApplySourceReading(const Options& o, Job& job) {
    if (o.Set(o.noAutoOrient)) job.autoOrient = false;
    if (o.Set(o.strip)) job.stripInfo = true;
    if (o.Set(o.stripLocation)) job.stripLocation = true;
    if (o.Set(o.firstFrame)) job.firstFrameOnly = true;
    if (o.Set(o.recursive)) job.recursive = true;
    return std::nullopt;
}

Problem ApplyWatermark(const Options& o, Job& job) {
    RowSettings& e = job.edits;
    if (o.Set(o.wmText)) {
        const bool had = job.HasWatermark();
        e.WatermarkText = o.Value(o.wmText);
        if (!had && job.HasWatermark()) {
            // A new watermark starts from the options' defaults, placed on
            // a picture of the output's size.
            e.WatermarkFont = o.Value(o.wmFont);
            e.WatermarkFontSize = o.Value(o.wmSize).toInt();
            e.WatermarkColor = *ParseRgb(o.Value(o.wmColor));
            e.WatermarkTransparency = o.Value(o.wmAlpha).toInt();
            e.WatermarkX = 0;
            e.WatermarkY = 0;
            e.WatermarkRefWidth = job.size.width;
            e.WatermarkRefHeight = job.size.height;
            job.referenceFromSource = job.size.originalSize && !o.Set(o.wmRef);
        }
    }
    if (!job.HasWatermark()) return std::nullopt;
    if (o.Set(o.wmFont)) e.WatermarkFont = o.Value(o.wmFont);
    if (o.Set(o.wmSize)) {
        const auto size = Number(o.Value(o.wmSize), 1, kMaxWatermarkFontSize);
        if (!size) return QStringLiteral("--font-size wants a number from 1 to 10000");
        e.WatermarkFontSize = *size;
    }
    if (o.Set(o.wmColor)) {
        const auto rgb = ParseRgb(o.Value(o.wmColor));
        if (!rgb) return QStringLiteral("--color wants RRGGBB, as ff8000");
        e.WatermarkColor = *rgb;
    }
    if (o.Set(o.wmAlpha)) {
        const auto step = Number(o.Value(o.wmAlpha), 1, 50);
        if (!step) return QStringLiteral("--transparency wants a number from 1 to 50");
        e.WatermarkTransparency = *step;
    }
    if (o.Set(o.wmPos)) {
        const QStringList xy = o.Value(o.wmPos).split(QLatin1Char(','));
        // Left of or above the picture, as the window allows.
        const auto x = xy.size() == 2 ? Number(xy[0], -kMaxWatermarkOffset, kMaxWatermarkOffset)
                                      : std::nullopt;
        const auto y = xy.size() == 2 ? Number(xy[1], -kMaxWatermarkOffset, kMaxWatermarkOffset)
                                      : std::nullopt;
        if (!x || !y) return QStringLiteral("--position wants X,Y, as 10,20");
        e.WatermarkX = *x;
        e.WatermarkY = *y;
    }
    if (o.Set(o.wmRef)) {
        const QStringList wh = o.Value(o.wmRef).toLower().split(QLatin1Char('x'));
        const auto rw = wh.size() == 2 ? Number(wh[0], 1, kMaxReferenceSide) : std::nullopt;
        const auto rh = wh.size() == 2 ? Number(wh[1], 1, kMaxReferenceSide) : std::nullopt;
        if (!rw || !rh) return QStringLiteral("--reference wants WxH, as 800x600");
        e.WatermarkRefWidth = *rw;
        e.WatermarkRefHeight = *rh;
        job.referenceFromSource = false;
    }
    return std::nullopt;
}

Problem ApplyEdits(const Options& o, Job& job) {
    RowSettings& e = job.edits;
    if (o.Set(o.rotate)) {
        bool ok = false;
        const int degrees = o.Value(o.rotate).toInt(&ok);
        if (!ok || degrees % 90 != 0) return QStringLiteral("--rotate wants a multiple of 90");
        e.Angle = ((degrees % 360) + 360) % 360;
    }
    if (o.Set(o.flip)) {
        e.FlipScaleX = 1;
        e.FlipScaleY = -1;
    }
    if (o.Set(o.mirror)) {
        e.MirrorScaleX = -1;
        e.MirrorScaleY = 1;
    }
    if (o.Set(o.filter)) {
        e.Filter = IndexOfWord(FilterWords(), o.Value(o.filter));
        if (e.Filter < 0) return QStringLiteral("--filter wants one of ") + Choices(FilterWords());
    }
    return ApplyWatermark(o, job);
}

// Two whole numbers "AsepB", each from `low` to `high`.
std::optional<std::pair<int, int>> NumberPair(const QString& text, QChar sep, int low, int high) {
    const QStringList parts = text.toLower().split(sep);
    if (parts.size() != 2) return std::nullopt;
    const auto a = Number(parts[0], low, high);
    const auto b = Number(parts[1], low, high);
    if (!a || !b) return std::nullopt;
    return std::pair(*a, *b);
}

Problem ApplyLogo(const Options& o, Job& job) {
    RowSettings& e = job.edits;
    if (o.Set(o.logo)) {
        // A new logo starts from the options' defaults; one from a job file
        // keeps its placing; an empty name takes it away.
        const QString file = o.Value(o.logo);
        if (file.isEmpty())
            ClearLogo(e);
        else if (job.HasLogo())
            e.LogoFile = file;
        else
            StartLogo(e, file);
    }
    if (!job.HasLogo()) {
        for (const QCommandLineOption* option :
             {&o.logoOpacity, &o.logoWidth, &o.logoAnchor, &o.logoOffset, &o.logoReference})
            if (o.Set(*option))
                return QStringLiteral("--%1 goes with --logo FILE").arg(option->names().first());
        return std::nullopt;
    }
    if (o.Set(o.logoOpacity)) {
        const auto opacity = Number(o.Value(o.logoOpacity), 0, 100);
        if (!opacity) return QStringLiteral("--logo-opacity wants a number from 0 to 100");
        e.LogoOpacity = *opacity;
    }
    if (o.Set(o.logoWidth)) {
        QString text = o.Value(o.logoWidth).trimmed();
        const bool percent = text.endsWith(QLatin1Char('%'));
        if (percent) text.chop(1);
        const auto width = Number(text, 1, percent ? kMaxLogoPercent : kMaxLogoPixels);
        if (!width)
            return QStringLiteral("--logo-width wants N% (1 to %1) or N pixels (1 to %2), as 15% "
                                  "or 200")
                .arg(kMaxLogoPercent)
                .arg(kMaxLogoPixels);
        e.LogoWidth = *width;
        e.LogoWidthUnit = percent ? kLogoPercent : kLogoPixels;
    }
    if (o.Set(o.logoAnchor)) {
        const int anchor = IndexOfWord(LogoAnchorWords(), o.Value(o.logoAnchor));
        if (anchor < 0)
            return QStringLiteral("--logo-anchor wants one of ") + Choices(LogoAnchorWords());
        e.LogoAnchor = anchor;
    }
    if (o.Set(o.logoOffset)) {
        const auto xy = NumberPair(o.Value(o.logoOffset), QLatin1Char(','), -kMaxWatermarkOffset,
                                   kMaxWatermarkOffset);
        if (!xy) return QStringLiteral("--logo-offset wants X,Y, as 20,20");
        e.LogoX = xy->first;
        e.LogoY = xy->second;
    }
    if (o.Set(o.logoReference)) {
        const auto wh =
            NumberPair(o.Value(o.logoReference), QLatin1Char('x'), 1, kMaxReferenceSide);
        if (!wh) return QStringLiteral("--logo-reference wants WxH, as 800x600");
        e.LogoRefWidth = wh->first;
        e.LogoRefHeight = wh->second;
    }
    return std::nullopt;
}

Problem ApplyRun(const Options& o, Job& job) {
    if (o.Set(o.jobs)) {
        const auto j = Number(o.Value(o.jobs), 1, kMaxJobThreads);
        if (!j) return QStringLiteral("--jobs wants a number from 1 to 1024");
        job.threads = *j;
    }
    return std::nullopt;
}

// The sources: the names given and those of --files-from, expanded, and the
// shard kept.
Problem ApplySources(const Options& o, const QList<QByteArray>& rawArguments, CliJob& c) {
    std::optional<std::pair<int, int>> part;
    if (o.Set(o.shard)) {
        part = ParseShard(o.Value(o.shard));
        if (!part) return QStringLiteral("--shard wants K/N with K from 0 to N-1, as 0/4");
    }
    if (o.Set(o.nul) && !o.Set(o.filesFrom)) return QStringLiteral("-0 goes with --files-from");

    // The names as the system gave them, bytes that need not be text.
    QList<QByteArray> names;
    QList<QByteArray> raw = rawArguments;
    for (const QString& source : o.p.positionalArguments()) {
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
    if (o.Set(o.filesFrom)) {
        const auto listed = ReadNameList(o.Value(o.filesFrom), o.Set(o.nul));
        if (!listed) return QStringLiteral("cannot read ") + o.Value(o.filesFrom);
        names.append(QList<QByteArray>(listed->begin(), listed->end()));
    } else if (names.isEmpty()) {
        return QStringLiteral("no SOURCE given");
    }
    const QByteArray outputFolder = QFile::encodeName(c.job.folder);
    for (const QByteArray& name : names)
        c.sources.Add(name, c.job.recursive, outputFolder);
    if (part) c.sources.KeepShard(part->first, part->second);
    return std::nullopt;
}

// An output folder that a file stands in the way of (the folder itself, or
// one above it) can never be made: one usage error, not a failure per source.
Problem OutputFolderProblem(const QString& folder) {
    const QByteArray bytes = QFile::encodeName(folder);
    const QByteArray there = NearestExisting(bytes);
    if (there.isEmpty() || IsFolder(there)) return std::nullopt;
    const QString shown = QDir::toNativeSeparators(folder);
    if (there == bytes) return QStringLiteral("-o ") + shown + QStringLiteral(": not a folder");
    return QStringLiteral("-o ") + shown + QStringLiteral(": ") +
           QDir::toNativeSeparators(QFile::decodeName(there)) + QStringLiteral(" is not a folder");
}

} // namespace

RowSettings EditsFor(const Job& job, const QString& source) {
    RowSettings edits = job.edits;
    if (job.referenceFromSource && job.HasWatermark()) {
        // The size the source shows, as the window's watermark editor shows it.
        const ImageHeader header = ReadImageHeader(source);
        if (header.ok()) {
            const QSize size = job.autoOrient ? header.size : header.StoredSize();
            edits.WatermarkRefWidth = size.width();
            edits.WatermarkRefHeight = size.height();
        }
    }
    return edits;
}

std::optional<qint64> ParseByteSize(const QString& text) {
    QString digits = text;
    qint64 unit = 1;
    if (digits.endsWith(QLatin1Char('k'), Qt::CaseInsensitive)) unit = 1024;
    if (digits.endsWith(QLatin1Char('m'), Qt::CaseInsensitive)) unit = 1024 * 1024;
    if (unit > 1) digits.chop(1);
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // Digits only: no sign, no blanks, no fraction.
    for (const QChar c : digits)
        ok = ok && c.isDigit();
    if (!ok || n <= 0 || n > kMaxJobBytes / unit) return std::nullopt;
    return n * unit;
}

std::optional<SetOutput> ParseSetOutput(const QString& text, const Job& job) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 3) return std::nullopt;
    SetOutput out;
    out.encoder = job.encoder;
    out.formatIndex = job.formatIndex;
    const QStringList sides = parts[0].toLower().split(QLatin1Char('x'));
    const auto w = Number(sides[0], 1, kMaxJobSide);
    if (!w || sides.size() > 2) return std::nullopt;
    if (sides.size() == 1) {
        out.size = WidthWide(job.size, *w);
    } else {
        const auto h = Number(sides[1], 1, kMaxJobSide);
        if (!h) return std::nullopt;
        out.size = BoxInJobMode(job.size, *w, *h);
    }
    if (parts.size() >= 2 && !parts[1].isEmpty()) {
        out.formatIndex = FormatNumberOfWord(parts[1]);
        if (out.formatIndex < 0) return std::nullopt;
    }
    if (parts.size() == 3) {
        const auto q = Number(parts[2], 1, 100);
        if (!q) return std::nullopt;
        out.encoder.jpegQuality = *q;
    }
    return out;
}

QString ProblemBeforeRun(const Job& job) {
    if (job.HasLogo()) return LogoProblem(job.edits.LogoFile, kEnglish);
    return {};
}

QString OutputFolderFor(const Job& job, const CliSource& source) {
    if (source.subfolder.isEmpty()) return job.folder;
    return job.folder + QLatin1Char('/') + source.subfolder;
}

ParseResult ParseCommandLine(const QStringList& arguments, const QList<QByteArray>& rawArguments) {
    Options o;
    ParseResult r;
    auto fail = [&r](const QString& message) {
        r.outcome = ParseOutcome::UsageError;
        r.message = message;
        return r;
    };
    KeepDatesWord keep;
    QStringList args = arguments;
    const QString keepWith = QStringLiteral("--keep-dates=");
    for (qsizetype i = 1; i < args.size() && args[i] != QLatin1String("--"); ++i) {
        if (args[i] == QLatin1String("--keep-dates")) keep.withWord = false; // the last one holds
        if (!args[i].startsWith(keepWith)) continue;
        keep.withWord = true;
        keep.word = args[i].mid(keepWith.size());
        args[i] = QStringLiteral("--keep-dates");
    }
    if (!o.p.parse(args)) return fail(o.p.errorText());
    keep.given = o.Set(o.keepDates);
    if (o.Set(o.help)) {
        r.outcome = ParseOutcome::Help;
        // Without a running application object Qt cannot know the program's
        // name and writes a placeholder.
        r.message = o.p.helpText().replace(QStringLiteral("<executable_name>"),
                                           QStringLiteral("pixoltx-cli"));
        return r;
    }
    if (o.Set(o.version)) {
        r.outcome = ParseOutcome::Version;
        r.message = QStringLiteral("pixoltx-cli " PIXOLT_VERSION);
        return r;
    }

    CliJob& c = r.job;
    if (o.Set(o.jobFile) && o.Set(o.preset))
        return fail(QStringLiteral("--job and --preset each name the whole job: give one"));
    if (o.Set(o.jobFile)) {
        QString error;
        const std::optional<Job> fromFile = ReadJobFile(o.Value(o.jobFile), Job{}, &error);
        if (!fromFile) return fail(QStringLiteral("job file refused: ") + error);
        c.job = *fromFile;
    }
    if (o.Set(o.preset)) {
        const QString name = o.Value(o.preset);
        const PresetStore presets;
        PresetError error;
        const std::optional<Job> fromPreset = presets.Read(name, Job{}, &error);
        if (!fromPreset) {
            const QString folder = QDir::toNativeSeparators(presets.Folder());
            switch (error.kind) {
            case PresetError::BadName:
                return fail(QStringLiteral("--preset \"%1\": %2")
                                .arg(name, PresetNameProblemText(error.name)));
            case PresetError::Missing:
                return fail(
                    QStringLiteral("--preset \"%1\": no such preset in %2").arg(name, folder));
            default:
                return fail(QStringLiteral("preset refused: ") + error.detail);
            }
        }
        c.job = *fromPreset;
    }
    const bool saving = o.Set(o.saveJob);
    if (o.Set(o.output) && !o.Value(o.output).isEmpty())
        c.job.folder = QDir::toNativeSeparators(QDir::cleanPath(o.Value(o.output)));
    else if (o.Set(o.output) || (c.job.folder.isEmpty() && !saving))
        return fail(QStringLiteral("-o DIR is required"));

    for (auto group : {ApplySize, ApplyFormat})
        if (const Problem problem = group(o, c.job)) return fail(*problem);
    if (const Problem problem = ApplyNaming(o, c.job, keep)) return fail(*problem);
    for (auto group : {ApplySourceReading, ApplyEdits, ApplyLogo, ApplyRun, ApplySet})
        if (const Problem problem = group(o, c.job)) return fail(*problem);
    c.quiet = o.Set(o.quiet);
    c.json = o.Set(o.json);
    c.dryRun = o.Set(o.dryRun);
    c.srcset = o.Set(o.srcset);

    if (saving) {
        if (!o.p.positionalArguments().isEmpty() || o.Set(o.filesFrom))
            return fail(QStringLiteral("--save-job writes a job without sources: give no SOURCE"));
        c.saveJob = o.Value(o.saveJob);
        r.outcome = ParseOutcome::SaveJob;
        return r;
    }
    if (const Problem problem = OutputFolderProblem(c.job.folder)) return fail(*problem);
    if (const Problem problem = ApplySources(o, rawArguments, c)) return fail(*problem);
    r.outcome = ParseOutcome::Run;
    return r;
}

} // namespace pixolt::cli
