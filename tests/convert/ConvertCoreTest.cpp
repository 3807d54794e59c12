/*
 * Tests the parts of a conversion that come before any picture is written: the target size, the
 * output name, the check of a job's parameters and the remembered answer about existing files.
 * Most tests keep a table of cases and run one function over it, so a new rule usually means a new
 * row. Rules, Shrink and Naming build the option structs from short arguments, which keeps a row
 * readable on one line. The numbering test works on real files in a temporary folder, because a
 * free number depends on what already exists there.
 */
#include "TestEnv.h"
#include "convert/ExistingFile.h"
#include "convert/JobValidation.h"
#include "convert/OutputNaming.h"
#include "convert/TargetSize.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pixolt;

// GoogleTest finds PrintTo by argument-dependent lookup, so the function has to sit in the same
// namespace as QString. The two macros matter when Qt itself is built inside a namespace;
// otherwise they expand to nothing.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

struct SizeCase {
    const char* what;
    SizeRules rules;
    QSize source;
    // A row that writes {} here gets a default QSize, which is -1 x -1 and therefore counts as
    // empty.
    QSize expected; // empty: refused
};

// The three flags default to off, so Rules(1280, 1024) means a plain stretch to both fields.
// shrinkOnly is not set here and keeps the default of SizeRules; Shrink turns it on.
SizeRules Rules(qint32 w, qint32 h, bool keep = false, bool fixed = false, bool original = false) {
    SizeRules r;
    r.width = w;
    r.height = h;
    r.keepProportions = keep;
    r.fixedHeight = fixed;
    r.originalSize = original;
    return r;
}

// Takes its argument by value, so it can wrap a Rules(...) temporary directly inside a table row.
SizeRules Shrink(SizeRules r) {
    r.shrinkOnly = true;
    return r;
}

} // namespace

TEST(TargetSizeTest, RulesInOrder) {
    // Fixed height takes the width from the source's shape: 4000 * 1024 / 3000 is 1365.33, so
    // 1365. Halves go to the even neighbour: a 1 x 2 source at height 5 gives 2.5 and becomes 2,
    // at height 7 it gives 3.5 and becomes 4. With both boxes set, keep proportions has already
    // made the height 960, and fixed height leaves 1280 x 960. A side that comes to 0, as 1 / 100
    // does, is refused, and so is 9999 x 999900000.
    const SizeCase cases[] = {
        {"stretched to the fields", Rules(1280, 1024), {4000, 3000}, {1280, 1024}},
        {"keep proportions lands one below", Rules(800, 600, true), {100, 375}, {800, 2999}},
        {"keep proportions exact", Rules(1280, 1024, true), {4000, 3000}, {1280, 960}},
        {"fixed height alone", Rules(1280, 1024, false, true), {4000, 3000}, {1365, 1024}},
        {"fixed height after keep proportions",
         Rules(1280, 1024, true, true),
         {4000, 3000},
         {1280, 960}},
        {"fixed height half rounds down to even", Rules(9, 5, false, true), {1, 2}, {2, 5}},
        {"fixed height half rounds up to even", Rules(9, 7, false, true), {1, 2}, {4, 7}},
        {"enlargement", Rules(3000, 10, true), {30, 20}, {3000, 2000}},
        {"original size overrides fields and boxes",
         Rules(1280, 1024, true, true, true),
         {37, 21},
         {37, 21}},
        {"original size with zero fields", Rules(0, 0, false, false, true), {37, 21}, {37, 21}},
        {"a width of 0", Rules(0, 1024), {4000, 3000}, {}},
        {"a height of 0", Rules(1280, 0), {4000, 3000}, {}},
        {"keep proportions rounds to 0", Rules(1, 1024, true), {100, 1}, {}},
        {"unreadable source, keep proportions", Rules(800, 600, true), {0, 0}, {}},
        {"unreadable source, fixed height", Rules(800, 600, false, true), {0, 0}, {}},
        {"unreadable source, original size", Rules(800, 600, false, false, true), {0, 0}, {}},
        {"too large for one picture", Rules(9999, 9999, true), {1, 100000}, {}},
        {"shrink only: smaller source keeps its size",
         Shrink(Rules(1280, 1024)),
         {640, 480},
         {640, 480}},
        {"shrink only: larger source is shrunk",
         Shrink(Rules(1280, 1024)),
         {4000, 3000},
         {1280, 1024}},
        {"shrink only, stretched: no side grows",
         Shrink(Rules(1280, 1024)),
         {4000, 500},
         {1280, 500}},
        {"shrink only, kept proportions: smaller source as it is",
         Shrink(Rules(1280, 1024, true)),
         {300, 200},
         {300, 200}},
        {"shrink only, kept proportions: larger source within the width",
         Shrink(Rules(1280, 1024, true)),
         {4000, 3000},
         {1280, 960}},
        {"shrink only, fixed height: smaller source as it is",
         Shrink(Rules(1280, 1024, false, true)),
         {300, 200},
         {300, 200}},
        {"shrink only, unreadable source", Shrink(Rules(800, 600)), {0, 0}, {}},
    };
    // Shrink only works on each side when the picture is stretched: 4000 x 500 against 1280 x 1024
    // loses width but keeps its 500 lines. With keep proportions, 300 x 200 would have grown to
    // 1280 wide, so it stays as it is.
    for (const auto& c : cases) {
        const TargetSizeResult r = TargetSize(c.rules, c.source);
        // For a refused size the result's numbers carry no meaning to the test; they are printed
        // just to help when a refusal was expected and did not come.
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(r.ok()) << c.what << ": gave " << r.size.width() << "x" << r.size.height();
        } else {
            EXPECT_TRUE(r.ok()) << c.what << ": " << r.error.toStdString();
            EXPECT_EQ(r.size, c.expected)
                << c.what << ": gave " << r.size.width() << "x" << r.size.height();
        }
    }
}

TEST(TargetSizeTest, ExtendedPrecisionDiffersFromExactArithmetic) {
    // Rounded at each step, 100 / 375 is a hair above 4 / 15, so 800 over it
    // is a hair below 3000; exact arithmetic would give 3000.
    const long double ratio = 100.0L / 375.0L;
    // This line checks the platform's own arithmetic, so a failure here points at the width of
    // long double and not at TargetSize.
    EXPECT_LT(800.0L / ratio, 3000.0L);
    // The height is 2999 although the value lies a hair below 3000, so this step drops the
    // fraction instead of rounding to the nearest number. The height field is 1 here and 600 in
    // the table above with the same result: under keep proportions it does not decide the height.
    EXPECT_EQ(TargetSize(Rules(800, 1, true), {100, 375}).size.height(), 2999);
}

namespace {
// The cases below show what the modes do: 0 puts the text before the name, 1 puts it after, and 2
// leaves it out, as does the unlisted 9. The replacement counts when change is true.
NamingOptions Naming(int mode, const QString& text = {}, bool change = false,
                     const QString& replacement = {}) {
    NamingOptions n;
    n.fileNameMode = mode;
    n.nameText = text;
    n.changeFileName = change;
    n.replaceName = replacement;
    return n;
}
} // namespace

TEST(OutputNamingTest, BuildOutputName) {
    struct Case {
        const char* source;
        const char* folder;
        int format;
        NamingOptions naming;
        const char* expected;
    };
    // The format number picks the extension, and an unknown one such as 1000 adds none. The base
    // name ends at the last dot, so a.b.c.tif keeps a.b.c, while .hidden has an empty base and
    // becomes .ico. The joining space is written even when the text is empty, which gives "a
    // .tiff". A separator is put after the folder in each case, hence "//a.gif" for the root.
    const Case cases[] = {
        {"/in/IMG_0012.JPG", "/out", 0, Naming(2), "/out/IMG_0012.jpg"},
        {"/in/cat.bmp", "/out", 4, Naming(0, "web"), "/out/web cat.png"},
        {"/in/photo.png", "/out", 0, Naming(1, "small"), "/out/photo small.jpg"},
        {"/in/a.jpg", "/out", 0, Naming(2, "ignored", true, "holiday"), "/out/holiday.jpg"},
        {"/in/a.jpg", "/out", 0, Naming(2, {}, true, {}), "/out/.jpg"},
        {"/in/a.jpg", "/out", 1, Naming(0, "pre", true, "x"), "/out/pre x.jpeg"},
        {"/in/a.jpg", "/out", 5, Naming(1, {}, false), "/out/a .tiff"},
        {"/in/README", "/out", 2, Naming(2), "/out/README.gif"},
        {"/in/a.b.c.tif", "/out", 6, Naming(2), "/out/a.b.c.tif"},
        {"/in.d/noext", "/out", 3, Naming(2), "/out/noext.bmp"},
        {"/in/.hidden", "/out", 7, Naming(2), "/out/.ico"},
        {"/in/a.gif", "/", 2, Naming(2), "//a.gif"},
        {"/in/a.gif", "/out", 1000, Naming(2), "/out/a"},
        {"/in/Фото.jpg", "/вывод", 0, Naming(9, "x"), "/вывод/Фото.jpg"},
        // The source's own format keeps the extension as the source writes it.
        {"/in/IMG_0001.JPG", "/out", 8, Naming(2), "/out/IMG_0001.JPG"},
        {"/in/a.b.Tiff", "/out", 8, Naming(1, "s"), "/out/a.b s.Tiff"},
        {"/in/a.webp", "/out", 8, Naming(2, {}, true, ".."), "/out/...webp"},
    };
    for (const auto& c : cases) {
        // Expected names are written with slashes and turned into the platform's separator here,
        // so the table reads the same on each system.
        const QString expected = QString::fromUtf8(c.expected).replace('/', QDir::separator());
        EXPECT_EQ(BuildOutputName(QString::fromUtf8(c.source), QString::fromUtf8(c.folder),
                                  c.format, c.naming),
                  expected)
            << c.source;
    }
}

TEST(OutputNamingTest, NewNumberedNameTakesTheFirstFreeNumber) {
    const QString dir = test::MakeTempDir();
    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this lambda, not
    // the test. The file is closed, empty, when f goes out of scope.
    auto touch = [&](const QString& name) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("photo.jpg");
    EXPECT_EQ(NewNumberedName(dir + "/photo.jpg"), dir + "/photo_new_1.jpg");
    touch("photo_new_1.jpg");
    // Number 3 is taken while 2 is free, so the answer 2 shows that the search fills the first gap
    // instead of going on from the highest number.
    touch("photo_new_3.jpg");
    // Each candidate starts again from the unchanged name.
    EXPECT_EQ(NewNumberedName(dir + "/photo.jpg"), dir + "/photo_new_2.jpg");
    // The number goes before the last dot of the name, not of the folder.
    QDir(dir).mkdir("in.d");
    EXPECT_EQ(NewNumberedName(dir + "/in.d/noext"), dir + "/in.d/noext_new_1");
    // The last dot is the name's first character here, so the number lands in front of it and the
    // base stays empty.
    EXPECT_EQ(NewNumberedName(dir + "/.jpg"), dir + "/_new_1.jpg");
    // A folder of the candidate's name counts as free.
    QDir(dir).mkdir("x_new_1.png");
    EXPECT_EQ(NewNumberedName(dir + "/x.png"), dir + "/x_new_1.png");
    EXPECT_FALSE(OutputFileExists(dir + "/x_new_1.png"));
    EXPECT_TRUE(OutputFileExists(dir + "/photo.jpg"));
}

TEST(OutputNamingTest, NamesThatWouldLeaveTheFolderAreRefused) {
    struct Case {
        NamingOptions naming;
        NamingProblem::Kind expected;
    };
    // A text is checked when it will be used: replaceName when changeFileName is true, nameText in
    // modes 0 and 1. That is why "../x" passes in mode 2 with renaming off. A slash or a null
    // character in a used text is refused, even a lone "/".
    const Case cases[] = {
        {Naming(2, {}, true, "../up"), NamingProblem::ReplaceName},
        {Naming(2, {}, true, "a/b"), NamingProblem::ReplaceName},
        {Naming(2, {}, true, QString("a") + QChar(0) + "b"), NamingProblem::ReplaceName},
        {Naming(1, "sub/dir"), NamingProblem::AddedText},
        {Naming(0, "/"), NamingProblem::AddedText},
        // A name always gets an extension or the source's name beside the
        // text, so dots alone stay in the folder ("..jpg", ". photo.jpg"),
        // and a backslash is an ordinary character of a file name here.
        {Naming(2, {}, true, ".."), NamingProblem::None},
        {Naming(2, {}, true, "."), NamingProblem::None},
        {Naming(0, ".."), NamingProblem::None},
        {Naming(1, "."), NamingProblem::None},
        {Naming(2, {}, true, "a\\b"), NamingProblem::None},
        // Texts that are not in use, and harmless dots.
        {Naming(2, "../x", false, "../y"), NamingProblem::None},
        {Naming(2, {}, true, "..."), NamingProblem::None},
        {Naming(0, "v1.2", true, "a.b"), NamingProblem::None},
        {Naming(2, {}, true, {}), NamingProblem::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNaming(c.naming).kind, c.expected)
            << c.naming.replaceName.toStdString() << " | " << c.naming.nameText.toStdString();
}

TEST(JobValidationTest, RefusedJobs) {
    struct Case {
        // Width and height are text, as the window's fields hold them, because turning them into
        // numbers is part of what is checked.
        const char* width;
        const char* height;
        const char* folder;
        int rows;
        NamingOptions naming;
        JobCheck::Problem expected;
    };
    // Each refused row breaks one thing, apart from the last, which pins the order of the checks.
    // A size may hold digits and nothing else, so a sign or a leading space is refused, and
    // 99999999999 is refused because it does not fit a 32-bit number.
    const Case cases[] = {
        {"1280", "1024", "/out", 3, Naming(2), JobCheck::Ok},
        {"0", "0", "/out", 1, Naming(2), JobCheck::Ok}, // a size of 0 fails per row, later
        {"", "1024", "/out", 3, Naming(2), JobCheck::Parameters},
        {"1280", "", "/out", 3, Naming(2), JobCheck::Parameters},
        {"1280", "1024", "", 3, Naming(2), JobCheck::Parameters},
        {"1280", "1024", "/out", 0, Naming(2), JobCheck::Parameters},
        {"12a", "1024", "/out", 3, Naming(2), JobCheck::Parameters},
        {"1280", "x", "/out", 3, Naming(2), JobCheck::Parameters},
        {"+5", "1024", "/out", 3, Naming(2), JobCheck::Parameters},
        {" 5", "1024", "/out", 3, Naming(2), JobCheck::Parameters},
        {"99999999999", "1024", "/out", 3, Naming(2), JobCheck::Parameters},
        {"1280", "1024", "/out", 3, Naming(2, {}, true, "../x"), JobCheck::Naming},
        // An empty field wins over a bad name: the parameter message comes first.
        {"", "1024", "/out", 3, Naming(2, {}, true, "../x"), JobCheck::Parameters},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateJobParams(c.width, c.height, c.folder, c.rows, c.naming).problem,
                  c.expected)
            << c.width << " " << c.height << " " << c.folder << " " << c.rows;
    // Leading zeros do not make the number octal: "0042" is 42, not 34.
    EXPECT_EQ(ParseSizeField("0042"), 42);
    EXPECT_EQ(ParseSizeField("12345"), 12345);
}

TEST(ExistingFileMemoryTest, AnswersForOneFileKeepAsking) {
    // Each answer comes in two forms, one for the file in question and one for the rest of the
    // run. The second form is what switches AskEachTime off.
    const struct {
        ExistingFileChoice choice;
        bool askEachTime;
    } cases[] = {{Overwrite, true},     {Rename, true},     {Skip, true},
                 {OverwriteAll, false}, {RenameAll, false}, {SkipAll, false}};
    for (const auto& c : cases) {
        ExistingFileMemory m;
        m.Choose(c.choice);
        EXPECT_EQ(m.ExistingFileAction, c.choice);
        EXPECT_EQ(m.AskEachTime, c.askEachTime) << int(c.choice);
        // Without a reset, an answer such as OverwriteAll would carry over from one run into the
        // next and replace files without a question.
        m.Reset();
        EXPECT_EQ(m.ExistingFileAction, NoChoice);
        EXPECT_TRUE(m.AskEachTime);
    }
}
