#include "dialogs/HelpFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// The help's sources: what the help file is compiled from must hang
// together, since the compiler does not check the links between the pages.

namespace {

const QString kHelpDir = QStringLiteral(PIXOLT_SOURCE_DIR "/help");

QString Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QStringList Pages() {
    QStringList pages;
    QDirIterator it(kHelpDir, {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << QDir(kHelpDir).relativeFilePath(it.next());
    pages.sort();
    return pages;
}

QStringList PagesOf(const QString& language) {
    QStringList names;
    for (const QString& p : Pages())
        if (p.startsWith(language + '/')) names << p.mid(language.size() + 1);
    return names;
}

QSet<QString> Anchors(const QString& html) {
    QSet<QString> names;
    static const QRegularExpression anchor(QStringLiteral(R"re(<a name="([^"]+)")re"));
    for (auto m = anchor.globalMatch(html); m.hasNext();)
        names << m.next().captured(1);
    return names;
}

} // namespace

TEST(HelpPages, BothLanguagesHaveTheSamePagesWithAStartPage) {
    EXPECT_EQ(PagesOf("ru"), PagesOf("en"));
    EXPECT_TRUE(PagesOf("ru").contains("index.html"));
    EXPECT_TRUE(PagesOf("ru").size() >= 8);
}

TEST(HelpPages, EveryPageIsCompiledAndListedInTheContents) {
    const QString project = Read(kHelpDir + "/help.hhp");
    const QString contents = Read(kHelpDir + "/toc.hhc");
    const QString files = project.mid(project.indexOf("[FILES]"));
    for (const QString& page : Pages()) {
        EXPECT_TRUE(files.contains('\n' + page + '\n') || files.endsWith('\n' + page))
            << page.toStdString() << " is not in help.hhp";
        if (page.contains('/')) {
            EXPECT_TRUE(contents.contains("\"" + page + "\""))
                << page.toStdString() << " is not in toc.hhc";
        }
    }
    EXPECT_TRUE(project.contains("Compiled file=" + QString::fromLatin1(pixolt::kHelpFileName)));
}

TEST(HelpPages, EveryLocalLinkFindsItsPageAndAnchor) {
    static const QRegularExpression link(
        QStringLiteral(R"re((?:href|src)="([^"#:]*)(?:#([^"]*))?")re"));
    for (const QString& page : Pages()) {
        const QString html = Read(kHelpDir + '/' + page);
        const QDir here = QFileInfo(kHelpDir + '/' + page).dir();
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const auto hit = m.next();
            const QString target = hit.captured(1).isEmpty()
                                       ? kHelpDir + '/' + page
                                       : here.absoluteFilePath(hit.captured(1));
            ASSERT_TRUE(QFileInfo::exists(target))
                << page.toStdString() << " links to missing " << hit.captured(1).toStdString();
            if (!hit.captured(2).isEmpty()) {
                EXPECT_TRUE(Anchors(Read(target)).contains(hit.captured(2)))
                    << page.toStdString() << " links to missing anchor "
                    << hit.captured(0).toStdString();
            }
        }
    }
}
