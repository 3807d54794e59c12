#pragma once

// Photo information in test files, written and read with the exiv2 command,
// which shares no code with the program's own reading and writing.

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pixolt::test {

// Runs exiv2 with `args`; false when it could not run or failed.
inline bool RunExiv2(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.start(QStringLiteral("exiv2"), args);
    if (!p.waitForFinished(60000)) return false;
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every EXIF, IPTC and XMP field of a file by key, with its raw value; empty
// when the file has none. A key that repeats keeps its last value.
inline QMap<QString, QString> PhotoFields(const QString& path) {
    QString text;
    // exiv2 fails when a file holds no metadata at all; that is an empty map.
    RunExiv2({QStringLiteral("-PEIXkv"), path}, &text);
    QMap<QString, QString> fields;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype gap = line.indexOf(QLatin1Char(' '));
        if (gap < 0)
            fields.insert(line, QString());
        else
            fields.insert(line.left(gap), line.mid(gap).trimmed());
    }
    return fields;
}

// The keys of `fields` that start with `prefix`.
inline QStringList KeysStartingWith(const QMap<QString, QString>& fields, const QString& prefix) {
    QStringList keys;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (it.key().startsWith(prefix)) keys << it.key();
    return keys;
}

// What a camera leaves in a photo: make, model, the time it was taken, the
// owner, the location (in EXIF and in XMP), an orientation of 6 (stored on
// its side), pixel dimensions, the author in XMP, a keyword and a caption in
// IPTC. Written into the JPEG `path`, with the JPEG `thumbnail` as its
// embedded thumbnail.
inline bool AddCameraInfo(const QString& path, const QString& thumbnail) {
    static const char* const kSet[] = {
        "Exif.Image.Make Canon",
        "Exif.Image.Model PowerShot S1",
        "Exif.Photo.DateTimeOriginal 2021:05:06 07:08:09",
        "Exif.Image.Copyright Ann Smith",
        "Exif.Image.Orientation 6",
        "Exif.Photo.PixelXDimension 64",
        "Exif.Photo.PixelYDimension 48",
        "Exif.GPSInfo.GPSVersionID 2 3 0 0",
        "Exif.GPSInfo.GPSLatitudeRef N",
        "Exif.GPSInfo.GPSLatitude 55/1 45/1 0/1",
        "Xmp.dc.creator XmpSeq Ann Smith",
        "Xmp.exif.GPSLatitude 55,45.0N",
        "Xmp.tiff.Orientation 6",
        "Xmp.exif.PixelXDimension 64",
        "Xmp.tiff.ImageWidth 64",
        "Iptc.Application2.Keywords holiday",
        "Iptc.Application2.Caption A quiet lake",
    };
    QStringList args;
    for (const char* set : kSet)
        args << QStringLiteral("-M") + QStringLiteral("set ") + set;
    if (!RunExiv2(args << path)) return false;
    // exiv2 -it takes the thumbnail from "<name>-thumb.jpg" beside the file.
    const QString beside = path.left(path.lastIndexOf(QLatin1Char('.'))) + "-thumb.jpg";
    if (beside != thumbnail && !QFile::copy(thumbnail, beside)) return false;
    return RunExiv2({QStringLiteral("-it"), path});
}

} // namespace pixolt::test
