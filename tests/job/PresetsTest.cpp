#include "job/Presets.h"
#include "TestEnv.h"
#include "job/JobFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pixolt;

namespace {

Job SomeJob(int width) {
    Job job;
    job.size.width = width;
    job.size.mode = SizeMode::Fill;
    job.size.anchor = Anchor::Attention;
    job.formatIndex = 4;
    job.encoder.jpegQuality = 61;
    job.folder = QStringLiteral("/out/web");
    job.naming.nameTemplate = QStringLiteral("{name}-{width}w");
    return job;
}

} // namespace

TEST(PresetsTest, TheFolderIsBesideTheSettingsFile) {
    EXPECT_EQ(PresetFolder(), test::SettingsDir() + "/Quorna Software/presets");
}

TEST(PresetsTest, SavedPresetsAreListedReadRenamedAndRemoved) {
    const PresetStore store(test::MakeTempDir() + "/presets");
    EXPECT_TRUE(store.Names().isEmpty()) << "no folder yet: no presets";

    PresetError error;
    for (const char* name : {"web 10", "web 9", "Print shop", "Соцсети", "a.b"})
        ASSERT_TRUE(store.Save(name, SomeJob(100), &error)) << error.detail.toStdString();
    // Files that are no preset of this box: hidden, of another kind, a folder.
    test::WriteBytes(store.Folder() + "/.hidden.json", JobToJson(Job{}));
    test::WriteBytes(store.Folder() + "/notes.txt", "x");
    QDir().mkpath(store.Folder() + "/folder.json");
    EXPECT_EQ(store.Names(), (QStringList{"a.b", "Print shop", "web 9", "web 10", "Соцсети"}));
    EXPECT_EQ(QFileInfo(store.PathOf("web 9")).fileName(), "web 9.json");

    // Saving under a name there replaces that preset; reading gives the job back.
    ASSERT_TRUE(store.Save("web 9", SomeJob(320), &error));
    const std::optional<Job> read = store.Read("web 9", Job{}, &error);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == SomeJob(320));

    // A rename keeps the job and never goes over another preset.
    ASSERT_TRUE(store.Rename("web 9", "web small", &error));
    EXPECT_FALSE(store.Exists("web 9"));
    EXPECT_TRUE(*store.Read("web small", Job{}, &error) == SomeJob(320));
    EXPECT_FALSE(store.Rename("web small", "web 10", &error));
    EXPECT_EQ(error.kind, PresetError::Exists);
    EXPECT_TRUE(*store.Read("web 10", Job{}, &error) == SomeJob(100));
    EXPECT_TRUE(store.Rename("web small", "web small", &error)) << "the same name changes nothing";
    EXPECT_FALSE(store.Rename("gone", "other", &error));
    EXPECT_EQ(error.kind, PresetError::Missing);

    ASSERT_TRUE(store.Remove("web 10", &error));
    EXPECT_FALSE(store.Remove("web 10", &error));
    EXPECT_EQ(error.kind, PresetError::Missing);
    EXPECT_FALSE(store.Read("web 10", Job{}, &error));
    EXPECT_EQ(error.kind, PresetError::Missing);
    EXPECT_EQ(store.Names(), (QStringList{"a.b", "Print shop", "web small", "Соцсети"}));
}

TEST(PresetsTest, NamesThatAreNoSafeFileNameAreRefused) {
    const PresetStore store(test::MakeTempDir());
    const struct {
        QString name;
        PresetNameProblem problem;
    } cases[] = {
        {"", PresetNameProblem::Empty},
        {"   ", PresetNameProblem::Empty},
        {"web/small", PresetNameProblem::Separator},
        {"../up", PresetNameProblem::Separator},
        {"win\\dows", PresetNameProblem::Separator},
        {".hidden", PresetNameProblem::LeadingDot},
        {"..", PresetNameProblem::LeadingDot},
        {"two\nlines", PresetNameProblem::Control},
        {QString("nul") + QChar(0) + "x", PresetNameProblem::Control},
        {QString(251, 'a'), PresetNameProblem::TooLong},
        {QString(126, QChar(0x0436)), PresetNameProblem::TooLong}, // 252 bytes in UTF-8
        {QString(250, 'a'), PresetNameProblem::None},
        {"web.small v2 (ä)", PresetNameProblem::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(CheckPresetName(c.name), c.problem);
        if (c.problem == PresetNameProblem::None) continue;
        EXPECT_FALSE(PresetNameProblemText(c.problem).isEmpty());
        PresetError error;
        EXPECT_FALSE(store.Save(c.name, Job{}, &error));
        EXPECT_EQ(error.kind, PresetError::BadName);
        EXPECT_EQ(error.name, c.problem);
        EXPECT_FALSE(store.Read(c.name, Job{}, &error));
        EXPECT_EQ(error.kind, PresetError::BadName);
    }
    ASSERT_TRUE(store.Save("ok", Job{}, nullptr));
    PresetError error;
    EXPECT_FALSE(store.Rename("ok", "../ok", &error));
    EXPECT_EQ(error.name, PresetNameProblem::Separator);
    EXPECT_TRUE(store.Exists("ok"));
    EXPECT_EQ(QDir(store.Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ok.json"});
}

TEST(PresetsTest, ADamagedPresetOrAFolderThatCannotBeMadeIsReportedWithTheFile) {
    const QString root = test::MakeTempDir();
    const PresetStore store(root + "/presets");
    PresetError error;
    ASSERT_TRUE(store.Save("good", SomeJob(200), &error));
    test::WriteBytes(store.PathOf("cut"), JobToJson(SomeJob(200)).left(60));
    test::WriteBytes(store.PathOf("future"), R"({"version": 99})");
    test::WriteBytes(store.PathOf("odd"), R"({"version": 1, "size": {"widht": 3}})");
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"cut", "no JSON"}, {"future", "\"version\""}, {"odd", "\"size.widht\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(store.Read(c.name, Job{}, &error));
        EXPECT_EQ(error.kind, PresetError::Failed);
        EXPECT_TRUE(error.detail.startsWith(store.PathOf(c.name))) << error.detail.toStdString();
        EXPECT_TRUE(error.detail.contains(c.says)) << error.detail.toStdString();
    }

    // A file where the folder should be: nothing can be saved, nothing is lost.
    test::WriteBytes(root + "/blocked", "keep me");
    const PresetStore blocked(root + "/blocked/presets");
    EXPECT_FALSE(blocked.Save("x", Job{}, &error));
    EXPECT_EQ(error.kind, PresetError::Failed);
    EXPECT_TRUE(error.detail.contains(root + "/blocked")) << error.detail.toStdString();
    EXPECT_EQ(test::Contents(root + "/blocked"), "keep me");
    EXPECT_TRUE(*store.Read("good", Job{}, &error) == SomeJob(200));
}
