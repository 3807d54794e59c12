#include "convert/NameTemplate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace pixolt {

namespace {

constexpr int kMaxCameraName = 64;
constexpr int kMaxNumberWidth = 20;

bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QDir::separator();
}

// A character no file name holds, or one that only makes trouble in one: a
// separator, NUL and the control characters (a line end in a name breaks
// every list of files).
bool Refused(QChar c) {
    return IsSeparator(c) || c.isNull() || c.category() == QChar::Other_Control;
}

// How a refused character is named in a message: as itself where it shows,
// by its code where it does not.
QString Shown(QChar c) {
    if (c.category() == QChar::Other_Control || c.isNull())
        return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("\"") + c + QStringLiteral("\"");
}

// Where the file name starts in a path: after the last separator.
qsizetype FileNameStart(const QString& path) {
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    return cut + 1;
}

bool KnownDateField(QChar c) {
    return QStringView(u"YymdHMSjF%").contains(c);
}

QString Padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Characters the common file systems refuse in a name (Windows' list, which
// holds Linux's), for texts taken from a photo rather than typed.
bool UnsafeInName(QChar c) {
    return Refused(c) || QStringView(u"\\:*?\"<>|").contains(c);
}

} // namespace

SourceFacts ReadSourceFacts(const QString& path, bool photo) {
    SourceFacts read;
    read.modified = ModificationTime(QFile::encodeName(path));
    if (photo) read.photo = ReadPhotoFacts(path);
    read.photoRead = photo;
    return read;
}

void TakeSourceFacts(NameFacts& facts, const SourceFacts& read) {
    if (read.photo.HasCaptureTime()) {
        facts.date = read.photo.date;
        facts.time = read.photo.time;
    } else if (read.modified) {
        const QDateTime local =
            QDateTime::fromSecsSinceEpoch(read.modified->seconds, Qt::LocalTime);
        facts.date = local.date();
        facts.time = local.time();
    } else {
        facts.date = QDate();
        facts.time = QTime();
    }
    facts.camera = CameraName(read.photo.make, read.photo.model);
}

QString CameraName(const QString& make, const QString& model) {
    const QString m = make.simplified();
    const QString d = model.simplified();
    const QString firstWord = m.section(QLatin1Char(' '), 0, 0);
    QString name;
    if (d.isEmpty())
        name = m;
    else if (m.isEmpty() || d.startsWith(firstWord, Qt::CaseInsensitive))
        name = d;
    else
        name = m + QLatin1Char(' ') + d;
    for (QChar& c : name)
        if (UnsafeInName(c)) c = QLatin1Char('_');
    if (name.size() > kMaxCameraName) name.truncate(kMaxCameraName);
    // Windows drops dots and blanks at a name's end; cutting them keeps the
    // name the same everywhere.
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    return name;
}

LangMessage NameTemplateProblem::Message() const {
    switch (kind) {
    case None:
        break;
    case UnknownField:
        return {"NameTplUnknownLng", {detail}};
    case NoFormat:
        return {"NameTplNoFormatLng", {detail}};
    case NumberFormat:
        return {"NameTplNumberLng", {detail}};
    case DateFormat:
        return {"NameTplDateLng", {detail}};
    case OpenBrace:
        return {"NameTplOpenLng", {}};
    case CloseBrace:
        return {"NameTplCloseLng", {}};
    case Character:
        return {"NameTplCharLng", {detail}};
    case Blank:
        return {"NameTplBlankLng", {}};
    case Dots:
        return {"NameTplDotsLng", {}};
    }
    return {};
}

QString NameTemplateProblem::Text(int languageIndex) const {
    return Message().In(languageIndex);
}

std::optional<NameTemplate> NameTemplate::Parse(const QString& text, NameTemplateProblem* problem) {
    NameTemplate t;
    QString literal;
    NameTemplateProblem found;
    const auto refuse = [&](NameTemplateProblem::Kind kind, const QString& detail = {}) {
        found = {kind, detail};
        return false;
    };
    const auto flush = [&] {
        if (literal.isEmpty()) return;
        t.parts_.push_back({Text, literal, 0});
        literal.clear();
    };
    // One field's text between its braces.
    const auto field = [&](const QString& inside) {
        const qsizetype colon = inside.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? inside : inside.left(colon);
        const QString format = colon < 0 ? QString() : inside.mid(colon + 1);
        static const std::pair<const char16_t*, Field> kPlain[] = {
            {u"name", Name},   {u"ext", Ext},       {u"camera", Camera},
            {u"width", Width}, {u"height", Height}, {u"folder", Folder},
        };
        for (const auto& [word, kind] : kPlain)
            if (name == QStringView(word)) {
                if (colon >= 0) return refuse(NameTemplateProblem::NoFormat, name);
                t.parts_.push_back({kind, {}, 0});
                if (kind == Width || kind == Height) t.uses_ |= kSize;
                if (kind == Camera) t.uses_ |= kCamera;
                return true;
            }
        if (name == QLatin1String("n")) {
            int width = 0;
            if (colon >= 0) {
                bool ok = false;
                width = format.mid(1).toInt(&ok);
                const bool digits =
                    std::all_of(format.begin(), format.end(), [](QChar c) { return c.isDigit(); });
                if (format.size() < 2 || format[0] != QLatin1Char('0') || !digits || !ok ||
                    width < 1 || width > kMaxNumberWidth)
                    return refuse(NameTemplateProblem::NumberFormat, format);
            }
            t.parts_.push_back({Number, {}, width});
            return true;
        }
        if (name == QLatin1String("date")) {
            const QString f = format.isEmpty() ? QString::fromLatin1(kDefaultDateFormat) : format;
            for (qsizetype i = 0; i < f.size(); ++i) {
                if (Refused(f[i])) return refuse(NameTemplateProblem::Character, Shown(f[i]));
                if (f[i] != QLatin1Char('%')) continue;
                if (i + 1 == f.size() || !KnownDateField(f[i + 1]))
                    return refuse(NameTemplateProblem::DateFormat, f.mid(i, 2));
                ++i;
            }
            t.parts_.push_back({Date, f, 0});
            t.uses_ |= kDate;
            return true;
        }
        return refuse(NameTemplateProblem::UnknownField, name);
    };

    bool ok = true;
    for (qsizetype i = 0; ok && i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('{')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
                literal += c;
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != QLatin1Char('}') &&
                   text[end] != QLatin1Char('{'))
                ++end;
            if (end == text.size() || text[end] != QLatin1Char('}')) {
                ok = refuse(NameTemplateProblem::OpenBrace);
                break;
            }
            flush();
            ok = field(text.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('}')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                literal += c;
                ++i;
                continue;
            }
            ok = refuse(NameTemplateProblem::CloseBrace);
        } else if (Refused(c)) {
            ok = refuse(NameTemplateProblem::Character, Shown(c));
        } else {
            literal += c;
        }
    }
    if (ok) {
        flush();
        const bool fields = std::any_of(t.parts_.begin(), t.parts_.end(),
                                        [](const Part& p) { return p.field != Text; });
        const QString all = t.parts_.empty() ? QString() : t.parts_.front().text;
        if (!fields && all.trimmed().isEmpty())
            ok = refuse(NameTemplateProblem::Blank);
        else if (!fields && (all == QLatin1String(".") || all == QLatin1String("..")))
            ok = refuse(NameTemplateProblem::Dots);
    }
    if (problem) *problem = found;
    if (!ok) return std::nullopt;
    return t;
}

QString NameTemplate::Expand(const NameFacts& facts) const {
    const QString file = facts.sourcePath.mid(FileNameStart(facts.sourcePath));
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    QString out;
    for (const Part& p : parts_) {
        switch (p.field) {
        case Text:
            out += p.text;
            break;
        case Name:
            out += dot >= 0 ? file.left(dot) : file;
            break;
        case Ext:
            if (dot >= 0) out += file.mid(dot + 1);
            break;
        case Number:
            out += p.width > 0 ? Padded(facts.number, p.width) : QString::number(facts.number);
            break;
        case Date:
            if (facts.date.isValid()) out += FormatNameDate(p.text, facts.date, facts.time);
            break;
        case Camera:
            out += facts.camera;
            break;
        case Width:
            out += QString::number(facts.size.width());
            break;
        case Height:
            out += QString::number(facts.size.height());
            break;
        case Folder:
            out += QFileInfo(QFileInfo(facts.sourcePath).absolutePath()).fileName();
            break;
        }
    }
    return out;
}

NameTemplateProblem CheckExpandedName(const QString& base, const QString& extension) {
    if (base.trimmed().isEmpty()) return {NameTemplateProblem::Blank, {}};
    const QString name = base + extension;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {NameTemplateProblem::Dots, {}};
    for (const QChar c : name)
        if (IsSeparator(c) || c.isNull()) return {NameTemplateProblem::Character, Shown(c)};
    return {};
}

QString FormatNameDate(const QString& format, QDate date, QTime time) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%') || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i].unicode()) {
        case 'Y':
            out += Padded(date.year(), 4);
            break;
        case 'y':
            out += Padded(date.year() % 100, 2);
            break;
        case 'm':
            out += Padded(date.month(), 2);
            break;
        case 'd':
            out += Padded(date.day(), 2);
            break;
        case 'H':
            out += Padded(time.hour(), 2);
            break;
        case 'M':
            out += Padded(time.minute(), 2);
            break;
        case 'S':
            out += Padded(time.second(), 2);
            break;
        case 'j':
            out += Padded(date.dayOfYear(), 3);
            break;
        case 'F':
            out += FormatNameDate(QStringLiteral("%Y-%m-%d"), date, time);
            break;
        default:
            out += format[i];
            break;
        }
    }
    return out;
}

} // namespace pixolt
