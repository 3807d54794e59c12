#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "app/ui/PresetBox.h"
#include "app/ui/SizeModeControls.h"
#include "dialogs/ui/OptionsModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "job/JobFile.h"
#include "job/Presets.h"
#include "lang/Language.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pixolt;

namespace {

// A job that differs from a new window's in every part the window shows or
// holds in its settings.
Job WindowJob() {
    Job job;
    job.size.width = 300;
    job.size.height = 200;
    job.size.mode = SizeMode::Pad;
    job.size.anchor = Anchor::Left;
    job.size.padColor = 0xff204080;
    job.size.shrinkOnly = true;
    job.formatIndex = 4;
    job.encoder.jpegQuality = 42;
    job.encoder.tiffCompression = 1;
    job.folder = QStringLiteral("/srv/out");
    job.naming.fileNameMode = 1;
    job.naming.nameText = QStringLiteral("_web");
    job.naming.nameTemplate = QStringLiteral("{name}-{width}w");
    job.keepDates = KeepDates::Modified;
    job.autoOrient = false;
    job.stripInfo = true;
    job.stripLocation = true;
    // Held for the converter, which the window has no control for.
    job.existing = OverwriteAll;
    job.threads = 3;
    return job;
}

class JobFileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ClearSettings();
        QDir(PresetFolder()).removeRecursively();
        form = std::make_unique<TPixoltForm>();
        form->AskText = [this](const QString&, const QString&,
                               const QString& shown) -> std::optional<QString> {
            asked << shown;
            if (answers.isEmpty()) return std::nullopt;
            return answers.takeFirst();
        };
        form->AskSaveFile = [this](const QString&, const QString&) { return saveAs; };
    }
    QString Lang(const char* key) const { return LangText(key, form->LanguageIndex()); }
    PresetBox& Box() const { return *form->InformationGroupBox->Presets; }
    QStringList Listed() const {
        QStringList names;
        for (int i = 1; i < Box().PresetComboBox->count(); ++i)
            names << Box().PresetComboBox->itemText(i);
        return names;
    }
    QStringList Errors() const {
        QStringList out;
        for (const auto& m : desktop.messages)
            if (m.error) out << m.text;
        return out;
    }

    test::RecordingDesktop desktop;
    std::unique_ptr<TPixoltForm> form;
    QStringList answers; // what the name questions are answered, in turn
    QStringList asked;   // what they showed
    QString saveAs;
};

} // namespace

// A job file saved from the window holds the job controls and the settings;
// opened in a new window it shows them again, in the controls, the live
// settings and the store the settings dialog loads, and what the window has
// no control for comes back in the job too.
TEST_F(JobFileWindowTest, AJobFileSavedAndOpenedGivesTheWindowItsJob) {
    const QString file = test::MakeTempDir() + "/web.json";
    form->ShowJob(WindowJob());
    EXPECT_TRUE(form->ReadJob() == WindowJob());
    saveAs = test::MakeTempDir() + "/web"; // the extension is added
    form->findChild<QAction*>("SaveJobButton")->trigger();
    ASSERT_TRUE(QFileInfo::exists(saveAs + ".json"));
    EXPECT_EQ(test::Contents(saveAs + ".json"), JobToJson(WindowJob()));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();

    test::ClearSettings();
    form = std::make_unique<TPixoltForm>();
    EXPECT_FALSE(form->ReadJob() == WindowJob());
    desktop.nextFile = saveAs + ".json";
    form->findChild<QAction*>("OpenJobButton")->trigger();
    EXPECT_TRUE(form->ReadJob() == WindowJob());
    EXPECT_EQ(form->InformationGroupBox->Modes->SizeModeComboBox->currentIndex(),
              int(SizeMode::Pad));
    EXPECT_EQ(form->WidthImage->text(), "300");
    EXPECT_EQ(form->Live().Int(key::JPEG_Quality), 42);
    const SettingsStore store;
    EXPECT_EQ(store.ReadInt(key::JPEG_Quality), 42);
    EXPECT_EQ(store.ReadText(key::NameTemplate), "{name}-{width}w");
    EXPECT_EQ(store.ReadBool(key::ShrinkOnly), true);
    EXPECT_EQ(store.ReadBool(key::AutoOrient), false);
    EXPECT_EQ(store.ReadInt(key::KeepDates), int(KeepDates::Modified));
    EXPECT_TRUE(desktop.messages.isEmpty());

    // The File menu holds both, between the list's commands and the settings.
    const QList<QAction*> items = form->A1->actions();
    const auto at = [&items](const char* name) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->objectName() == QLatin1String(name)) return i;
        return -1;
    };
    EXPECT_LT(at("N10"), at("OpenJobButton"));
    EXPECT_EQ(at("OpenJobButton") + 1, at("SaveJobButton"));
    EXPECT_LT(at("SaveJobButton"), at("OptionsButton"));
    EXPECT_EQ(items[at("SaveJobButton")]->text(), LangText("SaveJobMenuLng", kRussian));
}

// The settings a job holds reach the settings dialog: it shows them when
// it opens, and its OK keeps them.
TEST_F(JobFileWindowTest, TheSettingsDialogShowsTheSettingsOfAJobOpened) {
    form->CreateOptionsForm(false);
    TOptionsForm& options = *form->Options;
    EXPECT_EQ(options.JpegQuality(), 80);
    form->ShowJob(WindowJob());
    options.show();
    EXPECT_EQ(options.JpegQuality(), 42);
    EXPECT_EQ(options.TiffCompression(), 1);
    EXPECT_EQ(options.FileName(), 1);
    EXPECT_EQ(options.NameFile(), "_web");
    EXPECT_EQ(options.NameTemplateEdit->text(), "{name}-{width}w");
    EXPECT_TRUE(options.ShrinkOnlyCheckBox->isChecked());
    EXPECT_FALSE(options.AutoOrientCheckBox->isChecked());
    EXPECT_TRUE(options.StripLocationCheckBox->isChecked());
    EXPECT_EQ(options.KeepDatesComboBox->currentIndex(), int(KeepDates::Modified));
    options.Button1->click();
    EXPECT_TRUE(form->ReadJob() == WindowJob());
}

// Damaged, cut short, with a field the job does not know, of a newer
// version: refused with the file and the field, and the window's job, its
// settings and the store stay as they were.
TEST_F(JobFileWindowTest, ARefusedJobFileLeavesTheJobAsItWas) {
    form->ShowJob(WindowJob());
    const QString dir = test::MakeTempDir();
    const QByteArray whole = JobToJson(Job{});
    const struct {
        const char* name;
        QByteArray text;
        const char* says;
    } cases[] = {
        {"damaged.json", "{\"version\": 1, \"size\": {\"width\": \"wide\"}}", "\"size.width\""},
        {"cut.json", whole.left(whole.size() / 2), "no JSON"},
        {"unknown.json", "{\"version\": 1, \"size\": {\"strech\": true}}", "\"size.strech\""},
        {"future.json", "{\"version\": 99, \"size\": {\"width\": 5}}", "\"version\""},
        {"mode.json", "{\"version\": 1, \"size\": {\"mode\": \"zoom\"}}", "\"size.mode\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.messages.clear();
        const QString path = dir + "/" + c.name;
        test::WriteBytes(path, c.text);
        EXPECT_FALSE(form->OpenJobFile(path));
        ASSERT_EQ(Errors().size(), 1);
        EXPECT_TRUE(Errors()[0].contains(path)) << Errors()[0].toStdString();
        EXPECT_TRUE(Errors()[0].contains(c.says)) << Errors()[0].toStdString();
        EXPECT_TRUE(Errors()[0].startsWith(Lang("JobFileRefusedLng").section('%', 0, 0)));
        EXPECT_TRUE(form->ReadJob() == WindowJob());
        EXPECT_EQ(SettingsStore().ReadInt(key::JPEG_Quality), 42);
    }
    EXPECT_FALSE(form->OpenJobFile(dir + "/none.json"));
    EXPECT_TRUE(form->ReadJob() == WindowJob());
}

// The job's edits for every source are the converter's: the window keeps
// them in the job (a save writes them again) and says so when it opens one.
TEST_F(JobFileWindowTest, AJobsEditsForEverySourceAreKeptAndAnnounced) {
    Job job = WindowJob();
    job.edits.Filter = 4;
    job.edits.WatermarkText = QStringLiteral("©");
    const QString path = test::MakeTempDir() + "/edits.json";
    ASSERT_TRUE(WriteJobFile(path, job, nullptr));
    ASSERT_TRUE(form->OpenJobFile(path));
    ASSERT_EQ(desktop.messages.size(), 1);
    EXPECT_FALSE(desktop.messages[0].error);
    EXPECT_EQ(desktop.messages[0].text, Lang("JobEditsKeptLng"));
    EXPECT_TRUE(form->ReadJob() == job);
}

// Presets are the job under a name: saved, chosen, renamed and deleted in
// the box, kept as files, and there again in the next window.
TEST_F(JobFileWindowTest, PresetsAreSavedChosenRenamedAndDeletedAndOutliveTheWindow) {
    EXPECT_EQ(Box().PresetComboBox->currentText(), LangText("PresetNoneLng", kRussian));
    EXPECT_FALSE(Box().PresetRenameButton->isEnabled());
    EXPECT_FALSE(Box().PresetDeleteButton->isEnabled());

    form->ShowJob(WindowJob());
    answers = {"  Web 300  "}; // the blanks around a name go
    Box().PresetSaveButton->click();
    EXPECT_EQ(Listed(), QStringList{"Web 300"});
    EXPECT_EQ(Box().Current(), "Web 300");
    EXPECT_TRUE(PresetStore().Exists("Web 300"));
    form->ShowJob(Job{});
    form->InformationGroupBox->Modes->SizeModeComboBox->setCurrentIndex(int(SizeMode::Fill));
    answers = {"Fill 100"};
    Box().PresetSaveButton->click();
    EXPECT_EQ(asked.last(), "Web 300") << "the name asked starts as the current preset's";
    EXPECT_EQ(Listed(), (QStringList{"Fill 100", "Web 300"}));

    // A new window lists them; choosing one shows its job.
    form = std::make_unique<TPixoltForm>();
    form->AskText = [this](const QString&, const QString&,
                           const QString& shown) -> std::optional<QString> {
        asked << shown;
        if (answers.isEmpty()) return std::nullopt;
        return answers.takeFirst();
    };
    EXPECT_EQ(Listed(), (QStringList{"Fill 100", "Web 300"}));
    Box().PresetComboBox->setCurrentIndex(2);
    EXPECT_TRUE(form->ReadJob() == WindowJob());
    EXPECT_EQ(form->Live().Int(key::JPEG_Quality), 42);

    // Renamed: the new name in the box and on disk, the old one gone.
    answers = {"Web small"};
    Box().PresetRenameButton->click();
    EXPECT_EQ(asked.last(), "Web 300");
    EXPECT_EQ(Listed(), (QStringList{"Fill 100", "Web small"}));
    EXPECT_EQ(Box().Current(), "Web small");
    EXPECT_FALSE(PresetStore().Exists("Web 300"));
    EXPECT_TRUE(*PresetStore().Read("Web small", Job{}, nullptr) == WindowJob());
    // Not over another preset.
    answers = {"Fill 100"};
    Box().PresetRenameButton->click();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], Lang("PresetExistsLng").arg("Fill 100"));
    EXPECT_EQ(Listed(), (QStringList{"Fill 100", "Web small"}));

    // Saving under a name there asks first; "no" keeps the preset.
    form->ShowJob(Job{});
    answers = {"Fill 100"};
    desktop.yesAnswer = false;
    Box().PresetSaveButton->click();
    ASSERT_EQ(desktop.questions.size(), 1);
    EXPECT_EQ(desktop.questions[0].text, Lang("PresetReplaceLng").arg("Fill 100"));
    EXPECT_EQ(PresetStore().Read("Fill 100", Job{}, nullptr)->size.mode, SizeMode::Fill);

    // Deleted after a question.
    desktop.yesAnswer = true;
    Box().PresetComboBox->setCurrentIndex(2);
    Box().PresetDeleteButton->click();
    EXPECT_EQ(desktop.questions.last().text, Lang("PresetDeleteAskLng").arg("Web small"));
    EXPECT_EQ(Listed(), QStringList{"Fill 100"});
    EXPECT_EQ(Box().Current(), QString());
    EXPECT_FALSE(PresetStore().Exists("Web small"));
}

TEST_F(JobFileWindowTest, PresetNamesAndPresetFilesThatCannotBeUsedAreRefused) {
    form->ShowJob(WindowJob());
    const struct {
        const char* name;
        const char* reason;
    } names[] = {{"web/small", "PresetNameSeparatorLng"},
                 {".hidden", "PresetNameDotLng"},
                 {"   ", "PresetNameEmptyLng"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        desktop.messages.clear();
        answers = {n.name};
        Box().PresetSaveButton->click();
        ASSERT_EQ(Errors().size(), 1);
        EXPECT_EQ(Errors()[0], Lang("PresetNameBadLng").arg(Lang(n.reason)));
    }
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(QDir(PresetFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Cancelling the question saves nothing and says nothing.
    desktop.messages.clear();
    Box().PresetSaveButton->click();
    EXPECT_TRUE(desktop.messages.isEmpty());

    // A preset damaged since it was listed: refused with the file and the
    // field, the job as it was, the box back on the preset the job is.
    answers = {"good", "bad"};
    Box().PresetSaveButton->click();
    Box().PresetSaveButton->click();
    test::WriteBytes(PresetStore().PathOf("bad"),
                     R"({"version": 1, "output": {"quality": "high"}})");
    Box().PresetComboBox->setCurrentIndex(Box().PresetComboBox->findText("good"));
    desktop.messages.clear();
    Box().PresetComboBox->setCurrentIndex(Box().PresetComboBox->findText("bad"));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(PresetStore().PathOf("bad"))) << Errors()[0].toStdString();
    EXPECT_TRUE(Errors()[0].contains("\"output.quality\"")) << Errors()[0].toStdString();
    EXPECT_TRUE(form->ReadJob() == WindowJob());
    EXPECT_EQ(Box().Current(), "good");
    // One gone since: said so, and no longer listed.
    QFile::remove(PresetStore().PathOf("good"));
    desktop.messages.clear();
    QCoreApplication::processEvents(); // the pick by hand comes in an event of its own
    emit Box().PresetComboBox->activated(Box().PresetComboBox->currentIndex());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], Lang("PresetMissingLng").arg("good", PresetFolder()));
    EXPECT_EQ(Listed(), QStringList{"bad"});
}

namespace {

// Resampling may leave a channel a step off its colour.
bool Near(QRgb pixel, const QColor& colour) {
    return std::abs(qRed(pixel) - colour.red()) <= 3 &&
           std::abs(qGreen(pixel) - colour.green()) <= 3 &&
           std::abs(qBlue(pixel) - colour.blue()) <= 3;
}

// The preview's picture once the selected row is decoded and drawn.
QImage ShownPreview(TPixoltForm& form) {
    for (int i = 0; i < 1000 && form.PreviewPending(); ++i)
        QTest::qWait(5);
    QCoreApplication::processEvents();
    return form.WindowImage->Picture();
}

} // namespace

// The preview shows fill's crop and pad's border as the job's size controls
// change, and the rules' preview as it always was.
TEST_F(JobFileWindowTest, ThePreviewShowsFillsCropAndPadsBorder) {
    form->show();
    // A wide picture: left half red, right half green.
    const QString path = test::MakeTempDir() + "/wide.png";
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            wide.setPixel(x, y, qRgb(0, 255, 0));
    ASSERT_TRUE(wide.save(path));
    ASSERT_TRUE(form->AddImageFile(path));
    form->ImageListView->SelectOnly(0);
    form->ImageListViewClick();
    const QImage rules = ShownPreview(*form);
    ASSERT_FALSE(rules.isNull());
    EXPECT_NEAR(double(rules.width()) / rules.height(), 2.0, 0.02) << "the source's proportions";

    SizeModeControls& m = *form->InformationGroupBox->Modes;
    form->WidthImage->setText("100");
    form->HeightImage->setText("100");
    EXPECT_TRUE(ShownPreview(*form) == rules) << "the rules' preview stays as it was";

    // Fill to a square, anchored left: the red half only.
    m.AnchorComboBox->setCurrentIndex(m.AnchorComboBox->findData(int(Anchor::Left)));
    m.SizeModeComboBox->setCurrentIndex(int(SizeMode::Fill));
    QImage fill = ShownPreview(*form);
    ASSERT_FALSE(fill.isNull());
    EXPECT_EQ(fill.width(), fill.height());
    EXPECT_TRUE(Near(fill.pixel(2, fill.height() / 2), QColor(Qt::red)));
    EXPECT_TRUE(Near(fill.pixel(fill.width() - 3, fill.height() / 2), QColor(Qt::red)));
    // Anchored right: the green half.
    m.AnchorComboBox->setCurrentIndex(m.AnchorComboBox->findData(int(Anchor::Right)));
    fill = ShownPreview(*form);
    EXPECT_TRUE(Near(fill.pixel(2, fill.height() / 2), QColor(0, 255, 0)));

    // Pad to a square in blue, centred: a border above and below.
    m.SizeModeComboBox->setCurrentIndex(int(SizeMode::Pad));
    m.AnchorComboBox->setCurrentIndex(m.AnchorComboBox->findData(int(Anchor::Centre)));
    m.SetPadColor(0xff0000ff);
    const QImage pad = ShownPreview(*form);
    ASSERT_FALSE(pad.isNull());
    EXPECT_EQ(pad.width(), pad.height());
    EXPECT_TRUE(Near(pad.pixel(pad.width() / 2, 1), QColor(Qt::blue)));
    EXPECT_TRUE(Near(pad.pixel(pad.width() / 2, pad.height() - 2), QColor(Qt::blue)));
    EXPECT_TRUE(Near(pad.pixel(2, pad.height() / 2), QColor(Qt::red)));
    EXPECT_TRUE(Near(pad.pixel(pad.width() - 3, pad.height() / 2), QColor(0, 255, 0)));

    // Back to the rules: the picture in its own proportions again.
    m.SizeModeComboBox->setCurrentIndex(int(SizeMode::Rules));
    EXPECT_TRUE(ShownPreview(*form) == rules);
}
