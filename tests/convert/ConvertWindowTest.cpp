/*
 * Drives the main form the way a user does and checks what it leaves behind: output files, status
 * texts, message boxes and existing-file questions. The fixture empties the settings, builds a
 * form and records messages as "caption|text". A test then fills the list with AddRows and the
 * fields with SetJob before Run presses start and pumps the event loop until the batch is gone.
 * The lists messages and asked keep growing over several runs, so a test clears them before it
 * counts again. Some tests also hand the same job to pixoltx-cli and compare both sets of files
 * byte for byte.
 */
#include "IdentifyImage.h"
#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "convert/BatchRun.h"
#include "convert/SavingFormatText.h"
#include "convert/ui/CreatedFileModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imaging/Animation.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"
#include "job/Job.h"
#include "lang/Language.h"
#include "platform/ui/WidgetDesktop.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace pixolt;

// gtest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace QString
// lives in. With it a failed comparison shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Polls pred while running this thread's event loop, so signals and timers the form waits for are
// delivered during the wait. pred is tried first: if it already holds, no event is handled.
// Returns false on timeout, and the caller decides how bad that is.
template <class Pred> bool WaitUntil(Pred pred, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The clock is read between slices of event handling, so a slow handler can stretch the
        // wait beyond ms.
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending. The short sleep keeps the loop
        // from taking a whole core while other threads work.
        QThread::msleep(1);
    }
    return true;
}

using test::Contents;

using test::WriteBytes;

// A picture with something in it for every encoder: a gradient and a disc.
QImage TestPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    // Red grows with x and green with y, while blue is the product wrapped at 256. At w = 40 the
    // last column gets 39 * 255 / 40 = 248. The picture depends on nothing but w and h, so two
    // runs start from identical pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) % 256));
    return img;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// therefore ends this helper and marks the test failed, but the calling test goes on.
void SaveTiff(const QImage& img, const QString& path) {
    QString error;
    const QByteArray bytes = EncodeImage(img, *FindEncoder("image/tiff"), nullptr, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    const ConvertFailure failure = WriteOutput(path, bytes);
    ASSERT_FALSE(failure.failed()) << failure.detail.toStdString();
}

// gtest builds a new fixture for each test, so form, messages and asked start fresh every time.
class ConvertWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied before the form exists, so that nothing an earlier test stored, such as the
        // renaming text RefusedJobs writes, can reach the new form.
        test::ClearSettings();
        form = std::make_unique<TPixoltForm>();
        // Joins caption and text with a bar so that one string comparison covers both. It is set
        // before show(), so a message raised while the window opens is kept too.
        desktop.onMessage = [this](const test::RecordingDesktop::Message& m) {
            messages << m.caption + "|" + m.text;
        };
        form->show();
    }
    // The form goes first, while messages is still alive. Left to the fixture's destructor,
    // messages would be destroyed before form, since members die in reverse order, and a late
    // message would be appended to a dead list.
    void TearDown() override { form.reset(); }

    // Looks the text up in the language the form has at the moment of the call, so expectations
    // follow the form and hold no fixed wording.
    QString Lang(const char* key) const { return LangText(key, form->LanguageIndex()); }

    // Writes rows straight into the list's model without looking at the files.
    // FailedRowsAreListedAtTheEnd relies on this to list a path that does not exist.
    void AddRows(const QStringList& paths) {
        QStandardItemModel* model = form->ImageListView->Model();
        for (const QString& path : paths) {
            QList<QStandardItem*> items;
            // Each column gets an item, so no cell of the row is null. Column 0 takes the bare
            // file name and column 2 the full path; the others stay empty.
            for (int c = 0; c < ImageListWidget::kColumns; ++c)
                items << new QStandardItem;
            items[0]->setText(QFileInfo(path).fileName());
            items[2]->setText(path);
            // The model takes ownership of the items, so nothing is deleted here.
            model->appendRow(items);
        }
    }

    // Fills the fields by setText, which works on the read-only folder field as well. format is
    // the position in the output list, which is also the output number. The proportions box is
    // left as it was.
    void SetJob(const QString& folder, int width, int height, int format) {
        form->SaveFolderLabeledEdit->setText(folder);
        form->WidthImage->setText(QString::number(width));
        form->HeightImage->setText(QString::number(height));
        form->OutputImageComboBox->setCurrentIndex(format);
    }

    // Presses the start button and answers every existing-file question with
    // `answer` (it clicks one of the dialog's buttons or closes it) until
    // the run is over.
    void Run(const std::function<void(TCreatedFileForm&)>& answer = {}) {
        // A job that is refused leaves no batch behind, so the loop below is passed over and the
        // closing checks still apply.
        form->ResizeButton->click();
        TCreatedFileForm& dialog = *form->CreatedFileForm;
        while (form->RunningBatch()) {
            // Waits for whichever comes first, the end of the run or a question. One turn of the
            // outer loop therefore handles one question at most.
            ASSERT_TRUE(WaitUntil([&] { return !form->RunningBatch() || dialog.isVisible(); }))
                << "the run hangs";
            // The wait may have ended because the run did, in which case there is nothing to
            // answer.
            if (dialog.isVisible()) {
                // An empty std::function converts to false, so a test that calls Run() without an
                // answer fails on the first question, and the path is in the failure text.
                ASSERT_TRUE(answer)
                    << "unexpected question about " << dialog.AskedPath().toStdString();
                asked << QFileInfo(dialog.AskedPath()).fileName();
                // While the question is open the run waits and holds the
                // list; the start button is the stop button.
                EXPECT_EQ(form->ResizeButton->text(), Lang("StopConvertLng"));
                EXPECT_FALSE(form->DeleteButton->isEnabled());
                answer(dialog);
                // The dialog must be gone before the loop turns again, or the same question would
                // be entered in asked twice.
                ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
            }
        }
        // However the run ended, the start button and the delete button have to be usable again.
        EXPECT_TRUE(form->ResizeButton->isEnabled());
        EXPECT_TRUE(form->DeleteButton->isEnabled());
    }

    // Panel 5 holds the running count, for example the ModifiedLng text followed by 3\3.
    QString Progress() const { return form->StatusPanel(5)->text(); }

    // Answers the choosers and the message boxes.
    test::RecordingDesktop desktop;
    // Declared after desktop, so the recorder is built before any form and outlives it.
    std::unique_ptr<TPixoltForm> form;
    // One "caption|text" entry for each message box, in the order shown.
    QStringList messages;
    // Bare file names of the files Run was asked about, in the order of the questions.
    QStringList asked;
};

} // namespace

TEST_F(ConvertWindowTest, StandardSizes) {
    QComboBox* list = form->ChangeImageComboBox;
    ASSERT_EQ(list->count(), 26);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QScreen::size() is in device-independent pixels. The ratio turns it into physical ones:
    // 1280x720 at a ratio of 2 gives 2560x1440.
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    struct Case {
        int index;
        QString width;
        QString height;
    };
    // The order of the cases matters. Items 1 and 0 follow item 6 and must leave its 1024x768
    // standing, while item 25 comes after 1920x720 and so has to write 1024x768 itself.
    const Case cases[] = {
        {9, "1600", "1280"}, {18, "1134", "750"},
        {6, "1024", "768"},  {1, "1024", "768"}, // original size leaves the fields
        {0, "1024", "768"},                      // and so does the first item
        {3, "320", "200"},   {12, "220", "176"},
        {22, "480", "272"},  {23, "1920", "720"},
        {25, "1024", "768"}, {2, QString::number(pixels.width()), QString::number(pixels.height())},
    };
    for (const auto& c : cases) {
        list->setCurrentIndex(c.index);
        EXPECT_EQ(form->WidthImage->text(), c.width) << c.index;
        EXPECT_EQ(form->HeightImage->text(), c.height) << c.index;
    }
    // Picking the chosen item again restores its size after an edit.
    list->setCurrentIndex(5);
    form->WidthImage->setText("7");
    // Choosing the current item again changes no index, so setCurrentIndex(5) would send no
    // signal. activated is what a user's click sends even then, so it is emitted by hand.
    emit list->activated(5);
    EXPECT_EQ(form->WidthImage->text(), "800");
    // An index beyond the list changes nothing.
    form->ApplyStandardSize(40);
    EXPECT_EQ(form->WidthImage->text(), "800");

    // The screen item shows the numbers choosing it writes.
    list->setCurrentIndex(2);
    // The item's text must end in the very numbers now in the fields, such as [1920x1080], so
    // label and effect cannot drift apart.
    EXPECT_TRUE(list->itemText(2).endsWith(
        QStringLiteral("[%1x%2]").arg(form->WidthImage->text(), form->HeightImage->text())))
        << list->itemText(2).toStdString();
    // A width of five digits is kept whole; typing takes four digits.
    form->WidthImage->setText("10240");
    EXPECT_EQ(form->WidthImage->text(), "10240");
    form->WidthImage->clear();
    // Key clicks pass the field's check on typing, which setText does not. A maximum length of
    // four would not do for this, since QLineEdit cuts setText's text to it as well and 10240
    // would be lost.
    QTest::keyClicks(form->WidthImage, "123456");
    EXPECT_EQ(form->WidthImage->text(), "1234");
}

TEST_F(ConvertWindowTest, TheStartButtonStopsARunAndTheReportSaysHowFarItCame) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    QStringList paths;
    // Six rows, the number the bar's maximum and the stop report are compared with below.
    for (int i = 0; i < 6; ++i) {
        paths << in + QStringLiteral("/p%1.png").arg(i);
        ASSERT_TRUE(TestPicture(40, 30).save(paths.last()));
    }
    AddRows(paths);
    SetJob(out, 20, 15, 4);
    auto* bar = form->findChild<QProgressBar*>("RunProgress");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());

    // No turn of the event loop comes between this click and the checks after it, so they see the
    // window as the start itself leaves it.
    form->ResizeButton->click();
    ASSERT_NE(form->RunningBatch(), nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 6);
    // QRect::right() is left + width - 1, the last pixel inside. A panel at 100 with a width of 50
    // has right() = 149, and the bar must start at 150.
    EXPECT_EQ(bar->geometry().left(), form->StatusPanel(5)->geometry().right() + 1)
        << "the bar sits right after the progress text";
    EXPECT_EQ(form->ResizeButton->text(), Lang("StopConvertLng"));
    EXPECT_TRUE(form->ResizeButton->isEnabled());
    EXPECT_FALSE(form->DeleteButton->isEnabled());

    // Pressed before any row came to be written: none is.
    form->ResizeButton->click();
    // Pressing stop does not have to end the batch within the click. Its end is awaited with
    // events running, and the buttons are checked after that.
    ASSERT_TRUE(WaitUntil([&] { return !form->RunningBatch(); }));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(form->ResizeButton->text(), Lang("StartConvertLVLng"));
    EXPECT_TRUE(form->ResizeButton->isEnabled());
    EXPECT_TRUE(form->DeleteButton->isEnabled());
    // The whole list is compared, so exactly one report may come. It carries 0, 6 and 0, where 6
    // is the number of rows in the list.
    EXPECT_EQ(messages, QStringList{Lang("InformationLVLng") + "|" +
                                    Lang("StoppedAfterLng").arg(0).arg(6).arg(0)});
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    ASSERT_FALSE(desktop.messages.isEmpty());
    // Stopping was the user's wish, so the report comes as information and not as an error.
    EXPECT_FALSE(desktop.messages.last().error);

    // A run left alone converts every row and reports nothing.
    messages.clear();
    // Starts the same job again on the same form. Run gets no answer here, so a file left over
    // from the stopped run would show up as an unexpected question.
    Run();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 6);
}

TEST_F(ConvertWindowTest, ClosingDuringARunAsksWhetherToStopIt) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << in + QStringLiteral("/p%1.png").arg(i);
        ASSERT_TRUE(TestPicture(40, 30).save(paths.last()));
    }
    AddRows(paths);
    SetJob(out, 20, 15, 4);

    // No run: no question.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(desktop.questions.isEmpty());
    // close() hid the window but the fixture still owns the form, so it can be shown again and
    // used for the next part.
    form->show();

    form->ResizeButton->click();
    // The answer the recording desktop gives to the form's yes-or-no questions.
    desktop.yesAnswer = false;
    EXPECT_FALSE(form->close()) << "No keeps the window and the run";
    ASSERT_EQ(desktop.questions.size(), 1);
    EXPECT_EQ(desktop.questions[0].caption, Lang("StopRunCaptionLng"));
    EXPECT_EQ(desktop.questions[0].text, Lang("StopRunQuestionLng"));
    EXPECT_TRUE(form->isVisible());
    // Declining must leave the batch itself going, not just the window open.
    EXPECT_NE(form->RunningBatch(), nullptr);

    desktop.yesAnswer = true;
    EXPECT_TRUE(form->close());
    // Checked with no wait in between: closing with Yes has to bring the run to its end before
    // close() returns, unlike the stop button, whose effect is awaited.
    EXPECT_EQ(form->RunningBatch(), nullptr);
    // The window is gone: no report comes after it.
    QTest::qWait(50);
    // The wait above kept the event loop running, so an end-of-run signal still in the queue would
    // have produced its message by now.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(ConvertWindowTest, OutputFormatNamesItselfInTheStatusBar) {
    ASSERT_EQ(form->OutputImageComboBox->count(), 11);
    // The list's position is the output number; the later formats follow
    // "same as the source".
    for (int i : {3, 8, 0, 7, 9, 10}) {
        // Position 0 is chosen after 8, so it is a real change of index even if the form starts at
        // 0. Without a change the panel would not be put to the test.
        form->OutputImageComboBox->setCurrentIndex(i);
        EXPECT_EQ(form->StatusPanel(6)->text(), ChangeStBar(i, form->LanguageIndex())) << i;
    }
    // Relies on the loop having ended with 10, whose text is still in the panel.
    EXPECT_TRUE(form->StatusPanel(6)->text().endsWith("AVIF"));
    form->OutputImageComboBox->setCurrentIndex(9);
    EXPECT_TRUE(form->StatusPanel(6)->text().endsWith("WEBP"));
    EXPECT_EQ(form->ReadJobParams().formatIndex, 9);
    form->OutputImageComboBox->setCurrentIndex(8);
    // Position 8 must agree with the constant for "same as the source", which other tests pass to
    // SetJob.
    EXPECT_EQ(form->ReadJobParams().formatIndex, kSourceFormatIndex);
}

TEST_F(ConvertWindowTest, TheJobTurnsPhotosUprightUnlessTheSettingSaysOtherwise) {
    EXPECT_TRUE(form->ReadJobParams().autoOrient);
    // ReadJobParams has to see the new value on its next call, with no restart and no reload in
    // between.
    form->Live().Set(key::AutoOrient, false);
    EXPECT_FALSE(form->ReadJobParams().autoOrient);
}

TEST_F(ConvertWindowTest, TheJobKeepsPhotoInformationUnlessTheSettingsStripIt) {
    EXPECT_FALSE(form->ReadJobParams().stripInfo);
    EXPECT_FALSE(form->ReadJobParams().stripLocation);
    form->Live().Set(key::StripLocation, true);
    EXPECT_TRUE(form->ReadJobParams().stripLocation);
    // The two settings are independent: asking to strip the location must not strip everything
    // else.
    EXPECT_FALSE(form->ReadJobParams().stripInfo);
    form->Live().Set(key::StripInfo, true);
    EXPECT_TRUE(form->ReadJobParams().stripInfo);
}

TEST_F(ConvertWindowTest, TheJobTakesTheNameTemplateAndTheDatesFromTheSettings) {
    EXPECT_TRUE(form->ReadJobParams().naming.nameTemplate.isEmpty());
    EXPECT_EQ(form->ReadJobParams().keepDates, KeepDates::Off);
    form->Live().Set(key::NameTemplate, QStringLiteral("{date}_{n:03}"));
    // The choice is stored as a plain number, and 2 has to come out as KeepDates::Capture. Numbers
    // without a choice fall back to Off, as the 7 below shows.
    form->Live().Set(key::KeepDates, 2);
    EXPECT_EQ(form->ReadJobParams().naming.nameTemplate, QStringLiteral("{date}_{n:03}"));
    EXPECT_EQ(form->ReadJobParams().keepDates, KeepDates::Capture);
    form->Live().Set(key::KeepDates, 7); // a stored value no choice has
    EXPECT_EQ(form->ReadJobParams().keepDates, KeepDates::Off);
    EXPECT_FALSE(form->ReadJobParams().firstFrameOnly);
    form->Live().Set(key::FirstFrameOnly, true);
    EXPECT_TRUE(form->ReadJobParams().firstFrameOnly);
}

TEST_F(ConvertWindowTest, TheJobEnlargesSmallSourcesUnlessTheSettingForbidsIt) {
    EXPECT_FALSE(form->ReadJobParams().size.shrinkOnly);
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(40, 20).save(in + "/small.png"));
    ASSERT_TRUE(TestPicture(400, 200).save(in + "/large.png"));
    AddRows({in + "/small.png", in + "/large.png"});
    form->ProportionalCheckBox->setChecked(true);
    // Both sources are twice as wide as high, like the 100x50 box. The 40x20 one grows by 2.5 to
    // fill it, or stays 40x20 when enlarging is forbidden. The 400x200 one shrinks to a quarter in
    // both cases.
    const struct {
        bool shrinkOnly;
        QSize small;
    } cases[] = {{false, {100, 50}}, {true, {40, 20}}};
    for (const auto& c : cases) {
        form->Live().Set(key::ShrinkOnly, c.shrinkOnly);
        EXPECT_EQ(form->ReadJobParams().size.shrinkOnly, c.shrinkOnly);
        // A new folder for each case keeps the second run from asking about the first one's files.
        const QString out = test::MakeTempDir();
        // Keeping the source format keeps the names small.png and large.png, which the checks read
        // back.
        SetJob(out, 100, 50, kSourceFormatIndex);
        Run();
        EXPECT_EQ(QImage(out + "/small.png").size(), c.small) << c.shrinkOnly;
        EXPECT_EQ(QImage(out + "/large.png").size(), QSize(100, 50)) << c.shrinkOnly;
    }
}

TEST_F(ConvertWindowTest, OutputFolderChooser) {
    form->SaveFolderLabeledEdit->setText("/before");
    // An empty folder is how the recording desktop says that the chooser was cancelled; the field
    // must then keep its text.
    desktop.nextFolder.clear();
    form->SaveFolderButton->click();
    EXPECT_EQ(form->SaveFolderLabeledEdit->text(), "/before"); // cancelled
    desktop.nextFolder = QStringLiteral("/chosen");
    form->SaveFolderButton->click();
    EXPECT_EQ(form->SaveFolderLabeledEdit->text(), "/chosen");
    EXPECT_TRUE(form->SaveFolderLabeledEdit->isReadOnly());

    // The real chooser carries the catalogue's texts; cancelling gives nothing.
    WidgetDesktop real;
    // From here to the end of the test the real desktop stands in for the recorder, so
    // ChooseFolder opens an actual dialog.
    ScopedDesktop useReal(real);
    QString title;
    QString cancelText;
    // ChooseFolder blocks in the dialog's own event loop. The timer has to be queued beforehand,
    // so that it fires inside that loop, reads the texts and closes the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        cancelText = dialog->labelText(QFileDialog::Reject);
        // Ends the dialog's loop; without it ChooseFolder below would not return.
        dialog->reject();
    });
    EXPECT_EQ(form->ChooseFolder(), QString());
    EXPECT_EQ(title, Lang("SelectDirectoryLng"));
    EXPECT_EQ(cancelText, Lang("CancelOptLng"));
}

TEST_F(ConvertWindowTest, RefusedJobs) {
    const QString out = test::MakeTempDir();
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(20, 10).save(in + "/a.png"));
    const QString parameters = Lang("ErrorMesLng") + "|" + Lang("ErrorMesParamLng");
    // Gives the preview something to lose, so that the check after the refused start means
    // something.
    form->WindowImage->SetPicture(TestPicture(5, 5));

    SetJob(out, 10, 10, 0); // an empty list
    form->ResizeButton->click();
    EXPECT_EQ(messages, QStringList{parameters});
    EXPECT_FALSE(form->WindowImage->HasPicture()); // the preview is emptied all the same

    AddRows({in + "/a.png"});
    // Each case spoils one thing: no width, no height, no folder, a letter in the width, a
    // negative height. The rest stays valid, so each refusal has a single cause.
    struct Case {
        const char* width;
        const char* height;
        bool folder;
    };
    // setText passes by the fields' digit filter, as pasted text might.
    const Case cases[] = {{"", "10", true},
                          {"10", "", true},
                          {"10", "10", false},
                          {"1x", "10", true},
                          {"10", "-3", true}};
    for (const auto& c : cases) {
        messages.clear();
        form->WidthImage->setText(c.width);
        form->HeightImage->setText(c.height);
        form->SaveFolderLabeledEdit->setText(c.folder ? out : QString());
        form->ResizeButton->click();
        EXPECT_EQ(messages, QStringList{parameters}) << c.width << "," << c.height;
        // No waiting here: the job must be refused within the click, before any batch exists.
        EXPECT_EQ(form->RunningBatch(), nullptr);
    }

    // A renaming text that leaves the folder.
    SettingsStore store;
    // Written through a store of the test's own and not through the form's live settings, so the
    // start of a run has to read what is stored at that time.
    store.WriteBool(key::ChangeFileName, true);
    store.WriteText(key::ReplaceName, "../escape");
    store.Sync();
    messages.clear();
    // The last case left -3 in the height field. The fields are made valid again so that the
    // renaming text alone can be the reason for the refusal.
    SetJob(out, 10, 10, 0);
    form->ResizeButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("../escape")) << messages[0].toStdString();
    EXPECT_EQ(form->RunningBatch(), nullptr);
    EXPECT_TRUE(QDir(out).isEmpty());
    // "../escape" joined to the output folder would end up as escape.jpg beside it, so the parent
    // folder is checked as well as the folder itself.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(out).path() + "/escape.jpg"));
}

// A row's logo that cannot be read stops the run before anything is written,
// and the message names the file.
TEST_F(ConvertWindowTest, AnUnreadableLogoStopsTheRunBeforeItStarts) {
    const QString out = test::MakeTempDir();
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(20, 10).save(in + "/a.png"));
    ASSERT_TRUE(TestPicture(20, 10).save(in + "/b.png"));
    // The file begins with the PNG signature but no valid chunk follows, so it exists and opens
    // yet cannot be decoded.
    test::WriteBytes(in + "/logo.png", "\x89PNG\r\n\x1a\n broken");
    AddRows({in + "/a.png", in + "/b.png"});
    // One row of the two gets the bad logo, yet neither may be written. A check made row by row
    // during the run could already have written the other.
    form->Rows().Ref(1).LogoFile = in + "/logo.png";
    SetJob(out, 10, 10, 0);
    form->ResizeButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(in + "/logo.png")) << messages[0].toStdString();
    EXPECT_EQ(form->RunningBatch(), nullptr);
    EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(ConvertWindowTest, SkipAllStopsTheRunWithTheLastRowSelected) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(TestPicture(60, 40).save(in + "/" + name));
    // The one name already taken, so a.jpg is written without a question and b.jpg raises the
    // first.
    WriteBytes(out + "/b.jpg", "old b");
    AddRows({in + "/a.png", in + "/b.png", in + "/c.png"});
    SetJob(out, 30, 20, 0);

    // Skipping all ends the run at b: c.jpg is not written even though its name is free, while the
    // progress text still goes to the end.
    Run([](TCreatedFileForm& d) { d.SkipAllButton->click(); });
    EXPECT_EQ(asked, QStringList{"b.jpg"});
    EXPECT_EQ(test::Identify(out + "/a.jpg").format, "JPEG");
    EXPECT_EQ(Contents(out + "/b.jpg"), "old b");
    EXPECT_FALSE(QFileInfo::exists(out + "/c.jpg"));
    // The escaped backslash makes the text read 3\3.
    EXPECT_EQ(Progress(), Lang("ModifiedLng") + "3\\3");
    // Rows count from 0, so 2 is the last of the three.
    EXPECT_EQ(form->ImageListView->SelectedRows(), std::vector<int>{2});
    EXPECT_TRUE(messages.isEmpty());

    // The next run asks again, and after a run without skip all no row stays selected.
    asked.clear();
    // The first run wrote a.jpg, so the question now comes at the first row already. One
    // "overwrite all" also covers b.jpg, which is why asked holds a single name.
    Run([](TCreatedFileForm& d) { d.OverwriteAllButton->click(); });
    EXPECT_EQ(asked, QStringList{"a.jpg"});
    EXPECT_EQ(test::Identify(out + "/b.jpg").format, "JPEG");
    EXPECT_TRUE(QFileInfo::exists(out + "/c.jpg"));
    EXPECT_TRUE(form->ImageListView->SelectedRows().empty());
    EXPECT_EQ(Progress(), Lang("ModifiedLng") + "3\\3");
}

TEST_F(ConvertWindowTest, TheDialogsAnswers) {
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(60, 40).save(in + "/a.png"));
    AddRows({in + "/a.png"});
    struct Case {
        const char* what;
        std::function<void(TCreatedFileForm&)> answer;
        // In name order, as QDir lists them, so the lists can be compared directly.
        QStringList after; // the folder's files after the run
        bool replaced;     // a.jpg holds the new picture
    };
    // Closing the dialog by its box or by escape must work like skipping: the old file stays and
    // no new one appears. Renaming leaves the old file too and writes beside it.
    const Case cases[] = {
        {"overwrite", [](TCreatedFileForm& d) { d.OverwriteButton->click(); }, {"a.jpg"}, true},
        {"rename",
         [](TCreatedFileForm& d) { d.RenameButton->click(); },
         {"a.jpg", "a_new_1.jpg"},
         false},
        {"skip", [](TCreatedFileForm& d) { d.SkipButton->click(); }, {"a.jpg"}, false},
        {"overwrite all",
         [](TCreatedFileForm& d) { d.OverwriteAllButton->click(); },
         {"a.jpg"},
         true},
        {"rename all",
         [](TCreatedFileForm& d) { d.RenameAllButton->click(); },
         {"a.jpg", "a_new_1.jpg"},
         false},
        {"skip all", [](TCreatedFileForm& d) { d.SkipAllButton->click(); }, {"a.jpg"}, false},
        {"close box", [](TCreatedFileForm& d) { d.close(); }, {"a.jpg"}, false},
        {"escape key", [](TCreatedFileForm& d) { d.reject(); }, {"a.jpg"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = test::MakeTempDir();
        // A fresh folder with the same old file for each case, so each answer meets the same
        // single conflict.
        WriteBytes(out + "/a.jpg", "old");
        SetJob(out, 30, 20, 0);
        asked.clear();
        Run(c.answer);
        EXPECT_EQ(asked, QStringList{"a.jpg"});
        EXPECT_EQ(QDir(out).entryList(QDir::Files), c.after);
        // Any content other than the old bytes counts as replaced; the format is checked in other
        // tests.
        EXPECT_EQ(Contents(out + "/a.jpg") != "old", c.replaced);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    }
    // The dialog's texts are the catalogue's, the whole path in its hint.
    TCreatedFileForm& d = *form->CreatedFileForm;
    EXPECT_EQ(d.windowTitle(), Lang("FileExistsLng"));
    EXPECT_EQ(d.SkipAllButton->text(), Lang("SkipAllLng"));
    // The file name's label must follow the first label's width, which changes with the language,
    // at a gap of 4 pixels.
    EXPECT_EQ(d.Label2->x(), d.Label1->x() + d.Label1->width() + 4);
    EXPECT_TRUE(d.Label2->toolTip().endsWith(QDir::toNativeSeparators("/a.jpg")));
    // The focus goes through the answers for this file, then those for all.
    QPushButton* order[] = {d.OverwriteButton,    d.RenameButton,    d.SkipButton,
                            d.OverwriteAllButton, d.RenameAllButton, d.SkipAllButton};
    // Compares five neighbouring pairs. The focus chain is a ring, so what comes after the last
    // button is left open.
    for (int i = 0; i + 1 < 6; ++i)
        EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << i;
}

// Every answer's text fits its button in both languages, in the desktop's
// font and in a large one, the six in their grid inside the window.
TEST(CreatedFileFormTest, EveryButtonIsWideEnoughForItsTextInBothLanguages) {
    TCreatedFileForm d;
    // Row by row, three to a row: the answers for one file first, then those for all. The column
    // test below counts on this order.
    QPushButton* grid[] = {d.OverwriteButton,    d.RenameButton,    d.SkipButton,
                           d.OverwriteAllButton, d.RenameAllButton, d.SkipAllButton};
    QFont large = d.font();
    // At a desktop font of 10 points this gives 16.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    // The list is built before the first setFont, so its d.font() is still the desktop's own font
    // and not the enlarged one.
    for (const QFont& font : {d.font(), large}) {
        d.setFont(font);
        for (const int language : {kRussian, kEnglish}) {
            SCOPED_TRACE(language == kRussian ? "Russian" : "English");
            // Called after each change of font, because the button widths have to be worked out
            // from the text in the font now set.
            d.ApplyTexts(language);
            for (int i = 0; i < 6; ++i) {
                QPushButton* b = grid[i];
                const std::string text = b->text().toStdString();
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << text;
                EXPECT_GE(b->width(), b->sizeHint().width()) << text;
                EXPECT_TRUE(d.rect().contains(b->geometry())) << text;
                // Indexes 0 and 3 start a row and have no neighbour on the left. The others must
                // begin to the right of the button before them, without overlap.
                if (i % 3 != 0) {
                    EXPECT_GT(b->x(), grid[i - 1]->geometry().right()) << text;
                }
                EXPECT_EQ(b->width(), grid[0]->width()) << "one width for all six";
            }
        }
    }
    EXPECT_EQ(d.OverwriteButton->objectName(), "OverwriteButton");
}

namespace {
// Runs pixoltx-cli; its exit code.
int RunCli(const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.start(QStringLiteral(PIXOLT_BINARY_DIR "/pixoltx-cli"), args);
    if (!p.waitForFinished(300000)) return -1;
    if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
} // namespace

// Every format choice through the window and through pixoltx-cli: the same
// files, read back by an independent reader.
TEST_F(ConvertWindowTest, NineFormatsThroughTheWindowAndTheConverter) {
    if (!QFileInfo::exists(PIXOLT_BINARY_DIR "/pixoltx-cli"))
        GTEST_SKIP() << "pixoltx-cli not built";
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(90, 70).save(in + "/a.png"));
    SaveTiff(TestPicture(50, 80), in + "/b.tif");
    AddRows({in + "/a.png", in + "/b.tif"});
    // 0 to 7 are fixed formats and 8 is "same as the source", which the converter takes as the
    // word "source" and which keeps each file's own extension.
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const QString win = test::MakeTempDir();
        const QString cli = test::MakeTempDir();
        SetJob(win, 40, 30, k);
        Run();
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_EQ(Progress(), Lang("ModifiedLng") + "2\\2");
        QString err;
        EXPECT_EQ(RunCli({"-o", cli, "-W", "40", "-H", "30", "--quiet", "-f",
                          k < 8 ? test::kExpectedFormats[k].cliName : "source", in + "/a.png",
                          in + "/b.tif"},
                         &err),
                  0)
            << err.toStdString();

        // Also shows that a run writes these two files and nothing else, since the folder listing
        // is compared whole.
        const QStringList names =
            k < 8 ? QStringList{QString("a") + test::kExpectedFormats[k].extension,
                                QString("b") + test::kExpectedFormats[k].extension}
                  : QStringList{"a.png", "b.tif"};
        EXPECT_EQ(QDir(win).entryList(QDir::Files), names);
        for (const QString& name : names) {
            const test::Identified id = test::Identify(win + "/" + name);
            // The expected format comes from the file's own name and not from k, because at k = 8
            // the two files differ in format.
            const int format = FormatFromExtension(name);
            EXPECT_EQ(id.format, test::kExpectedFormats[format].identified)
                << name.toStdString() << id.error.toStdString();
            // Proportions are not kept here, so the 90x70 and the 50x80 source both come out at
            // exactly 40x30.
            EXPECT_EQ(QSize(id.width, id.height), QSize(40, 30)) << name.toStdString();
            // A comparison by bytes and not by pixels: window and converter must agree in the
            // encoder's settings and in everything written around the picture.
            EXPECT_EQ(Contents(win + "/" + name), Contents(cli + "/" + name))
                << name.toStdString() << ": the converter wrote another file";
        }
    }
}

TEST_F(ConvertWindowTest, FailedRowsAreListedAtTheEnd) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(60, 40).save(in + "/good.png"));
    // Has a picture's name but no picture inside, which tests a decoding failure; gone.png, which
    // is not created, tests a missing file.
    WriteBytes(in + "/broken.jpg", QByteArray(3000, 'z'));
    AddRows({in + "/broken.jpg", in + "/good.png", in + "/gone.png"});
    SetJob(out, 30, 20, 4);
    Run();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"good.png"});
    // Failed rows count as handled, so the progress text reaches 3\3 although one file was
    // written.
    EXPECT_EQ(Progress(), Lang("ModifiedLng") + "3\\3");
    ASSERT_EQ(messages.size(), 1);
    const QString text = messages[0];
    EXPECT_TRUE(text.startsWith(Lang("ErrorMesLng") + "|"));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(in + "/broken.jpg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(in + "/gone.png"))) << text.toStdString();
    EXPECT_FALSE(text.contains("good.png")) << text.toStdString();
    EXPECT_TRUE(text.contains(" 1 ")) << text.toStdString(); // one of three written
}

namespace {
// Takes away, from this thread and the threads it starts from now on, the
// capability that lets root write anywhere, so that a folder's permissions
// bind root as well. Gives it back at the end.
class WithoutDacOverride {
public:
    // Clears the two bits in the effective set but leaves the permitted set alone. The kernel lets
    // a thread raise again what it is still permitted, and the destructor depends on that. For an
    // ordinary user the bits are clear already and nothing changes.
    WithoutDacOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        // 0 means the calling thread. Capabilities belong to a thread, so the object has to be
        // made before the run starts its threads.
        header_.pid = 0;
        // If the present state cannot be read, active_ stays false and the destructor leaves
        // everything alone.
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Version 3 splits each set into two 32-bit words. Both capabilities have numbers below
        // 32, so their bits are in word 0.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutDacOverride() {
        if (active_) syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    // The state found at the start, kept unchanged because the reduced set is made in a copy. Two
    // entries, as version 3 of the call fills two.
    __user_cap_data_struct saved_[2] = {};
    // True after the reduced set has taken effect, so that the destructor restores nothing it did
    // not take away.
    bool active_ = false;
};

// Tries it out instead of reading the permission bits, which say nothing certain about a process
// that may override them. The probe file is removed again.
bool CanCreateIn(const QString& dir) {
    QFile probe(dir + "/probe");
    const bool ok = probe.open(QIODevice::WriteOnly);
    if (ok) probe.remove();
    return ok;
}
} // namespace

TEST_F(ConvertWindowTest, AnOutputFolderThatCannotBeWrittenFailsEveryRowAndLosesNothing) {
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(60, 40).save(in + "/a.png"));
    ASSERT_TRUE(TestPicture(60, 40).save(in + "/b.png"));
    AddRows({in + "/a.png", in + "/b.png"});

    // A folder without write permission; for root, whom permissions do not
    // stop, the capability that overrides them is dropped for the run.
    const QString locked = test::MakeTempDir();
    // Makes the locked folder raise an existing-file question. Answering "overwrite all" then
    // leads to a real attempt on the file, which must survive it.
    WriteBytes(locked + "/a.jpg", "keep me");
    // Read and search for everyone, write for no one: the folder can be listed and its files
    // found, but nothing can be created in it.
    ASSERT_EQ(chmod(locked.toLocal8Bit().constData(), 0555), 0);
    // A folder path that runs through a file: no one can create anything there.
    const QString blocker = test::MakeTempDir() + "/file";
    WriteBytes(blocker, "keep me");

    for (const QString& folder : {locked, blocker + "/sub"}) {
        SCOPED_TRACE(folder.toStdString());
        // Lives for one pass of the loop, so the capabilities are back before the folder's
        // permissions are restored below.
        WithoutDacOverride noOverride;
        if (folder == locked && CanCreateIn(locked)) {
            // Restored before the skip too, since the skip leaves the test at once and the folder
            // would stay locked.
            chmod(locked.toLocal8Bit().constData(), 0755);
            GTEST_SKIP() << "this process can write into a folder without write permission";
        }
        messages.clear();
        SetJob(folder, 30, 20, 0);
        Run([](TCreatedFileForm& d) { d.OverwriteAllButton->click(); });
        // Both failed rows have to share one message at the end, not bring one each.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(in + "/a.png")));
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(in + "/b.png")));
        EXPECT_EQ(Progress(), Lang("ModifiedLng") + "2\\2");
    }
    chmod(locked.toLocal8Bit().constData(), 0755);
    // Hidden files are listed as well, so a temporary file with a leading dot left by a failed
    // write would be noticed.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
    EXPECT_EQ(Contents(locked + "/a.jpg"), "keep me");
    EXPECT_EQ(Contents(blocker), "keep me");
}

// Photographs of the conformance set through the window's whole run: one
// turned by its EXIF orientation, one grey, two progressive (one with an ICC
// profile).
TEST_F(ConvertWindowTest, RealPhotographs) {
    QStringList photos;
    for (const char* photo :
         {"jpeg/ok/gdk-pixbuf-bug143608-comment.jpg", "jpeg/ok/gdk-pixbuf-reftest-cat.jpg",
          "jpeg/ok/image-rs-progressive-cat.jpg", "jpeg/ok/jpeg-decoder-progressive3.jpg"})
        photos << test::TestImage(photo);
    const QString out = test::MakeTempDir();
    AddRows(photos);
    SetJob(out, 800, 600, 0);
    form->ProportionalCheckBox->setChecked(true);
    Run();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), photos.size());
    for (const QString& p : photos) {
        // completeBaseName drops just the last extension: a name like cat.v2.jpg would give
        // cat.v2.
        const test::Identified id =
            test::Identify(out + "/" + QFileInfo(p).completeBaseName() + ".jpg");
        EXPECT_EQ(id.format, "JPEG") << p.toStdString();
        // The height is left unchecked because it follows from each photograph's proportions.
        EXPECT_EQ(id.width, 800) << p.toStdString();
    }
}

// A job saved in the window and run by the converter gives the files the
// window's own run gives, in each sizing mode, with the settings the job
// holds (quality, naming, source reading).
TEST_F(ConvertWindowTest, AJobSavedInTheWindowRunsTheSameInTheConverter) {
    if (!QFileInfo::exists(PIXOLT_BINARY_DIR "/pixoltx-cli"))
        GTEST_SKIP() << "pixoltx-cli not built";
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(90, 70).save(in + "/a.png"));
    SaveTiff(TestPicture(50, 80), in + "/b.tif");
    AddRows({in + "/a.png", in + "/b.tif"});

    // Sets the values of all the sizing modes whatever the mode, so the values the chosen mode
    // ignores must do no harm in the window or in the saved file.
    const auto job = [](SizeMode mode, int format) {
        Job j;
        j.size.mode = mode;
        j.size.width = 40;
        j.size.height = 30;
        j.size.anchor = Anchor::Attention;
        j.size.padColor = 0xff3366cc;
        j.size.percentX = 50;
        j.size.percentY = 25;
        j.size.edge = 33;
        // 2000 pixels, against 6300 in the 90x70 source and 4000 in the 50x80 one, so both have to
        // shrink.
        j.size.megapixels = 0.002;
        j.formatIndex = format;
        j.encoder.jpegQuality = 63;
        j.naming.nameTemplate = QStringLiteral("{name}-{width}x{height}");
        j.stripInfo = true;
        return j;
    };
    Job rules = job(SizeMode::Rules, 0);
    rules.size.keepProportions = true;
    Job pad = job(SizeMode::Pad, 4);
    pad.size.anchor = Anchor::BottomRight;
    Job transparent = job(SizeMode::Pad, 9); // WebP keeps the transparent border
    transparent.size.padColor = kTransparentPad;
    // With a 60x60 box and enlarging forbidden, the 90x70 source is larger both ways while the
    // 50x80 one is narrower than the box.
    Job small = job(SizeMode::Fill, 0);
    small.size.shrinkOnly = true;
    small.size.width = small.size.height = 60;
    small.naming = {0, {}, QStringLiteral("x_"), false, {}};
    const Job jobs[] = {rules,
                        job(SizeMode::Fit, 0),
                        job(SizeMode::Fill, 0),
                        pad,
                        transparent,
                        job(SizeMode::Percent, 4),
                        job(SizeMode::LongEdge, 0),
                        job(SizeMode::ShortEdge, 4),
                        job(SizeMode::Megapixels, 0),
                        small};
    for (const Job& j : jobs) {
        SCOPED_TRACE(int(j.size.mode));
        const QString win = test::MakeTempDir();
        const QString cli = test::MakeTempDir();
        const QString file = test::MakeTempDir() + "/job.json";
        // Comes before SetJob and SaveJobFile: it puts the whole job into the form, SetJob then
        // adds the output folder, and what is saved is what the form holds.
        form->ShowJob(j);
        SetJob(win, j.size.width, j.size.height, j.formatIndex);
        ASSERT_TRUE(form->SaveJobFile(file));
        Run();
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        QString err;
        // -o sends the converter's files to a folder of their own, so the two results can be laid
        // side by side.
        ASSERT_EQ(RunCli({"--job", file, "-o", cli, "--quiet", in + "/a.png", in + "/b.tif"}, &err),
                  0)
            << err.toStdString();
        const QStringList names = QDir(win).entryList(QDir::Files);
        // Without this count two empty folders would compare as equal and the test would pass for
        // nothing.
        EXPECT_EQ(names.size(), 2) << names.join(' ').toStdString();
        EXPECT_EQ(QDir(cli).entryList(QDir::Files), names);
        for (const QString& name : names)
            EXPECT_EQ(Contents(win + "/" + name), Contents(cli + "/" + name))
                << name.toStdString() << ": the converter wrote another file";
    }
}

// A set of three outputs (the job's own and two more, in other formats,
// sizes and names) with a byte limit: the window's run writes the files
// that the converter writes for the job the window saved, byte for byte.
TEST_F(ConvertWindowTest, ASetRunsInTheWindowAsInTheConverter) {
    if (!QFileInfo::exists(PIXOLT_BINARY_DIR "/pixoltx-cli"))
        GTEST_SKIP() << "pixoltx-cli not built";
    const QString in = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(90, 70).save(in + "/a.png"));
    SaveTiff(TestPicture(50, 80), in + "/b.tif");
    AddRows({in + "/a.png", in + "/b.tif"});

    Job j;
    j.size.width = 60;
    j.size.height = 60;
    j.size.keepProportions = true;
    j.formatIndex = 0; // JPG
    j.encoder.jpegQuality = 63;
    j.encoder.maxBytes = 4000;
    SetOutput webp;
    webp.size = WidthWide(j.size, 40);
    // Falls back to JPG in a build without output 9, so the set still has three outputs.
    webp.formatIndex = FindOutput(9) ? 9 : 0;
    // Copied after maxBytes is set, so this output carries the 4000-byte limit too. The quality is
    // then changed to differ from the job's own.
    webp.encoder = j.encoder;
    webp.encoder.jpegQuality = 70;
    SetOutput square;
    // Starts from the job's sizing with a 30x30 box, then changes the mode to Fill, so this output
    // is sized by another rule than the job.
    square.size = BoxInJobMode(j.size, 30, 30);
    square.size.mode = SizeMode::Fill;
    square.formatIndex = 4; // PNG
    square.encoder = j.encoder;
    square.name = QStringLiteral("{name}-sq");
    j.outputs = {webp, square};

    const QString win = test::MakeTempDir();
    const QString cli = test::MakeTempDir();
    const QString file = test::MakeTempDir() + "/job.json";
    form->ShowJob(j);
    SetJob(win, j.size.width, j.size.height, j.formatIndex);
    ASSERT_TRUE(form->SaveJobFile(file));
    Run();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    QString err;
    ASSERT_EQ(RunCli({"--job", file, "-o", cli, "--quiet", in + "/a.png", in + "/b.tif"}, &err), 0)
        << err.toStdString();
    const QStringList names = QDir(win).entryList(QDir::Files);
    // Two sources times three outputs. A smaller number would mean that outputs of one source
    // overwrote each other.
    EXPECT_EQ(names.size(), 6) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("a-sq.png")) << names.join(' ').toStdString();
    EXPECT_EQ(QDir(cli).entryList(QDir::Files), names);
    for (const QString& name : names)
        EXPECT_EQ(Contents(win + "/" + name), Contents(cli + "/" + name))
            << name.toStdString() << ": the converter wrote another file";
}

// An output larger than its byte limit even at the lowest quality is
// written, and the end of the run names it with its size and the limit.
TEST_F(ConvertWindowTest, AMissedByteLimitIsNamedAtTheEnd) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(200, 150).save(in + "/big.png"));
    ASSERT_TRUE(TestPicture(20, 15).save(in + "/small.png"));
    AddRows({in + "/big.png", in + "/small.png"});
    Job j;
    j.size.originalSize = true;
    j.formatIndex = 0;        // JPG
    j.encoder.maxBytes = 300; // below any JPEG with its headers
    SetOutput half;
    // The second output has no name of its own, so its file gets a suffix from its width:
    // small.jpg and small-10w.jpg.
    half.size = WidthWide(j.size, 10);
    half.formatIndex = 0;
    half.encoder = j.encoder;
    j.outputs = {half};
    form->ShowJob(j);
    SetJob(out, 0, 0, 0);
    // Chosen after SetJob wrote zeros into the size fields. With the original size those zeros do
    // not matter.
    form->ChangeImageComboBox->setCurrentIndex(1); // the original size
    Run();
    // The files are written, so missing the limit is reported once for the whole run.
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    const QString& text = messages.front();
    EXPECT_TRUE(text.contains(Lang("OutputsOverLimitLng"))) << text.toStdString();
    const QString big = out + "/big.jpg";
    ASSERT_TRUE(QFileInfo::exists(big));
    // The line up to the quality the search ended at.
    QString line = QDir::toNativeSeparators(big) + ": " +
                   Lang("LimitMissedLng").arg(QFileInfo(big).size()).arg(300);
    // The text has a third placeholder, for the quality, which the two arg calls leave as %3.
    // Cutting there keeps the test free of the quality the search ended at.
    line.truncate(line.indexOf("%3"));
    EXPECT_TRUE(text.contains(line)) << text.toStdString();
    // The set's output is held to its own limit, and named too.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(out + "/small-10w.jpg") + ": "))
        << text.toStdString();
    // Two sources times two outputs: missing the limit keeps none of them from being written.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 4);
}

// An animation written to a still format keeps its first frame, and the
// end of the run says so for that row; written as GIF it stays animated.
TEST_F(ConvertWindowTest, AnAnimationWrittenAsAStillIsNamedAtTheEnd) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    QProcess make;
    // Three frames of one colour each, 24x16; the 3 is what the message and the frame count below
    // are compared with.
    make.start(QStringLiteral("convert"),
               {"-size", "24x16", "xc:red", "xc:lime", "xc:blue", "-loop", "0", in + "/spin.gif"});
    // Also false when the program cannot be started, so a machine without it fails here.
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << "ImageMagick's convert (Debian imagemagick) is needed";
    AddRows({in + "/spin.gif"});
    SetJob(out, 24, 16, 0); // JPG
    Run();
    ASSERT_TRUE(QFileInfo::exists(out + "/spin.jpg"));
    // The row counts as converted, yet the loss of its other frames has to be mentioned.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(
        in + "/spin.gif: " + LangText("FirstFrameOfLng", form->LanguageIndex()).arg(3)))
        << messages[0].toStdString();

    messages.clear();
    // Finds the GIF item by the output number stored with it and not by its place in the list.
    SetJob(out, 24, 16, form->OutputImageComboBox->findData(2)); // GIF
    Run();
    // No message this time, since no frame was dropped.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(out + "/spin.gif"));
    QFile gif(out + "/spin.gif");
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    // Counted from the written file itself, so a GIF holding just the first frame would fail here.
    EXPECT_EQ(ReadAnimationInfo(gif).frames, 3);
}
