// The lists of formats that live outside the format table, in the installed
// data files, the package description, the help pages and the fuzz build:
// each is made here from the table in the words and order its file uses and
// compared with what the file holds, so that a row added or changed fails
// until every list says the same.

#include "fuzz/Targets.h"
#include "imaging/Formats.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace pixolt;

namespace {

// A file of this tree with every run of blank space as one blank, and the
// joins of a CMake string written over several lines ("...\n"  "...") as
// one blank too, so that a list may wrap anywhere.
QString Flattened(const char* path) {
    QFile file(QStringLiteral(PIXOLT_SOURCE_DIR "/") + QLatin1String(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QRegularExpression(QStringLiteral(R"(\\n"\s*")")), QStringLiteral(" "));
    return text.simplified();
}

// What `pattern` captures in `text`, every match, joined by "|".
QString Captured(const QString& text, const QString& pattern) {
    QStringList found;
    auto matches = QRegularExpression(pattern).globalMatch(text);
    while (matches.hasNext())
        found << matches.next().captured(1);
    return found.join(QLatin1Char('|'));
}

// The formats as the lists name them: the written ones in the order of their
// output numbers, then those only read in the table's order.
std::vector<const ImageFormat*> Formats(bool writtenOnly) {
    std::vector<const ImageFormat*> list;
    for (const OutputFormat& o : OutputFormats())
        if (std::find(list.begin(), list.end(), o.format) == list.end()) list.push_back(o.format);
    if (!writtenOnly)
        for (const ImageFormat& f : ImageFormats())
            if (std::find(list.begin(), list.end(), &f) == list.end()) list.push_back(&f);
    return list;
}

QStringList Each(const std::vector<const ImageFormat*>& formats,
                 const std::function<QString(const ImageFormat&)>& text,
                 const std::function<bool(const ImageFormat&)>& keep = nullptr) {
    QStringList list;
    for (const ImageFormat* f : formats)
        if (!keep || keep(*f)) list << text(*f);
    return list;
}

QString Label(const ImageFormat& f) {
    return QString::fromUtf8(f.label);
}

// "A, B and C": the items joined as prose with `last` before the final one.
QString Prose(const QStringList& items, const QString& last) {
    if (items.size() < 2) return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + last + items.back();
}

QStringList Code(const QStringList& items) {
    QStringList list;
    for (const QString& item : items)
        list << QStringLiteral("<code>%1</code>").arg(item);
    return list;
}

// The converter's -f names, "source" last.
QStringList OutputWords() {
    QStringList words;
    for (const OutputFormat& o : OutputFormats())
        words << QString::fromLatin1(o.word).toLower();
    return words << QStringLiteral("source");
}

QStringList MediaTypes() {
    QStringList types;
    for (const ImageFormat* f : Formats(false))
        types << QString::fromLatin1(f->mediaTypes).split(QLatin1Char(';'));
    return types;
}

// The extensions without their dots, in small letters and then in capitals.
QString ExtensionGlob() {
    QStringList small, capital;
    for (const QString& e : SupportedExtensions()) {
        small << e.mid(1);
        capital << e.mid(1).toUpper();
    }
    return (small + capital).join(QLatin1Char('|'));
}

// "JPEG (<code>.jpg</code>, <code>.jpeg</code>)" for each format read.
QStringList LabelsWithExtensions() {
    return Each(Formats(false), [](const ImageFormat& f) {
        QStringList extensions;
        for (const FormatExtension& e : f.extensions)
            extensions << QString::fromLatin1(e.extension);
        return QStringLiteral("%1 (%2)").arg(Label(f), Code(extensions).join(QStringLiteral(", ")));
    });
}

// The help's table of the output list: one row per format, its items as the
// list shows them up to the extension ("JPG (*.jpg), JPEG (*.jpeg)").
QString OutputItemRows() {
    return Each(Formats(true),
                [](const ImageFormat& f) {
                    QStringList items;
                    for (const OutputFormat& o : OutputFormats()) {
                        if (o.format != &f) continue;
                        const QString item = QString::fromLatin1(o.itemText);
                        items << item.left(item.indexOf(QLatin1Char(')')) + 1);
                    }
                    return items.join(QStringLiteral(", "));
                })
        .join(QLatin1Char('|'));
}

struct ListCase {
    const char* file;
    const char* pattern; // its first group captures the list, after Flattened
    QString expected;
};

} // namespace

TEST(FormatListsTest, FilesListTheFormatsOfTheTable) {
    const QStringList read = Each(Formats(false), Label);
    const QStringList written = Each(Formats(true), Label);
    const QStringList keepInfo = Each(
        Formats(true), Label, [](const ImageFormat& f) { return f.infoRoute != InfoRoute::None; });
    const QStringList takeQuality = Each(Formats(true), Label, [](const ImageFormat& f) {
        return f.parameters == ParameterSet::Jpeg;
    });
    const QString and_ = QStringLiteral(" and "), i = QStringLiteral(" и ");
    const ListCase cases[] = {
        // What desktops offer the program for.
        {"data/com.quorna.PixoltX.desktop", R"(MimeType=(\S*))", MediaTypes().join(';') + ';'},
        {"data/com.quorna.PixoltX.metainfo.xml", R"(<mediatype>([^<]*)</mediatype>)",
         MediaTypes().join('|')},
        // The metainfo's description, in both languages.
        {"data/com.quorna.PixoltX.metainfo.xml", R"(It reads (.+?) and writes )",
         Prose(read, and_)},
        {"data/com.quorna.PixoltX.metainfo.xml", R"( and writes (.+?)\. Single)",
         Prose(written, and_)},
        {"data/com.quorna.PixoltX.metainfo.xml", "Читает (.+?), пишет ", Prose(read, i)},
        {"data/com.quorna.PixoltX.metainfo.xml", ", пишет (.+?)\\. Отдельные", Prose(written, i)},
        // The converter's bash completion: the -f words and the source names.
        {"data/pixoltx-cli.bash",
         R"re(--format\) mapfile -t COMPREPLY < <\(compgen -W "([^"]*)")re",
         OutputWords().join(' ')},
        {"data/pixoltx-cli.bash", R"(compgen -f -X '!\*\.@\(([^)]*)\)')", ExtensionGlob()},
        // The manual pages.
        {"data/pixoltx-cli.1", R"(\\fIFORMAT\\fR" (.+?) \(each file's own)",
         Prose(OutputWords(), QStringLiteral(", or "))},
        {"data/pixoltx-cli.1", R"(\\fIN\\fR" ([^"]+?) quality, 1 to 100)",
         Prose(takeQuality, and_)},
        {"data/pixoltx.1", R"(It reads (.+?), and writes )", Prose(read, and_)},
        {"data/pixoltx.1", R"(, and writes (.+?)\. )", Prose(written, and_)},
        // The Debian package's description.
        {"cmake/Packaging.cmake", R"(in one run: (.+?) in; )", Prose(read, and_)},
        {"cmake/Packaging.cmake", R"( in; (.+?) out\. )", Prose(written, and_)},
        // The help pages, in both languages.
        {"help/en/images.html", R"(The program reads (.+?) files\. )",
         Prose(LabelsWithExtensions(), and_)},
        {"help/ru/images.html", "Программа читает файлы (.+?)\\. Подходит",
         Prose(LabelsWithExtensions(), i)},
        {"help/en/convert.html", R"(<tr><td>([^<]*\(\*\.[a-z]+\)[^<]*)</td>)", OutputItemRows()},
        {"help/ru/convert.html", R"(<tr><td>([^<]*\(\*\.[a-z]+\)[^<]*)</td>)", OutputItemRows()},
        {"help/en/cli.html", R"(whose extension is supported \((.+?), in any letter case\))",
         SupportedExtensions().join(QStringLiteral(", "))},
        {"help/ru/cli.html", "с поддерживаемым расширением \\((.+?), в любом регистре\\)",
         SupportedExtensions().join(QStringLiteral(", "))},
        {"help/en/cli.html", R"(<code>--format FORMAT</code></td><td>(.+?): each result)",
         Prose(Code(OutputWords()), QStringLiteral(", or "))},
        {"help/ru/cli.html", "<code>--format ФОРМАТ</code></td><td>(.+?) — каждый",
         Prose(Code(OutputWords()), QStringLiteral(" или "))},
        {"help/en/cli.html", R"(<code>--quality N</code></td><td>(.+?) quality, 1 to 100)",
         Prose(takeQuality, and_)},
        {"help/ru/cli.html", "<td>качество (.+?), от 1 до 100", Prose(takeQuality, i)},
        {"help/en/cli.html", R"(otherwise (.+?) results keep it)", Prose(keepInfo, and_)},
        {"help/en/settings.html", R"(Otherwise (.+?) results keep it)", Prose(keepInfo, and_)},
        {"help/ru/cli.html", "иначе результаты в (.+?) сохраняют их", Prose(keepInfo, i)},
        {"help/ru/settings.html", "Иначе результаты в (.+?) сохраняют их", Prose(keepInfo, i)},
    };
    for (const ListCase& c : cases) {
        const QString text = Flattened(c.file);
        ASSERT_FALSE(text.isEmpty()) << c.file << " is missing";
        EXPECT_EQ(Captured(text, QString::fromUtf8(c.pattern)).toStdString(),
                  c.expected.toStdString())
            << c.file << ", the list matched by " << c.pattern;
    }
}

// Every format the table reads has a fuzz target of its name, and the fuzz
// build (fuzz/CMakeLists.txt, from which bench/fuzz.sh takes its list too)
// makes every target of Targets(), in its order.
TEST(FormatListsTest, EveryFormatReadIsFuzzedAndTheBuildListsEveryTarget) {
    QStringList targets;
    for (const fuzz::Target& t : fuzz::Targets())
        targets << QString::fromLatin1(t.name);
    for (const ImageFormat& f : ImageFormats())
        EXPECT_TRUE(targets.contains(QString::fromLatin1(f.name)))
            << "no fuzz target for " << f.name;

    const QString lists = Flattened("fuzz/CMakeLists.txt");
    ASSERT_FALSE(lists.isEmpty());
    const QString block = Captured(lists, QStringLiteral(R"(set\(fuzz_targets ([^)]*)\))"));
    ASSERT_FALSE(block.isEmpty()) << "fuzz/CMakeLists.txt has no fuzz_targets list";
    EXPECT_EQ(Captured(block, QStringLiteral(R"("([a-z_]+)[|"])")).toStdString(),
              targets.join(QLatin1Char('|')).toStdString());
}
