#pragma once

// Reads output files with tools that share no code with the program:
// ImageMagick's identify and libtiff's tiffinfo.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pixolt::test {

struct Identified {
    QString format; // as identify names it: JPEG, GIF, BMP, PNG, TIFF, ICO
    int width = 0;
    int height = 0;
    QString error;
};

inline Identified Identify(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h\\n"),
                                         path + QStringLiteral("[0]")});
    Identified out;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        out.error = QString::fromLocal8Bit(p.readAllStandardError());
        if (out.error.isEmpty()) out.error = QStringLiteral("identify failed");
        return out;
    }
    const QStringList parts =
        QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (parts.size() != 3) {
        out.error = QStringLiteral("unexpected identify output");
        return out;
    }
    out.format = parts[0] == QLatin1String("BMP3") ? QStringLiteral("BMP") : parts[0];
    out.width = parts[1].toInt();
    out.height = parts[2].toInt();
    return out;
}

// The "Compression Scheme" line of tiffinfo, e.g. "CCITT Group 4".
inline QString TiffCompression(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("tiffinfo"), {path});
    p.waitForFinished(60000);
    const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1String("Compression Scheme:"));
        if (at >= 0) return line.mid(at + 19).trimmed();
    }
    return {};
}

// The formats of the output list by index, as identify names them, with
// their extensions.
struct ExpectedFormat {
    const char* cliName;
    const char* extension;
    const char* identified;
};
inline constexpr ExpectedFormat kExpectedFormats[8] = {
    {"jpg", ".jpg", "JPEG"}, {"jpeg", ".jpeg", "JPEG"}, {"gif", ".gif", "GIF"},
    {"bmp", ".bmp", "BMP"},  {"png", ".png", "PNG"},    {"tiff", ".tiff", "TIFF"},
    {"tif", ".tif", "TIFF"}, {"ico", ".ico", "ICO"}};

} // namespace pixolt::test
