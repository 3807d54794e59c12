#include "job/JobFile.h"

#include "imageops/Logo.h"
#include "imaging/SaveFile.h"
#include "job/JobWords.h"
#include "lang/Language.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <initializer_list>

namespace pixolt {

namespace {

QString NamingAddWord(int fileNameMode) {
    return fileNameMode == 0   ? QStringLiteral("before")
           : fileNameMode == 1 ? QStringLiteral("after")
                               : QStringLiteral("none");
}

QJsonArray Pair(int a, int b) {
    return QJsonArray{a, b};
}

QJsonObject SizeObject(const SizeRules& size) {
    return QJsonObject{{"width", size.width},
                       {"height", size.height},
                       {"keep_proportions", size.keepProportions},
                       {"fixed_height", size.fixedHeight},
                       {"original_size", size.originalSize},
                       {"shrink_only", size.shrinkOnly},
                       {"mode", SizeModeWordOf(size.mode)},
                       {"anchor", AnchorWordOf(size.anchor)},
                       {"pad_color", PadColorText(size.padColor)},
                       {"percent", QJsonArray{size.percentX, size.percentY}},
                       {"edge", size.edge},
                       {"megapixels", size.megapixels}};
}

// The format and encoder fields an output of the job and each output of a
// set both hold.
void PutEncoder(QJsonObject& o, int formatIndex, const EncoderSettings& encoder) {
    const int tiff = encoder.tiffCompression;
    o.insert("format", FormatWordOf(formatIndex));
    o.insert("quality", encoder.jpegQuality);
    o.insert("tiff_compression",
             tiff >= 0 && tiff < TiffWords().size() ? TiffWords()[tiff] : QStringLiteral("none"));
    o.insert("png_level", encoder.pngCompressionLevel);
    o.insert("max_bytes", encoder.maxBytes);
    o.insert("keep_if_smaller", encoder.keepIfSmaller);
}

// Reads one object of the file, field by field, naming each field by its
// path when it is refused. The first refusal stops everything.
class Reader {
public:
    explicit Reader(JobFileError* error) : error_(error) {}

    bool ok() const { return ok_; }

    bool Refuse(const QString& field, const QString& message) {
        if (ok_ && error_) *error_ = {field, message};
        ok_ = false;
        return false;
    }

    // Refuses every member of `object` not in `known`.
    bool Known(const QJsonObject& object, const QString& path,
               std::initializer_list<const char*> known) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == QLatin1String(k);
            if (!found) return Refuse(Join(path, it.key()), QStringLiteral("unknown field"));
        }
        return ok_;
    }

    // The member `key` as an object; false when absent (nothing to read) or refused.
    bool Object(const QJsonObject& parent, const QString& path, const char* key, QJsonObject& out) {
        if (!ok_ || !parent.contains(QLatin1String(key))) return false;
        const QJsonValue v = parent.value(QLatin1String(key));
        if (!v.isObject()) return Refuse(Join(path, key), QStringLiteral("wants an object"));
        out = v.toObject();
        return true;
    }

    // The member `key` as an array; false when absent or refused.
    bool Array(const QJsonObject& parent, const char* key, QJsonArray& out) {
        if (!ok_ || !parent.contains(QLatin1String(key))) return false;
        const QJsonValue v = parent.value(QLatin1String(key));
        if (!v.isArray()) return Refuse(QLatin1String(key), QStringLiteral("wants a list [...]"));
        out = v.toArray();
        return true;
    }

    void Bool(const QJsonObject& o, const QString& path, const char* key, bool& out) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        if (!v->isBool()) {
            Refuse(Join(path, key), QStringLiteral("wants true or false"));
            return;
        }
        out = v->toBool();
    }

    template <class T>
    void Int(const QJsonObject& o, const QString& path, const char* key, qint64 low, qint64 high,
             T& out) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        qint64 n = 0;
        if (!Whole(*v, n) || n < low || n > high) {
            Refuse(Join(path, key), Range(low, high));
            return;
        }
        out = T(n);
    }

    // A number above 0 and at most `high`, fractions allowed.
    void Positive(const QJsonObject& o, const QString& path, const char* key, double high,
                  double& out) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        if (!v->isDouble() || !InRange(v->toDouble(), high)) {
            Refuse(Join(path, key), Above0(high));
            return;
        }
        out = v->toDouble();
    }

    // One such number for both sides, or two [a, b].
    void PositivePair(const QJsonObject& o, const QString& path, const char* key, double high,
                      double& a, double& b) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        const QJsonArray arr = v->toArray();
        if (v->isDouble() && InRange(v->toDouble(), high)) {
            a = b = v->toDouble();
        } else if (v->isArray() && arr.size() == 2 && arr[0].isDouble() && arr[1].isDouble() &&
                   InRange(arr[0].toDouble(), high) && InRange(arr[1].toDouble(), high)) {
            a = arr[0].toDouble();
            b = arr[1].toDouble();
        } else {
            Refuse(Join(path, key), Above0(high) + QStringLiteral(", or two of them [a, b]"));
        }
    }

    void Text(const QJsonObject& o, const QString& path, const char* key, QString& out) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        if (!v->isString()) {
            Refuse(Join(path, key), QStringLiteral("wants a text"));
            return;
        }
        out = v->toString();
    }

    // A word of `words`: its index in `out`.
    void Word(const QJsonObject& o, const QString& path, const char* key, const QStringList& words,
              int& out) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        const int i = v->isString() ? IndexOfWord(words, v->toString()) : -1;
        if (i < 0) {
            Refuse(Join(path, key), QStringLiteral("wants one of ") + words.join(QLatin1Char('|')));
            return;
        }
        out = i;
    }

    // Two whole numbers [a, b], each from `low` to `high`.
    void Pair(const QJsonObject& o, const QString& path, const char* key, qint64 low, qint64 high,
              qint32& a, qint32& b) {
        const QJsonValue* v = Member(o, key);
        if (!v) return;
        const QJsonArray arr = v->toArray();
        qint64 x = 0, y = 0;
        if (!v->isArray() || arr.size() != 2 || !Whole(arr[0], x) || !Whole(arr[1], y) || x < low ||
            x > high || y < low || y > high) {
            Refuse(Join(path, key),
                   QStringLiteral("wants two numbers [a, b], each ") + Range(low, high).mid(6));
            return;
        }
        a = qint32(x);
        b = qint32(y);
    }

    static QString Join(const QString& path, const QString& key) {
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    }

private:
    const QJsonValue* Member(const QJsonObject& o, const char* key) {
        if (!ok_) return nullptr;
        const auto it = o.constFind(QLatin1String(key));
        if (it == o.constEnd()) return nullptr;
        held_ = it.value();
        return &held_;
    }

    static bool Whole(const QJsonValue& v, qint64& out) {
        if (!v.isDouble()) return false;
        const double d = v.toDouble();
        if (d != double(qint64(d)) || d < -9e15 || d > 9e15) return false;
        out = qint64(d);
        return true;
    }

    static bool InRange(double d, double high) { return d > 0.0 && d <= high; }

    static QString Above0(double high) {
        return QStringLiteral("wants a number above 0, at most %1").arg(high);
    }

    static QString Range(qint64 low, qint64 high) {
        return QStringLiteral("wants a whole number from %1 to %2").arg(low).arg(high);
    }

    JobFileError* error_;
    bool ok_ = true;
    QJsonValue held_;
};

void ReadSize(Reader& r, const QJsonObject& root, const QString& parent, SizeRules& size) {
    QJsonObject o;
    const QString p = Reader::Join(parent, QStringLiteral("size"));
    if (!r.Object(root, parent, "size", o) ||
        !r.Known(o, p,
                 {"width", "height", "keep_proportions", "fixed_height", "original_size",
                  "shrink_only", "mode", "anchor", "pad_color", "percent", "edge", "megapixels"}))
        return;
    r.Int(o, p, "width", 1, kMaxJobSide, size.width);
    r.Int(o, p, "height", 1, kMaxJobSide, size.height);
    r.Bool(o, p, "keep_proportions", size.keepProportions);
    r.Bool(o, p, "fixed_height", size.fixedHeight);
    r.Bool(o, p, "original_size", size.originalSize);
    r.Bool(o, p, "shrink_only", size.shrinkOnly);
    int mode = -1;
    r.Word(o, p, "mode", SizeModeWords(), mode);
    if (mode >= 0) size.mode = SizeMode(mode);
    int anchor = -1;
    r.Word(o, p, "anchor", AnchorWords(), anchor);
    if (anchor >= 0) size.anchor = Anchor(anchor);
    QString pad = PadColorText(size.padColor);
    r.Text(o, p, "pad_color", pad);
    if (r.ok()) {
        if (const auto color = ParsePadColor(pad))
            size.padColor = *color;
        else
            r.Refuse(p + QStringLiteral(".pad_color"),
                     QStringLiteral("wants RRGGBB, as ff8000, or transparent"));
    }
    r.PositivePair(o, p, "percent", kMaxPercent, size.percentX, size.percentY);
    r.Int(o, p, "edge", 1, kMaxJobSide, size.edge);
    r.Positive(o, p, "megapixels", kMaxMegapixels, size.megapixels);
    if (r.ok() && BoxBeyondPixelLimit(size))
        r.Refuse(p, QStringLiteral("%1's frame of %2 x %3 is beyond the pixel limit (%4 "
                                   "million pixels)")
                        .arg(SizeModeWordOf(size.mode))
                        .arg(size.width)
                        .arg(size.height)
                        .arg(kMaxImagePixels / 1'000'000));
}

void ReadEncoder(Reader& r, const QJsonObject& o, const QString& p, int& formatIndex,
                 EncoderSettings& encoder) {
    int format = -1;
    r.Word(o, p, "format", FormatWords(), format);
    if (format >= 0) formatIndex = FormatNumberOfWord(FormatWords()[format]);
    r.Int(o, p, "quality", 1, 100, encoder.jpegQuality);
    r.Word(o, p, "tiff_compression", TiffWords(), encoder.tiffCompression);
    r.Int(o, p, "png_level", 0, 9, encoder.pngCompressionLevel);
    r.Int(o, p, "max_bytes", 0, kMaxJobBytes, encoder.maxBytes);
    r.Bool(o, p, "keep_if_smaller", encoder.keepIfSmaller);
}

// Each output of a set starts from the job's own output as the file states
// it, so that an entry names only what differs.
void ReadOutputs(Reader& r, const QJsonObject& root, Job& job) {
    QJsonArray list;
    if (!r.Array(root, "outputs", list)) return;
    if (list.size() > kMaxSetOutputs) {
        r.Refuse(QStringLiteral("outputs"),
                 QStringLiteral("holds more than %1 outputs").arg(kMaxSetOutputs));
        return;
    }
    job.outputs.clear();
    for (qsizetype i = 0; i < list.size() && r.ok(); ++i) {
        const QString p = QStringLiteral("outputs[%1]").arg(i);
        if (!list[i].isObject()) {
            r.Refuse(p, QStringLiteral("wants an object"));
            return;
        }
        const QJsonObject o = list[i].toObject();
        if (!r.Known(o, p,
                     {"size", "format", "quality", "tiff_compression", "png_level", "max_bytes",
                      "keep_if_smaller", "name"}))
            return;
        SetOutput out;
        out.size = job.size;
        out.formatIndex = job.formatIndex;
        out.encoder = job.encoder;
        ReadSize(r, o, p, out.size);
        ReadEncoder(r, o, p, out.formatIndex, out.encoder);
        r.Text(o, p, "name", out.name);
        QString why;
        if (r.ok() && !SetNameTemplate::Parse(out.name, &why))
            r.Refuse(p + QStringLiteral(".name"), why);
        job.outputs.push_back(out);
    }
}

} // namespace

QString JobFileError::Text(const QString& fileName) const {
    if (field.isEmpty()) return fileName + QStringLiteral(": ") + message;
    return QStringLiteral("%1: field \"%2\": %3").arg(fileName, field, message);
}

QByteArray JobToJson(const Job& job) {
    const RowSettings& e = job.edits;
    const QJsonObject size = SizeObject(job.size);
    QJsonObject output{{"folder", job.folder},
                       {"existing", ExistingWordOf(job.existing)},
                       {"keep_dates", KeepDatesWords()[int(job.keepDates)]}};
    PutEncoder(output, job.formatIndex, job.encoder);
    QJsonArray outputs;
    for (const SetOutput& o : job.outputs) {
        QJsonObject entry{{"size", SizeObject(o.size)}, {"name", o.name}};
        PutEncoder(entry, o.formatIndex, o.encoder);
        outputs.append(entry);
    }
    QJsonObject naming{{"replace", job.naming.changeFileName},
                       {"replace_name", job.naming.replaceName},
                       {"add", NamingAddWord(job.naming.fileNameMode)},
                       {"text", job.naming.nameText},
                       {"template", job.naming.nameTemplate}};
    QJsonObject source{{"auto_orient", job.autoOrient},
                       {"strip_info", job.stripInfo},
                       {"strip_location", job.stripLocation},
                       {"first_frame", job.firstFrameOnly},
                       {"recursive", job.recursive}};
    QJsonObject watermark{{"text", e.WatermarkText},
                          {"font", e.WatermarkFont},
                          {"font_size", e.WatermarkFontSize},
                          {"color", RgbText(e.WatermarkColor)},
                          {"transparency", e.WatermarkTransparency},
                          {"position", Pair(e.WatermarkX, e.WatermarkY)},
                          {"reference", Pair(e.WatermarkRefWidth, e.WatermarkRefHeight)},
                          {"reference_from_source", job.referenceFromSource}};
    const auto wordOf = [](const QStringList& words, int i) {
        return i >= 0 && i < words.size() ? words[i] : words[0];
    };
    QJsonObject logo{{"file", e.LogoFile},
                     {"opacity", e.LogoOpacity},
                     {"width", e.LogoWidth},
                     {"width_unit", wordOf(LogoUnitWords(), e.LogoWidthUnit)},
                     {"anchor", wordOf(LogoAnchorWords(), e.LogoAnchor)},
                     {"offset", Pair(e.LogoX, e.LogoY)},
                     {"reference", Pair(e.LogoRefWidth, e.LogoRefHeight)}};
    QJsonObject edits{{"rotate", e.Angle},
                      {"flip", e.FlipScaleY != 0},
                      {"mirror", e.MirrorScaleX != 0},
                      {"filter", wordOf(FilterWords(), e.Filter)},
                      {"watermark", watermark},
                      {"logo", logo}};
    QJsonObject root{{"version", kJobFileVersion},
                     {"size", size},
                     {"output", output},
                     {"outputs", outputs},
                     {"naming", naming},
                     {"source", source},
                     {"edits", edits},
                     {"threads", job.threads}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Job> JobFromJson(const QByteArray& text, const Job& base, JobFileError* error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    Reader r(error);
    if (parse.error != QJsonParseError::NoError) {
        r.Refuse(
            {},
            QStringLiteral("no JSON (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset));
        return std::nullopt;
    }
    if (!doc.isObject()) {
        r.Refuse({}, QStringLiteral("no job: the file holds no JSON object"));
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (!root.contains(QLatin1String("version"))) {
        r.Refuse(QStringLiteral("version"), QStringLiteral("missing: no job file"));
        return std::nullopt;
    }
    int version = 0;
    r.Int(root, {}, "version", 1, 1'000'000, version);
    if (r.ok() && version > kJobFileVersion)
        r.Refuse(QStringLiteral("version"),
                 QStringLiteral("%1 is newer than this program reads (%2)")
                     .arg(version)
                     .arg(kJobFileVersion));
    if (!r.Known(root, {},
                 {"version", "size", "output", "outputs", "naming", "source", "edits", "threads"}))
        return std::nullopt;

    Job job = base;
    QJsonObject o;
    ReadSize(r, root, {}, job.size);
    if (r.Object(root, {}, "output", o) &&
        r.Known(o, QStringLiteral("output"),
                {"format", "quality", "tiff_compression", "png_level", "max_bytes",
                 "keep_if_smaller", "folder", "existing", "keep_dates"})) {
        const QString p = QStringLiteral("output");
        ReadEncoder(r, o, p, job.formatIndex, job.encoder);
        r.Text(o, p, "folder", job.folder);
        int existing = -1;
        r.Word(o, p, "existing", ExistingWords(), existing);
        if (existing >= 0) job.existing = *ExistingOfWord(ExistingWords()[existing]);
        int keep = -1;
        r.Word(o, p, "keep_dates", KeepDatesWords(), keep);
        if (keep >= 0) job.keepDates = KeepDates(keep);
    }
    if (r.Object(root, {}, "naming", o) &&
        r.Known(o, QStringLiteral("naming"),
                {"replace", "replace_name", "add", "text", "template"})) {
        const QString p = QStringLiteral("naming");
        r.Bool(o, p, "replace", job.naming.changeFileName);
        r.Text(o, p, "replace_name", job.naming.replaceName);
        static const QStringList adds = {QStringLiteral("before"), QStringLiteral("after"),
                                         QStringLiteral("none")};
        int add = -1;
        r.Word(o, p, "add", adds, add);
        if (add >= 0) job.naming.fileNameMode = add;
        r.Text(o, p, "text", job.naming.nameText);
        r.Text(o, p, "template", job.naming.nameTemplate);
        // A template that would name nothing or lead out of the folder is
        // refused with the file, as by the converter's --name.
        if (r.ok() && !job.naming.nameTemplate.isEmpty()) {
            NameTemplateProblem problem;
            if (!NameTemplate::Parse(job.naming.nameTemplate, &problem))
                r.Refuse(QStringLiteral("naming.template"), problem.Text(kEnglish));
        }
    }
    if (r.Object(root, {}, "source", o) &&
        r.Known(o, QStringLiteral("source"),
                {"auto_orient", "strip_info", "strip_location", "first_frame", "recursive"})) {
        const QString p = QStringLiteral("source");
        r.Bool(o, p, "auto_orient", job.autoOrient);
        r.Bool(o, p, "strip_info", job.stripInfo);
        r.Bool(o, p, "strip_location", job.stripLocation);
        r.Bool(o, p, "first_frame", job.firstFrameOnly);
        r.Bool(o, p, "recursive", job.recursive);
    }
    RowSettings& e = job.edits;
    if (r.Object(root, {}, "edits", o) &&
        r.Known(o, QStringLiteral("edits"),
                {"rotate", "flip", "mirror", "filter", "watermark", "logo"})) {
        const QString p = QStringLiteral("edits");
        int rotate = e.Angle;
        r.Int(o, p, "rotate", -36000, 36000, rotate);
        if (r.ok() && rotate % 90 != 0)
            r.Refuse(QStringLiteral("edits.rotate"), QStringLiteral("wants a multiple of 90"));
        e.Angle = ((rotate % 360) + 360) % 360;
        bool flip = e.FlipScaleY != 0, mirror = e.MirrorScaleX != 0;
        r.Bool(o, p, "flip", flip);
        r.Bool(o, p, "mirror", mirror);
        e.FlipScaleX = flip ? 1 : 0;
        e.FlipScaleY = flip ? -1 : 0;
        e.MirrorScaleX = mirror ? -1 : 0;
        e.MirrorScaleY = mirror ? 1 : 0;
        r.Word(o, p, "filter", FilterWords(), e.Filter);
        QJsonObject w;
        const QString wp = QStringLiteral("edits.watermark");
        if (r.Object(o, p, "watermark", w) &&
            r.Known(w, wp,
                    {"text", "font", "font_size", "color", "transparency", "position", "reference",
                     "reference_from_source"})) {
            r.Text(w, wp, "text", e.WatermarkText);
            r.Text(w, wp, "font", e.WatermarkFont);
            r.Int(w, wp, "font_size", 0, kMaxWatermarkFontSize, e.WatermarkFontSize);
            QString color = RgbText(e.WatermarkColor);
            r.Text(w, wp, "color", color);
            if (r.ok()) {
                if (const auto rgb = ParseRgb(color))
                    e.WatermarkColor = *rgb;
                else
                    r.Refuse(wp + QStringLiteral(".color"),
                             QStringLiteral("wants RRGGBB, as ff8000"));
            }
            r.Int(w, wp, "transparency", 0, 50, e.WatermarkTransparency);
            r.Pair(w, wp, "position", -kMaxWatermarkOffset, kMaxWatermarkOffset, e.WatermarkX,
                   e.WatermarkY);
            r.Pair(w, wp, "reference", 0, kMaxReferenceSide, e.WatermarkRefWidth,
                   e.WatermarkRefHeight);
            r.Bool(w, wp, "reference_from_source", job.referenceFromSource);
        }
        QJsonObject l;
        const QString lp = QStringLiteral("edits.logo");
        if (r.Object(o, p, "logo", l) &&
            r.Known(l, lp,
                    {"file", "opacity", "width", "width_unit", "anchor", "offset", "reference"})) {
            QString file = e.LogoFile;
            r.Text(l, lp, "file", file);
            // A logo new to the job starts placed as everywhere else, not
            // invisible at its own size: a file may name only the picture.
            if (e.LogoFile.isEmpty() && !file.isEmpty())
                StartLogo(e, file);
            else
                e.LogoFile = file;
            r.Int(l, lp, "opacity", 0, 100, e.LogoOpacity);
            r.Word(l, lp, "width_unit", LogoUnitWords(), e.LogoWidthUnit);
            r.Int(l, lp, "width", 0, kMaxLogoPixels, e.LogoWidth);
            if (r.ok() && e.LogoWidthUnit == kLogoPercent && e.LogoWidth > kMaxLogoPercent)
                r.Refuse(lp + QStringLiteral(".width"),
                         QStringLiteral("wants a whole number from 0 to %1 (percent)")
                             .arg(kMaxLogoPercent));
            r.Word(l, lp, "anchor", LogoAnchorWords(), e.LogoAnchor);
            r.Pair(l, lp, "offset", -kMaxWatermarkOffset, kMaxWatermarkOffset, e.LogoX, e.LogoY);
            r.Pair(l, lp, "reference", 0, kMaxReferenceSide, e.LogoRefWidth, e.LogoRefHeight);
        }
    }
    r.Int(root, {}, "threads", 0, kMaxJobThreads, job.threads);
    ReadOutputs(r, root, job);
    if (r.ok()) {
        if (const auto clash =
                FindSetClash(job.size, job.formatIndex, job.naming, job.edits.Angle, job.outputs))
            r.Refuse(QStringLiteral("outputs"),
                     QStringLiteral("%1 and outputs[%2] would both be named %3")
                         .arg(clash->first == 0
                                  ? QStringLiteral("the job's own output")
                                  : QStringLiteral("outputs[%1]").arg(clash->first - 1))
                         .arg(clash->second - 1)
                         .arg(clash->name));
    }
    if (!r.ok()) return std::nullopt;
    return job;
}

std::optional<Job> ReadJobFile(const QString& path, const Job& base, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // A job file is a page of text; anything far larger is no job file.
    constexpr qint64 kMaxJobFileBytes = 1 << 20;
    const QByteArray text = file.read(kMaxJobFileBytes + 1);
    if (text.size() > kMaxJobFileBytes) {
        if (error) *error = path + QStringLiteral(": too large for a job file");
        return std::nullopt;
    }
    JobFileError reason;
    std::optional<Job> job = JobFromJson(text, base, &reason);
    if (!job && error) *error = reason.Text(path);
    return job;
}

bool WriteJobFile(const QString& path, const Job& job, QString* error) {
    QString reason;
    if (WriteFileAtomically(path, JobToJson(job), &reason)) return true;
    if (error) *error = path + QStringLiteral(": ") + reason;
    return false;
}

} // namespace pixolt
