#include "dialogs/HelpFile.h"

#include "HelpBuildInfo.h"
#include "dialogs/HelpLinks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace pixolt {

std::optional<QString> HelpDigest(QIODevice& device, QString* error) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    QByteArray block(kDigestBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(block.data(), kDigestBlockSize);
        if (n < 0) {
            if (error) *error = device.errorString();
            return std::nullopt;
        }
        if (n == 0) break;
        md5.addData(QByteArrayView(block.constData(), n));
    }
    return QString::fromLatin1(md5.result().toHex().toUpper());
}

QString ExpectedHelpDigest() {
    return QString::fromLatin1(helpbuild::kExpectedDigest);
}

HelpLocations DefaultHelpLocations() {
    HelpLocations where;
    if (QCoreApplication::instance()) where.executableDir = QCoreApplication::applicationDirPath();
    where.installedDir = QString::fromUtf8(helpbuild::kInstalledDir);
    where.currentDir = QDir::currentPath();
    return where;
}

QStringList HelpFileCandidates(const HelpLocations& where) {
    QStringList paths;
    for (const QString& dir : {where.executableDir, where.installedDir, where.currentDir}) {
        if (dir.isEmpty()) continue;
        const QString path =
            QDir::cleanPath(QDir(dir).absoluteFilePath(QString::fromLatin1(kHelpFileName)));
        if (!paths.contains(path)) paths.append(path);
    }
    return paths;
}

HelpCheckResult FindVerifiedHelp(const HelpLocations& where, const QString& expectedDigest) {
    HelpCheckResult altered;
    HelpCheckResult unreadable;
    for (const QString& path : HelpFileCandidates(where)) {
        if (!QFileInfo(path).isFile()) continue;
        // Unbuffered, so that the file is read in exactly the digest's blocks.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            unreadable = {HelpCheck::Unreadable, path, file.errorString()};
            continue;
        }
        QString error;
        const std::optional<QString> digest = HelpDigest(file, &error);
        if (!digest) {
            unreadable = {HelpCheck::Unreadable, path, error};
            continue;
        }
        if (!expectedDigest.isEmpty() && *digest == expectedDigest)
            return {HelpCheck::Verified, path, {}};
        altered = {HelpCheck::Altered, path, {}};
    }
    if (unreadable.status == HelpCheck::Unreadable) return unreadable;
    return altered;
}

bool NamesDesktopFile(const QByteArray& xdgMimeOutput) {
    const QByteArray first = xdgMimeOutput.trimmed().split('\n').value(0).trimmed();
    return first.size() > 8 && first.endsWith(".desktop") && !first.contains(' ');
}

ChmViewer XdgChmViewerProbe::Query() {
    QStringList types;
    const QMimeType byName = QMimeDatabase().mimeTypeForFile(QString::fromLatin1(kHelpFileName),
                                                             QMimeDatabase::MatchExtension);
    if (byName.isValid() && !byName.isDefault()) types << byName.name() << byName.aliases();
    types << QStringLiteral("application/vnd.ms-htmlhelp") << QStringLiteral("application/x-chm");
    types.removeDuplicates();

    for (const QString& type : types) {
        QProcess xdg;
        xdg.start(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"), type});
        if (!xdg.waitForStarted(2000)) return ChmViewer::Unknown;
        if (!xdg.waitForFinished(3000)) {
            xdg.kill();
            xdg.waitForFinished(1000);
            return ChmViewer::Unknown;
        }
        if (NamesDesktopFile(xdg.readAllStandardOutput())) return ChmViewer::Present;
    }
    return ChmViewer::Absent;
}

HtmlHelpDigests ExpectedHtmlHelpDigests() {
    HtmlHelpDigests digests;
    for (const auto& file : helpbuild::kHtmlDigests)
        digests.insert(QString::fromUtf8(file.path), QString::fromLatin1(file.md5));
    return digests;
}

QStringList HtmlHelpFolders(const HelpLocations& where) {
    QStringList folders;
    for (const QString& dir : {where.executableDir, where.installedDir}) {
        if (dir.isEmpty()) continue;
        const QString folder =
            QDir::cleanPath(QDir(dir).absoluteFilePath(QString::fromLatin1(kHelpHtmlFolder)));
        if (!folders.contains(folder)) folders.append(folder);
    }
    return folders;
}

namespace {

bool CarriesDigest(const QString& path, const QString& expected) {
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    const std::optional<QString> digest = HelpDigest(file);
    return digest && *digest == expected;
}

} // namespace

QString HelpHtmlPage(const HelpLocations& where, int languageIndex,
                     const HtmlHelpDigests& expected) {
    const QString page = (languageIndex == 1 ? QStringLiteral("en") : QStringLiteral("ru")) +
                         QStringLiteral("/index.html");
    if (!expected.contains(page)) return {};
    for (const QString& folder : HtmlHelpFolders(where)) {
        const QDir dir(folder);
        bool intact = true;
        for (auto it = expected.cbegin(); intact && it != expected.cend(); ++it)
            intact = CarriesDigest(dir.filePath(it.key()), it.value());
        if (intact) return dir.filePath(page);
    }
    return {};
}

HelpOpenResult OpenHelpFile(const HelpLocations& where, const QString& expectedDigest,
                            const HtmlHelpDigests& htmlDigests, int languageIndex,
                            ChmViewerProbe& probe, Desktop& opener) {
    HelpOpenResult result;
    result.check = FindVerifiedHelp(where, expectedDigest);
    if (result.check.status != HelpCheck::Verified) return result;

    const QString html = HelpHtmlPage(where, languageIndex, htmlDigests);
    if (html.isEmpty() || probe.Query() != ChmViewer::Absent) {
        if (opener.OpenUrl(QUrl::fromLocalFile(result.check.path))) {
            result.opened = HelpOpened::Chm;
            return result;
        }
        if (html.isEmpty()) return result;
    }
    if (opener.OpenUrl(QUrl::fromLocalFile(html))) result.opened = HelpOpened::Html;
    return result;
}

} // namespace pixolt
