#include "app/ui/OutputSetDialog.h"
#include "TestEnv.h"
#include "app/ui/JobPanel.h"
#include "imaging/Formats.h"
#include "job/Job.h"
#include "job/JobWords.h"
#include "lang/Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace pixolt;

namespace {

int FormatNumber(const char* word) {
    return FormatNumberOfWord(QString::fromLatin1(word));
}

// A job of 800 x 600 JPEG with a set of two: 640 wide in WebP at 75, and a
// 300 x 300 fill; every output held to 500000 bytes, the source kept where
// it is smaller.
Job JobWithSet() {
    Job job;
    job.size.width = 800;
    job.size.height = 600;
    job.size.keepProportions = true;
    job.formatIndex = FormatNumber("jpg");
    job.encoder.jpegQuality = 85;
    job.encoder.maxBytes = 500000;
    job.encoder.keepIfSmaller = true;
    SetOutput wide;
    wide.size = WidthWide(job.size, 640);
    wide.formatIndex = FormatNumber("webp");
    wide.encoder = job.encoder;
    wide.encoder.jpegQuality = 75;
    SetOutput square;
    square.size = job.size;
    square.size.mode = SizeMode::Fill;
    square.size.width = square.size.height = 300;
    square.formatIndex = job.formatIndex;
    square.encoder = job.encoder;
    square.name = QStringLiteral("{name}-sq");
    job.outputs = {wide, square};
    return job;
}

// Runs `drive` on the outputs dialog once the panel has opened it.
bool EditWith(JobPanel& panel, const Job& job, const std::function<void(OutputSetDialog&)>& drive) {
    bool driven = false;
    std::function<void()> look;
    look = [&] {
        auto* dialog = qobject_cast<OutputSetDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, look);
            return;
        }
        driven = true;
        drive(*dialog);
    };
    QTimer::singleShot(0, look);
    const bool taken = panel.EditOutputs(job);
    EXPECT_TRUE(driven);
    return taken;
}

void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QString Cell(const OutputSetDialog& d, int row, int column) {
    const QTableWidgetItem* item = d.OutputsTable->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// The panel keeps the set and the byte limit of a job shown, and the
// dialog gives them back untouched on OK, to the byte; its edits (a row
// added, a format, a name, a limit) come back in the job, and Cancel keeps
// the job as it was.
TEST(OutputSetDialogTest, ASetRoundTripsThroughTheDialogAndThePanel) {
    JobPanel panel(nullptr);
    const Job job = JobWithSet();
    panel.Show(job);
    EXPECT_EQ(panel.OutputsButton->text(), LangText("OutputsButtonLng", kRussian).arg(3));
    Job read;
    ASSERT_TRUE(panel.ReadInto(read).empty());
    EXPECT_EQ(read.outputs, job.outputs);
    EXPECT_EQ(read.encoder.maxBytes, 500000);
    EXPECT_TRUE(read.encoder.keepIfSmaller);

    // OK on what was shown changes nothing.
    EXPECT_TRUE(EditWith(panel, read, [](OutputSetDialog& d) {
        EXPECT_EQ(d.OutputsTable->rowCount(), 3);
        EXPECT_EQ(Cell(d, 0, 0), "800x600");
        EXPECT_EQ(Cell(d, 1, 0), "640");
        EXPECT_EQ(Cell(d, 1, 2), "75");
        EXPECT_TRUE(Cell(d, 2, 0).startsWith("300x300 ")); // fill, the job's mode is the rules
        EXPECT_EQ(Cell(d, 2, 3), "{name}-sq");
        EXPECT_EQ(d.MaxSizeSpinBox->value(), 488); // 500000 bytes, in whole KiB
        d.OkButton->click();
    }));
    Job again;
    panel.ReadInto(again);
    EXPECT_EQ(again.outputs, job.outputs);
    EXPECT_EQ(again.encoder.maxBytes, 500000);

    // A row added, a row edited, a new limit for every output.
    EXPECT_TRUE(EditWith(panel, again, [](OutputSetDialog& d) {
        d.AddOutputButton->click();
        EXPECT_EQ(d.OutputsTable->currentRow(), 3);
        Type(d.OutputSizeEdit, "200x100");
        d.OutputFormatComboBox->setCurrentIndex(
            d.OutputFormatComboBox->findData(FormatNumber("png")));
        EXPECT_FALSE(d.OutputQualitySpinBox->isEnabled()); // PNG has no quality
        Type(d.OutputNameEdit, "{name}_small");
        d.OutputsTable->setCurrentCell(1, 0);
        EXPECT_EQ(d.OutputSizeEdit->text(), "640");
        d.OutputQualitySpinBox->setValue(60);
        d.MaxSizeSpinBox->setValue(100);
        d.KeepIfSmallerCheckBox->setChecked(false);
        d.OkButton->click();
    }));
    EXPECT_EQ(panel.OutputsButton->text(), LangText("OutputsButtonLng", kRussian).arg(4));
    Job edited;
    panel.ReadInto(edited);
    ASSERT_EQ(edited.outputs.size(), 3u);
    EXPECT_EQ(edited.outputs[0].encoder.jpegQuality, 60);
    EXPECT_EQ(edited.outputs[1].size, job.outputs[1].size);
    const SetOutput& added = edited.outputs[2];
    EXPECT_EQ(added.size, BoxInJobMode(job.size, 200, 100));
    EXPECT_EQ(added.formatIndex, FormatNumber("png"));
    EXPECT_EQ(added.name, "{name}_small");
    EXPECT_EQ(edited.encoder.maxBytes, 100 * 1024);
    EXPECT_FALSE(edited.encoder.keepIfSmaller);
    for (const SetOutput& o : edited.outputs) {
        EXPECT_EQ(o.encoder.maxBytes, 100 * 1024);
        EXPECT_FALSE(o.encoder.keepIfSmaller);
    }

    // Cancel after removing a row leaves the set be.
    EXPECT_FALSE(EditWith(panel, edited, [](OutputSetDialog& d) {
        d.OutputsTable->setCurrentCell(1, 0);
        d.RemoveOutputButton->click();
        EXPECT_EQ(d.OutputsTable->rowCount(), 3);
        d.CancelButton->click();
    }));
    Job kept;
    panel.ReadInto(kept);
    EXPECT_EQ(kept.outputs, edited.outputs);

    // The first row is the job's own output: nothing to edit or remove.
    EditWith(panel, kept, [](OutputSetDialog& d) {
        d.OutputsTable->setCurrentCell(0, 0);
        EXPECT_FALSE(d.OutputSizeEdit->isEnabled());
        EXPECT_FALSE(d.RemoveOutputButton->isEnabled());
        d.RemoveOutputButton->click();
        EXPECT_EQ(d.OutputsTable->rowCount(), 4);
        d.CancelButton->click();
    });
}

// OK refuses a row that cannot be an output, saying which and why, and the
// job stays as it was; a row put right is then taken.
TEST(OutputSetDialogTest, RowsThatCannotBeOutputsAreRefusedWithTheirReason) {
    const Job job = JobWithSet();
    const struct {
        const char* size;
        const char* name;
        QString why;
    } cases[] = {
        {"0", "{name}-a", LangText("OutputsBadSizeLng", kEnglish).arg(4)},
        {"640x", "{name}-a", LangText("OutputsBadSizeLng", kEnglish).arg(4)},
        {"100", "sub/{name}", LangText("OutputsBadNameLng", kEnglish).arg(4).arg("sub/{name}")},
        {"100", "{nme}", LangText("OutputsBadNameLng", kEnglish).arg(4).arg("{nme}")},
        {"100", "", LangText("OutputsBadNameLng", kEnglish).arg(4).arg("")},
        // The name of the set's second output, whatever the size.
        {"300x300", "{name}-sq",
         LangText("OutputsClashLng", kEnglish).arg(3).arg(4).arg("photo-sq.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.name);
        OutputSetDialog d(nullptr, job, kEnglish);
        d.AddOutputButton->click();
        Type(d.OutputSizeEdit, QString::fromLatin1(c.size));
        Type(d.OutputNameEdit, QString::fromLatin1(c.name));
        Job into = job;
        EXPECT_FALSE(d.TakeInto(into));
        EXPECT_EQ(d.ProblemLabel->text(), c.why);
        EXPECT_EQ(into, job);
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);

        Type(d.OutputSizeEdit, "123");
        Type(d.OutputNameEdit, "{name}-ok");
        EXPECT_TRUE(d.TakeInto(into));
        ASSERT_EQ(into.outputs.size(), 3u);
        EXPECT_EQ(into.outputs[2].size, WidthWide(job.size, 123));
    }
}

// A row's size as typed: WIDTH wide with its proportions, or W x H in the
// job's mode, inside W x H where that mode has no box; and as shown again.
TEST(OutputSetDialogTest, ARowsSizeReadsAsTypedAndShowsAgain) {
    SizeRules rules;
    rules.width = 800;
    rules.height = 600;
    SizeRules percent = rules;
    percent.mode = SizeMode::Percent;
    SizeRules pad = rules;
    pad.mode = SizeMode::Pad;
    const struct {
        const char* text;
        SizeRules job;
        std::optional<SizeMode> mode; // none: refused
        QSize box;
    } cases[] = {
        {"640", rules, SizeMode::Rules, {640, 600}},
        {" 640X480 ", rules, SizeMode::Rules, {640, 480}},
        {"640x480", pad, SizeMode::Pad, {640, 480}},
        {"640x480", percent, SizeMode::Fit, {640, 480}},
        {"99999x1", rules, SizeMode::Rules, {99999, 1}},
        {"0", rules, std::nullopt, {}},
        {"100000", rules, std::nullopt, {}},
        {"640x0", rules, std::nullopt, {}},
        {"x480", rules, std::nullopt, {}},
        {"1x2x3", rules, std::nullopt, {}},
        {"", rules, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto size = ParseSetSize(QString::fromLatin1(c.text), c.job);
        ASSERT_EQ(size.has_value(), c.mode.has_value());
        if (!size) continue;
        EXPECT_EQ(size->mode, *c.mode);
        EXPECT_EQ(QSize(size->width, size->height), c.box);
        EXPECT_EQ(SetSizeText(*size, c.job, kEnglish),
                  QString::fromLatin1(c.text).trimmed().toLower() +
                      (c.job.mode != size->mode
                           ? QStringLiteral(" (%1)").arg(LangText("SizeModeFitLng", kEnglish))
                           : QString()));
    }
}
