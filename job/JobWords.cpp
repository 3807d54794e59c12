#include "job/JobWords.h"

#include "imaging/Formats.h"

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

const QStringList& KeepDatesWords() {
    static const QStringList words = {QStringLiteral("off"), QStringLiteral("modified"),
                                      QStringLiteral("capture")};
    return words;
}

int IndexOfWord(const QStringList& words, const QString& word) {
    return int(words.indexOf(word.toLower()));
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
