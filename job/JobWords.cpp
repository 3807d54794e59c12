#include "job/JobWords.h"

#include "imaging/Formats.h"

#include <cctype>

namespace pixolt {

const QStringList& FormatWords() {
    static const QStringList words = [] {
        QStringList list;
        for (const OutputFormat& o : OutputFormats())
            list << QString::fromLatin1(o.word).toLower();
        list << QStringLiteral("source");
        return list;
    }();
    return words;
}

int FormatNumberOfWord(const QString& word) {
    const qsizetype i = FormatWords().indexOf(word.toLower());
    if (i < 0) return -1;
    return i < qsizetype(OutputFormats().size()) ? OutputFormats()[i].number : kSourceFormatIndex;
}

QString FormatWordOf(int formatIndex) {
    if (formatIndex == kSourceFormatIndex) return QStringLiteral("source");
    const OutputFormat* o = FindOutput(formatIndex);
    return o ? QString::fromLatin1(o->word).toLower() : QString();
}

const QStringList& TiffWords() {
    static const QStringList words = {QStringLiteral("lzw"), QStringLiteral("ccitt3"),
                                      QStringLiteral("ccitt4"), QStringLiteral("rle"),
                                      QStringLiteral("none")};
    return words;
}

const QStringList& FilterWords() {
    static const QStringList words = {
        QStringLiteral("none"),         QStringLiteral("laplace"), QStringLiteral("hipass"),
        QStringLiteral("find-edges"),   QStringLiteral("sharpen"), QStringLiteral("edge-enhance"),
        QStringLiteral("color-emboss"), QStringLiteral("soften"),  QStringLiteral("blur"),
        QStringLiteral("soften-less")};
    return words;
}

const QStringList& LogoAnchorWords() {
    static const QStringList words = {
        QStringLiteral("top-left"),    QStringLiteral("top"),    QStringLiteral("top-right"),
        QStringLiteral("left"),        QStringLiteral("centre"), QStringLiteral("right"),
        QStringLiteral("bottom-left"), QStringLiteral("bottom"), QStringLiteral("bottom-right"),
    };
    return words;
}

const QStringList& LogoUnitWords() {
    static const QStringList words = {QStringLiteral("percent"), QStringLiteral("pixels")};
    return words;
}

const QStringList& ExistingWords() {
    static const QStringList words = {QStringLiteral("overwrite"), QStringLiteral("rename"),
                                      QStringLiteral("skip")};
    return words;
}

std::optional<ExistingFileChoice> ExistingOfWord(const QString& word) {
    switch (IndexOfWord(ExistingWords(), word)) {
    case 0:
        return OverwriteAll;
    case 1:
        return RenameAll;
    case 2:
        return Skip;
    default:
        return std::nullopt;
    }
}

QString ExistingWordOf(ExistingFileChoice choice) {
    if (WritesOver(choice)) return ExistingWords()[0];
    if (WritesRenamed(choice)) return ExistingWords()[1];
    return ExistingWords()[2];
}

const QStringList& SizeModeWords() {
    static const QStringList words = {QStringLiteral("rules"),      QStringLiteral("fit"),
                                      QStringLiteral("fill"),       QStringLiteral("pad"),
                                      QStringLiteral("percent"),    QStringLiteral("long-edge"),
                                      QStringLiteral("short-edge"), QStringLiteral("megapixels")};
    return words;
}

std::optional<SizeMode> SizeModeOfWord(const QString& word) {
    const int i = IndexOfWord(SizeModeWords(), word);
    if (i < 0) return std::nullopt;
    return SizeMode(i);
}

QString SizeModeWordOf(SizeMode mode) {
    return SizeModeWords().value(int(mode), SizeModeWords()[0]);
}

const QStringList& AnchorWords() {
    static const QStringList words = {QStringLiteral("centre"),       QStringLiteral("top"),
                                      QStringLiteral("bottom"),       QStringLiteral("left"),
                                      QStringLiteral("right"),        QStringLiteral("top-left"),
                                      QStringLiteral("top-right"),    QStringLiteral("bottom-left"),
                                      QStringLiteral("bottom-right"), QStringLiteral("attention")};
    return words;
}

std::optional<Anchor> AnchorOfWord(const QString& word) {
    const int i = IndexOfWord(AnchorWords(), word);
    if (i < 0) return std::nullopt;
    return Anchor(i);
}

QString AnchorWordOf(Anchor anchor) {
    return AnchorWords().value(int(anchor), AnchorWords()[0]);
}

std::optional<QRgb> ParsePadColor(const QString& text) {
    if (text.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return kTransparentPad;
    // Six hex digits and nothing else: no sign, no blank, no "0x".
    if (text.size() != 6) return std::nullopt;
    for (const QChar c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) return std::nullopt;
    return QRgb(0xff000000u | text.toUInt(nullptr, 16));
}

QString PadColorText(QRgb color) {
    if (qAlpha(color) == 0) return QStringLiteral("transparent");
    return QStringLiteral("%1").arg(color & 0xffffffu, 6, 16, QLatin1Char('0'));
}

const QStringList& KeepDatesWords() {
    static const QStringList words = {QStringLiteral("off"), QStringLiteral("modified"),
                                      QStringLiteral("capture")};
    return words;
}

int IndexOfWord(const QStringList& words, const QString& word) {
    const QString lower = word.toLower();
    // The American spelling of the middle anchor is taken too.
    if (lower == QLatin1String("center")) return int(words.indexOf(QStringLiteral("centre")));
    return int(words.indexOf(lower));
}

std::optional<qint32> ParseRgb(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (text.size() != 6 || !ok) return std::nullopt;
    return qint32(((value >> 16) & 0xff) | (value & 0xff00) | ((value & 0xff) << 16));
}

QString RgbText(qint32 stored) {
    const uint v = uint(stored);
    const uint rgb = ((v & 0xff) << 16) | (v & 0xff00) | ((v >> 16) & 0xff);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

} // namespace pixolt
