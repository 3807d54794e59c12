#include "OptionsFixture.h"

#include "convert/NameTemplate.h"
#include "imagelist/ui/ImageListWidget.h"
#include "job/JobWords.h"
#include "lang/Language.h"
#include "online/ServerAddress.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <vector>

using namespace pixolt;

namespace {
using OptionsFormTest = test::OptionsFixture;

// Gives the index of the single page that is not hidden, -1 if all five are hidden, and 99 if more
// than one is showing. With pages 1 and 3 showing, the first sets 1 and the second turns it into
// 99, which no expected index equals. Asking isHidden instead of isVisible matters: a child of a
// window that has not been shown is never visible, and several tests do not show the window.
int VisiblePage(const TOptionsForm& o) {
    int shown = -1;
    for (int i = 0; i < 5; ++i)
        if (!o.Pages[i]->isHidden()) shown = shown == -1 ? i : 99;
    return shown;
}
} // namespace

TEST_F(OptionsFormTest, EmptyStoreKeepsTheDesignStateInRussian) {
    Start();
    EXPECT_EQ(options->LanguageIndex(), kRussian);
    EXPECT_EQ(main->LanguageIndex(), kRussian);
    EXPECT_EQ(main->A1->title(), "&Файл");
    EXPECT_EQ(options->Label20->text(), "Новости:");
    EXPECT_EQ(options->Label11->text(), "Водяной знак: ");
    EXPECT_EQ(options->windowTitle(), "Настройки - Основные");
    EXPECT_EQ(VisiblePage(*options), 0);
    EXPECT_TRUE(options->BasicOpt->isChecked());

    EXPECT_EQ(options->JpegQuality(), 80);
    EXPECT_EQ(options->Edit1->text(), "80");
    EXPECT_EQ(options->FileName(), 2);
    EXPECT_FALSE(options->NameFileEdit->isEnabled());
    EXPECT_FALSE(options->ChangeFileName());
    EXPECT_FALSE(options->ReplaceNameEdit->isEnabled());
    EXPECT_EQ(options->TiffCompression(), 4);
    EXPECT_TRUE(options->ShowGridCheckBox->isChecked());
    EXPECT_TRUE(options->CheckNews());
    EXPECT_TRUE(options->UseThumbnailCacheCheckBox->isChecked());
    EXPECT_EQ(options->SizeTableComboBox->currentIndex(), 0);
    for (bool off :
         {options->UseFilter(), options->NameUseFilter(), options->UseWatermark(),
          options->ShowFilterMenu(), options->GridPosition(), options->ShowCheckUpdate(),
          options->DownloadUpdate(), options->AutoCheckUpdateCheckBox->isChecked(),
          options->CheckBox5->isChecked(), options->IncludeSubfoldersCheckBox->isChecked(),
          options->ShrinkOnlyCheckBox->isChecked(), options->FirstFrameOnlyCheckBox->isChecked()})
        EXPECT_FALSE(off);
    // Creating the windows stores nothing.
    EXPECT_TRUE(Snapshot().isEmpty());
}

// On an empty store every control that holds a setting shows the table's
// default, at creation and when the dialog is opened; and every input control
// of the dialog holds one (the quality edit mirrors the track bar).
TEST_F(OptionsFormTest, EveryControlShowsItsTableDefaultOnAnEmptyStore) {
    Start();
    options->show();
    const std::vector<TOptionsForm::SettingControl> controls = options->SettingControls();
    QSet<QWidget*> held;
    for (const TOptionsForm::SettingControl& s : controls) {
        SCOPED_TRACE(s.name);
        held.insert(s.control);
        const SettingDef* def = FindSetting(QLatin1String(s.name));
        ASSERT_NE(def, nullptr) << "not in the settings table";
        ASSERT_TRUE(def->defaultValue.isValid());
        QVariant shown;
        if (const auto* c = qobject_cast<const QCheckBox*>(s.control)) {
            EXPECT_EQ(def->type, SettingType::Truth);
            shown = c->isChecked();
        } else if (const auto* l = qobject_cast<const QComboBox*>(s.control)) {
            EXPECT_EQ(def->type, SettingType::Number);
            shown = l->currentIndex();
        } else if (const auto* e = qobject_cast<const QLineEdit*>(s.control)) {
            EXPECT_EQ(def->type, SettingType::Text);
            shown = e->text();
        } else if (const auto* t = qobject_cast<const QSlider*>(s.control)) {
            EXPECT_EQ(def->type, SettingType::Number);
            shown = t->value();
        }
        ASSERT_TRUE(shown.isValid()) << "a control of a kind the test does not read";
        EXPECT_EQ(shown, def->defaultValue)
            << s.control->objectName().toStdString() << " shows " << shown.toString().toStdString()
            << ", the default is " << def->defaultValue.toString().toStdString();
    }
    EXPECT_EQ(options->Edit1->text(), QString::number(key::JPEG_Quality.def));

    QList<QWidget*> inputs;
    for (QWidget* w : options->findChildren<QWidget*>())
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QSlider*>(w))
            inputs << w;
    EXPECT_EQ(inputs.size(), qsizetype(controls.size()) + 1);
    for (QWidget* w : inputs)
        EXPECT_TRUE(w == options->Edit1 || held.contains(w))
            << w->objectName().toStdString() << " holds no setting";
    EXPECT_TRUE(Snapshot().isEmpty());
}

TEST_F(OptionsFormTest, StoredValuesAreCheckedOnLoad) {
    using Read = std::function<int(const TOptionsForm&)>;
    const Read quality = [](const TOptionsForm& o) { return o.JpegQuality(); };
    const Read renaming = [](const TOptionsForm& o) { return o.FileName(); };
    const Read tiff = [](const TOptionsForm& o) { return o.TiffCompression(); };
    const Read language = [](const TOptionsForm& o) { return o.LanguageIndex(); };
    const Read tableSize = [](const TOptionsForm& o) {
        return o.SizeTableComboBox->currentIndex();
    };
    const Read keepDates = [](const TOptionsForm& o) {
        return o.KeepDatesComboBox->currentIndex();
    };
    struct Case {
        std::vector<std::pair<const char*, QVariant>> stored;
        Read read;
        int expected;
    };
    const Case cases[] = {
        {{{key::JPEG_Quality, 0}}, quality, 1},
        {{{key::JPEG_Quality, -7}}, quality, 1},
        {{{key::JPEG_Quality, 150}}, quality, 100},
        {{{key::JPEG_Quality, 42}}, quality, 42},
        {{{key::JPEG_Quality, "lots"}}, quality, 80}, // not a number: as if absent
        {{{key::FileName, 1}}, renaming, 1},
        {{{key::FileName, 3}}, renaming, 2}, // outside the list: keep the name
        {{{key::FileName, -1}}, renaming, 2},
        {{{key::Compression_TIFF, 2}}, tiff, 2},
        {{{key::Compression_TIFF, 5}}, tiff, 4}, // outside the list: no compression
        {{{key::Language, 1}}, language, 1},
        {{{key::Language, 2}}, language, 0}, // outside the list: Russian
        {{{key::Language, -1}}, language, 0},
        {{{key::LanguageSetup, "english"}}, language, 1},
        {{{key::LanguageSetup, "English"}}, language, 0},
        {{{key::Language, 0}, {key::LanguageSetup, "english"}}, language, 0},
        {{{key::Language, 1}, {key::LanguageSetup, "russian"}}, language, 1},
        {{{key::SizeTable, 2}}, tableSize, 2},
        {{{key::SizeTable, 3}}, tableSize, 0}, // other sizes change nothing
        {{{key::KeepDates, 2}}, keepDates, 2},
        {{{key::KeepDates, 3}}, keepDates, 0}, // outside the list: the time of writing
        {{{key::KeepDates, -1}}, keepDates, 0},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.stored)
            trace += std::string(name) + "=" + value.toString().toStdString() + " ";
        SCOPED_TRACE(trace);
        test::ClearSettings();
        for (const auto& [name, value] : c.stored)
            Store(name, value);
        Start();
        EXPECT_EQ(c.read(*options), c.expected);
        EXPECT_EQ(options->Edit1->text().toInt(), options->JpegQuality());
    }
}

TEST_F(OptionsFormTest, LoadAppliesGridLinesAndTableSizeToTheList) {
    // The design font size is measured on a main window without an options window instead of being
    // written as a number, since the default font differs between systems.
    const int designPoints = [] {
        TPixoltForm bare;
        return bare.ImageListView->Table()->font().pointSize();
    }();
    // Both values differ from the design state, so the checks fail if loading fills the controls
    // but does not pass the result on to the list.
    Store(key::ShowGrid, 0);
    Store(key::SizeTable, 2);
    Start();
    EXPECT_FALSE(main->ImageListView->GridLines());
    EXPECT_EQ(main->ImageListView->Table()->font().pointSize(), 12);

    // With ShowGrid absent the grid lines come back, and a table size of 7, which is outside the
    // list, must leave the font at its design size.
    test::ClearSettings();
    Store(key::SizeTable, 7);
    Start();
    EXPECT_TRUE(main->ImageListView->GridLines());
    EXPECT_EQ(main->ImageListView->Table()->font().pointSize(), designPoints);
}

TEST_F(OptionsFormTest, ColumnWidthsApplyOnlyAsACompleteSet) {
    // Seven different numbers, so a width applied to the wrong column is noticed.
    const int widths[7] = {101, 102, 103, 104, 105, 106, 107};
    struct Case {
        const char* what;
        bool gridPosition;
        int missing; // column whose width is not stored, or -1
        bool applied;
    };
    // The cases with a gap show that the set is looked at as a whole before any column changes.
    // With column 6 missing, columns 0 to 5 have stored widths and must still keep their design
    // widths; applying widths one by one until the gap would fail there.
    const Case cases[] = {{"all seven", true, -1, true},
                          {"one missing", true, 4, false},
                          {"last missing", true, 6, false},
                          {"option off", false, -1, false}};
    // The widths to expect when nothing is applied, taken from a main window that no options
    // window has touched.
    int design[7] = {};
    {
        TPixoltForm bare;
        for (int i = 0; i < 7; ++i)
            design[i] = bare.ImageListView->Table()->columnWidth(i);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ClearSettings();
        Store(key::GridPosition, c.gridPosition ? 1 : 0);
        for (int i = 0; i < 7; ++i)
            if (i != c.missing) Store(ColumnWidthKeys[i], widths[i]);
        Start();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(main->ImageListView->Table()->columnWidth(i),
                      c.applied ? widths[i] : design[i])
                << i;
    }
}

TEST_F(OptionsFormTest, RenamingChoicesEnableTheirEdits) {
    Start();
    // Indexed by the choice in the combo box: 0 and 1 need the text, 2 does not.
    const bool textEditFor[3] = {true, true, false};
    // The window starts at choice 2, and a combo box signals only a real change, so the order
    // begins with 0 and never repeats the current choice. It also enters 2 from both 0 and 1,
    // which checks that the edit is switched off after either.
    for (int i : {0, 2, 1, 2}) {
        options->ChangeFileNameComboBox->setCurrentIndex(i);
        EXPECT_EQ(options->NameFileEdit->isEnabled(), textEditFor[i]) << i;
    }
    options->ChangeFileNameCheckBox->setChecked(true);
    EXPECT_TRUE(options->ReplaceNameEdit->isEnabled());
    options->ChangeFileNameCheckBox->setChecked(false);
    EXPECT_FALSE(options->ReplaceNameEdit->isEnabled());

    // Loaded values follow the same rules.
    Store(key::FileName, 0);
    // In the design state both edits are disabled, so finding them enabled after Start proves that
    // loading runs the same rules as a user's choice.
    Store(key::ChangeFileName, 1);
    Start();
    EXPECT_TRUE(options->NameFileEdit->isEnabled());
    EXPECT_TRUE(options->ReplaceNameEdit->isEnabled());
}

TEST_F(OptionsFormTest, QualityEditAndTrackBarFollowEachOther) {
    Start();
    // `from` is the track bar position before typing, `position` the one after it, and `editShows`
    // what the edit holds in the end.
    struct Case {
        int from;
        const char* typed;
        int position;
        const char* editShows;
        bool error;
    };
    // A number outside 1..100 is clamped and written back into the edit, so "150" becomes "100"
    // and "-3" becomes "1". Text that is no integer leaves the bar alone, stays in the edit and
    // gives one error message; "99999999999" belongs here because it does not fit an int. In the
    // row from 100 with "1000" the bar is already at its end and does not move, so the edit must
    // be corrected without relying on a change of the bar.
    const Case cases[] = {
        {80, "55", 55, "55", false},      {80, "abc", 80, "abc", true},
        {80, "", 80, "", true},           {80, "150", 100, "100", false},
        {80, "0", 1, "1", false},         {80, "-3", 1, "1", false},
        {100, "1000", 100, "100", false}, {80, "99999999999", 80, "99999999999", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Moving the bar also rewrites the edit, so this comes before the messages are cleared;
        // what is counted afterwards comes from the typed text alone.
        options->QualityJPEGTrackBar->setValue(c.from);
        shell->messages.clear();
        options->Edit1->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(options->QualityJPEGTrackBar->value(), c.position);
        EXPECT_EQ(options->Edit1->text(), QString::fromUtf8(c.editShows));
        if (c.error) {
            // An assertion, because the next checks index the first message and must not run on an
            // empty list.
            ASSERT_EQ(shell->messages.size(), 1);
            EXPECT_TRUE(shell->messages[0].error);
            EXPECT_TRUE(shell->messages[0].plainText);
            EXPECT_EQ(shell->messages[0].text,
                      QStringLiteral("'%1' is not a valid integer value").arg(c.typed));
        } else {
            EXPECT_TRUE(shell->messages.isEmpty());
        }
    }
    // The other direction: moving the bar alone updates the text.
    options->QualityJPEGTrackBar->setValue(33);
    EXPECT_EQ(options->Edit1->text(), "33");
}

TEST_F(OptionsFormTest, CancelStoresNothingAndTheNextShowingReloads) {
    Store(key::JPEG_Quality, 70);
    Store(key::FileName, 0);
    Store(key::NameFile, "pre_");
    Store(key::UseFilter, 1);
    Store(key::Compression_TIFF, 1);
    Store(key::Language, 0);
    Start();
    // Taken after Start, so the comparison covers just what happens while the window is open.
    const auto before = Snapshot();

    options->show();
    // Each control is moved away from its stored value, for example quality from 70 to 30, so both
    // a write to the store and a missing reload would show.
    options->QualityJPEGTrackBar->setValue(30);
    options->ChangeFileNameComboBox->setCurrentIndex(2);
    options->NameFileEdit->setText("other");
    options->UseFilterCheckBox->setChecked(false);
    options->ComboBox1->setCurrentIndex(3);
    options->ComboBox2->setCurrentIndex(kEnglish);
    // This is Cancel: it closes the window without storing but does not put the controls back.
    options->BitBtn1Click();
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(Snapshot(), before);

    // Until the next showing the rest of the program sees what was left.
    EXPECT_EQ(options->JpegQuality(), 30);
    EXPECT_EQ(options->FileName(), 2);
    EXPECT_EQ(main->LanguageIndex(), kEnglish);
    // Nothing was applied: the main window still speaks Russian.
    EXPECT_EQ(main->A1->title(), "&Файл");

    // Showing the window reads the store again, which is what finally discards the cancelled
    // edits.
    options->show();
    EXPECT_EQ(options->JpegQuality(), 70);
    EXPECT_EQ(options->Edit1->text(), "70");
    EXPECT_EQ(options->FileName(), 0);
    EXPECT_EQ(options->NameFile(), "pre_");
    EXPECT_TRUE(options->UseFilter());
    EXPECT_EQ(options->TiffCompression(), 1);
    EXPECT_EQ(options->LanguageIndex(), kRussian);
    options->hide();
}

TEST_F(OptionsFormTest, OkStoresEveryValueAndTheNextStartLoadsThem) {
    Start();
    options->show();
    options->ShowGridCheckBox->setChecked(false);
    options->QualityJPEGTrackBar->setValue(64);
    options->AutoCheckUpdateCheckBox->setChecked(true);
    options->ShowCheckUpdateCheckBox->setChecked(true);
    options->DownloadArchiveCheckBox->setChecked(true);
    options->UseFilterCheckBox->setChecked(true);
    options->NameUseFilterCheckBox->setChecked(true);
    options->UseWatermarkCheckBox->setChecked(true);
    options->ChangeFileNameComboBox->setCurrentIndex(1);
    options->ReplaceNameEdit->setText("holiday");
    options->NameFileEdit->setText("_small");
    options->CheckBox5->setChecked(true);
    options->ChangeFileNameCheckBox->setChecked(true);
    options->ComboBox1->setCurrentIndex(0);
    options->SizeTableComboBox->setCurrentIndex(1);
    options->EditFilterCheckBox->setChecked(true);
    options->ComboBox2->setCurrentIndex(kEnglish);
    options->gridPositionCheckBox->setChecked(true);
    options->NewsCheckBox->setChecked(false);
    options->AutoOrientCheckBox->setChecked(false);
    options->StripInfoCheckBox->setChecked(true);
    options->StripLocationCheckBox->setChecked(true);
    options->IncludeSubfoldersCheckBox->setChecked(true);
    options->ShrinkOnlyCheckBox->setChecked(true);
    options->FirstFrameOnlyCheckBox->setChecked(true);
    options->NameTemplateEdit->setText("{date}_{n:03}");
    options->UseThumbnailCacheCheckBox->setChecked(false);
    options->KeepDatesComboBox->setCurrentIndex(2);
    options->Button1Click();
    EXPECT_FALSE(options->isVisible());

    const std::pair<const char*, QString> stored[] = {
        {key::ShowGrid, "0"},          {key::JPEG_Quality, "64"},
        {key::AutoCheckUpdate, "1"},   {key::ShowCheckUpdate, "1"},
        {key::DownloadUpdate, "1"},    {key::UseFilter, "1"},
        {key::NameUseFilter, "1"},     {key::UseWatermark, "1"},
        {key::FileName, "1"},          {key::ReplaceName, "holiday"},
        {key::NameFile, "_small"},     {key::ShowGreeting, "1"},
        {key::ChangeFileName, "1"},    {key::Compression_TIFF, "0"},
        {key::SizeTable, "1"},         {key::ShowFilterMenu, "1"},
        {key::Language, "1"},          {key::GridPosition, "1"},
        {key::CheckNews, "0"},         {key::AutoOrient, "0"},
        {key::StripInfo, "1"},         {key::StripLocation, "1"},
        {key::IncludeSubfolders, "1"}, {key::ShrinkOnly, "1"},
        {key::FirstFrameOnly, "1"},    {key::NameTemplate, "{date}_{n:03}"},
        {key::KeepDates, "2"},         {key::UseThumbnailCache, "0"}};
    const auto all = Snapshot();
    // Ticking "remember the column widths" stores the seven widths of the
    // moment beside the twenty-eight values.
    EXPECT_EQ(all.size(), 35);
    for (const char* width : ColumnWidthKeys)
        EXPECT_TRUE(all.contains(width)) << width;
    for (const auto& [name, value] : stored)
        EXPECT_EQ(all.value(name), value) << name;
    // OK applied the grid lines and the table size at once.
    EXPECT_FALSE(main->ImageListView->GridLines());
    EXPECT_EQ(main->ImageListView->Table()->font().pointSize(), 10);

    Start();
    EXPECT_FALSE(options->ShowGridCheckBox->isChecked());
    EXPECT_EQ(options->JpegQuality(), 64);
    EXPECT_TRUE(options->AutoCheckUpdateCheckBox->isChecked());
    EXPECT_TRUE(options->ShowCheckUpdate());
    EXPECT_TRUE(options->DownloadUpdate());
    EXPECT_TRUE(options->UseFilter());
    EXPECT_TRUE(options->NameUseFilter());
    EXPECT_TRUE(options->UseWatermark());
    EXPECT_EQ(options->FileName(), 1);
    EXPECT_EQ(options->ReplaceName(), "holiday");
    EXPECT_EQ(options->NameFile(), "_small");
    EXPECT_TRUE(options->CheckBox5->isChecked());
    EXPECT_TRUE(options->ChangeFileName());
    EXPECT_EQ(options->TiffCompression(), 0);
    EXPECT_EQ(options->SizeTableComboBox->currentIndex(), 1);
    EXPECT_TRUE(options->ShowFilterMenu());
    EXPECT_EQ(options->LanguageIndex(), kEnglish);
    EXPECT_TRUE(options->GridPosition());
    EXPECT_FALSE(options->CheckNews());
    EXPECT_FALSE(options->AutoOrientCheckBox->isChecked());
    EXPECT_FALSE(main->Live().Bool(key::AutoOrient));
    EXPECT_TRUE(options->StripInfoCheckBox->isChecked());
    EXPECT_TRUE(options->StripLocationCheckBox->isChecked());
    EXPECT_TRUE(main->Live().Bool(key::StripInfo));
    EXPECT_TRUE(main->Live().Bool(key::StripLocation));
    EXPECT_TRUE(options->IncludeSubfoldersCheckBox->isChecked());
    EXPECT_TRUE(options->ShrinkOnlyCheckBox->isChecked());
    EXPECT_TRUE(main->Live().Bool(key::IncludeSubfolders));
    EXPECT_TRUE(main->Live().Bool(key::ShrinkOnly));
    EXPECT_TRUE(options->FirstFrameOnlyCheckBox->isChecked());
    EXPECT_TRUE(main->Live().Bool(key::FirstFrameOnly));
    EXPECT_EQ(options->NameTemplateEdit->text(), "{date}_{n:03}");
    EXPECT_EQ(options->KeepDatesComboBox->currentIndex(), 2);
    EXPECT_EQ(main->Live().Text(key::NameTemplate), "{date}_{n:03}");
    EXPECT_EQ(main->Live().Int(key::KeepDates), 2);
    EXPECT_FALSE(options->UseThumbnailCacheCheckBox->isChecked());
    EXPECT_FALSE(main->Live().Bool(key::UseThumbnailCache));
}

TEST_F(OptionsFormTest, EnglishChosenWithOkHoldsAtOnceAndAfterARestart) {
    Start();
    options->show();
    options->ComboBox2->setCurrentIndex(kEnglish);
    // Choosing a language already counts for texts fetched later, while titles already on screen
    // wait for OK.
    EXPECT_EQ(main->LanguageIndex(), kEnglish); // texts fetched from now on
    options->Button1Click();
    EXPECT_EQ(main->A1->title(), "&File");
    EXPECT_EQ(main->ResizeButton->text(), LangText("StartConvertLVLng", kEnglish));
    EXPECT_EQ(options->Label20->text(), "News:");

    // The second Start builds new windows, so English can only come from the store here.
    Start();
    EXPECT_EQ(main->LanguageIndex(), kEnglish);
    EXPECT_EQ(main->A1->title(), "&File");
    EXPECT_EQ(options->Label20->text(), "News:");
    EXPECT_EQ(options->windowTitle(), "Settings - General");
}

// A fresh settings file starts in the desktop's language, the window and the
// dialog's list alike, so that OK keeps it; a stored choice wins over it.
TEST_F(OptionsFormTest, WithNothingStoredTheDesktopLanguageStarts) {
    struct Case {
        const char* lang;
        std::optional<int> stored;
        int expected;
        const char* fileMenu;
    };
    const Case cases[] = {
        {"en_US.UTF-8", std::nullopt, kEnglish, "&File"},
        {"ru_RU.UTF-8", std::nullopt, kRussian, "&Файл"},
        {"en_US.UTF-8", kRussian, kRussian, "&Файл"},
        {"ru_RU.UTF-8", kEnglish, kEnglish, "&File"},
    };
    const test::ScopedEnv noAll("LC_ALL", nullptr), noMessages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        const test::ScopedEnv lang("LANG", c.lang);
        test::ClearSettings();
        if (c.stored) Store(key::Language.name, *c.stored);
        Start();
        EXPECT_EQ(options->LanguageIndex(), c.expected) << c.lang;
        EXPECT_EQ(main->LanguageIndex(), c.expected) << c.lang;
        EXPECT_EQ(main->A1->title(), c.fileMenu) << c.lang;
        options->show();
        options->Button1Click();
        EXPECT_EQ(main->A1->title(), c.fileMenu) << c.lang << ": OK keeps the language";
    }
}

TEST_F(OptionsFormTest, PagesShowOneAtATimeUnderTheirTitle) {
    Store(key::Language, kEnglish);
    Start();
    const char* titles[5] = {"Settings - General", "Settings - Image", "Settings - Language",
                             "Settings - Updates", "Settings - Advanced"};
    // Page 0 is showing at first, so the order starts elsewhere and each click is a real change of
    // page. It ends on page 2, which the checks after the loop depend on.
    for (int page : {3, 1, 4, 0, 2}) {
        options->PageButtons[page]->click();
        EXPECT_EQ(VisiblePage(*options), page);
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(options->PageButtons[b]->isChecked(), b == page) << b;
        EXPECT_EQ(options->windowTitle(), titles[page]);
    }
    // Clicking the page that is already shown keeps it pressed.
    options->PageButtons[2]->click();
    EXPECT_TRUE(options->PageButtons[2]->isChecked());

    // One past the last page, index 4: all pages are hidden and all buttons released, but the
    // title stays that of the last valid page.
    options->ShowPage(5);
    EXPECT_EQ(VisiblePage(*options), -1);
    for (int b = 0; b < 5; ++b)
        EXPECT_FALSE(options->PageButtons[b]->isChecked());
    EXPECT_EQ(options->windowTitle(), titles[2]);
}

TEST_F(OptionsFormTest, CreationRunsTheUpdateCheckAndHandsOverTheQuality) {
    struct Case {
        bool autoCheck;
        bool download;
        bool newer;
        int checks;
        bool archiveOpened;
    };
    // The first row has every condition met and each later row takes one away, so each condition
    // is shown to be needed. In the last row a newer version exists, but without the automatic
    // check nobody asks, and the archive is not opened.
    const Case cases[] = {{true, true, true, 1, true},
                          {true, false, true, 1, false},
                          {true, true, false, 1, false},
                          {false, true, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoCheck << c.download << c.newer);
        test::ClearSettings();
        Store(key::AutoCheckUpdate, c.autoCheck ? 1 : 0);
        Store(key::DownloadUpdate, c.download ? 1 : 0);
        Store(key::JPEG_Quality, 65);
        shell.reset(); // one recording desktop at a time
        test::RecordingDesktop recorder;
        TPixoltForm window;
        auto* o = new TOptionsForm(&window, window.Live());
        int checks = 0;
        // Keeping the values instead of a count checks two things at once: the hand-over happens
        // exactly once, and it carries 65. Seeing 65 and not the design value of 80 means that the
        // stored settings were loaded first.
        std::vector<int> handedOver;
        // Both callbacks are set before FormCreate, which calls them while it runs.
        o->AutoCheckUpdate = [&] {
            ++checks;
            return c.newer;
        };
        o->ParamJPEG = [&] { handedOver.push_back(o->JpegQuality()); };
        o->FormCreate();
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(recorder.opened,
                  c.archiveOpened ? std::vector<QUrl>{UpdateArchiveUrl()} : std::vector<QUrl>{});
        EXPECT_EQ(handedOver, std::vector<int>{65});
        EXPECT_EQ(VisiblePage(*o), 0);
    }
}

TEST_F(OptionsFormTest, PictureLinksOpenSupportAndHelp) {
    Start();
    int helpOpened = 0;
    // Replaces the opener with a counter, so the click is observed without a help window.
    options->HelpOpener = [&] { ++helpOpened; };
    options->documentationImage->click();
    EXPECT_EQ(helpOpened, 1);

    options->supportImage->click();
    // The language is changed without OK, and the next click must already lead to the English
    // page.
    options->ComboBox2->setCurrentIndex(kEnglish);
    options->supportImage->click();
    ASSERT_EQ(shell->opened.size(), 2u);
    EXPECT_EQ(shell->opened[0].path(), "/support.html");
    EXPECT_EQ(shell->opened[1].path(), "/en/support.html");
    EXPECT_EQ(options->supportImage->accessibleName(), options->supportImage->toolTip());
}

TEST_F(OptionsFormTest, PointerOverLinksMovesThemUntilItReachesTheBackground) {
    Start();
    options->show();
    // The event goes where the pointer is, and on to the parents that the
    // widget under it leaves it to, as a real move does.
    auto move = [](QWidget* w, QPointF at = QPointF(3, 3)) {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // The three moves follow each other without touching the background, and all three links must
    // be in their hover state afterwards: reaching another link does not reset the one before.
    move(options->supportImage);
    move(options->documentationImage);
    move(options->Label13);
    EXPECT_EQ(options->supportImage->pos(), TOptionsForm::kSupportHover);
    EXPECT_EQ(options->documentationImage->pos(), TOptionsForm::kDocumentationHover);
    EXPECT_TRUE(options->Label13->font().underline());
    EXPECT_EQ(options->supportImage->cursor().shape(), Qt::PointingHandCursor);

    move(options->TabControl1, QPointF(20, 250)); // a page's empty part
    EXPECT_EQ(options->supportImage->pos(), TOptionsForm::kSupportRest);
    // Brings the picture back to its hover position; otherwise the next check would pass without
    // the window's background doing anything.
    move(options->supportImage);
    move(options, QPointF(200, 415)); // the window's own background
    EXPECT_EQ(options->supportImage->pos(), TOptionsForm::kSupportRest);
    EXPECT_EQ(options->documentationImage->pos(), TOptionsForm::kDocumentationRest);
    EXPECT_FALSE(options->Label13->font().underline());
    EXPECT_EQ(options->supportImage->cursor().shape(), Qt::ArrowCursor);
    options->hide();
}

// The example under the name template follows the template and the renaming
// rules as they are typed, in the dialog's language, for the sample photo or
// for the source its opener hands it.
TEST_F(OptionsFormTest, TheNameExampleFollowsWhatIsTyped) {
    Start();
    QLabel* example = options->NameExampleLabel;
    EXPECT_EQ(example->text(), "Пример: IMG_0001.jpg"); // no template: the rules, which keep it
    options->ChangeFileNameComboBox->setCurrentIndex(0);
    options->NameFileEdit->setText("web");
    EXPECT_EQ(example->text(), "Пример: web IMG_0001.jpg");

    const std::pair<const char*, const char*> typed[] = {
        {"{date}_{camera}_{n:04}", "Пример: 2024-07-14_123005_Canon EOS R6_0001.jpg"},
        {"{width}x{height} {folder} {name}.{ext}", "Пример: 1280x853 Holiday IMG_0001.JPG.jpg"},
        {"{date:%y%m%d}", "Пример: 240714.jpg"},
        {"{foo}", "Не подходит: неизвестное поле {foo}"},
        {"a/b", "Не подходит: знак \"/\" не может стоять в имени файла"},
    };
    for (const auto& [text, shown] : typed) {
        options->NameTemplateEdit->setText(QString::fromUtf8(text));
        EXPECT_EQ(example->text(), QString::fromUtf8(shown)) << text;
    }
    // A template takes over from the rules; emptied, they hold again.
    options->NameTemplateEdit->clear();
    EXPECT_EQ(example->text(), "Пример: web IMG_0001.jpg");

    // A real photo with its own date and camera, to PNG.
    const QString dir = test::MakeTempDir();
    const QString photo = dir + "/DSC_7.jpg";
    QImage(8, 8, QImage::Format_RGB32).save(photo, "JPEG");
    QProcess exiv2;
    exiv2.start("exiv2", {"-M", "set Exif.Image.Make NIKON CORPORATION", "-M",
                          "set Exif.Image.Model NIKON D750", "-M",
                          "set Exif.Photo.DateTimeOriginal 2019:12:31 23:59:58", photo});
    ASSERT_TRUE(exiv2.waitForFinished(60000) && exiv2.exitCode() == 0);
    NameFacts facts;
    facts.sourcePath = photo;
    facts.size = QSize(640, 480);
    facts.number = 12;
    TakeSourceFacts(facts, ReadSourceFacts(photo, true));
    options->SetNameExample(facts, FormatNumberOfWord("png"));
    options->NameTemplateEdit->setText("{date}_{camera}_{n:03}_{name}");
    EXPECT_EQ(example->text(), "Пример: 2019-12-31_235958_NIKON D750_012_DSC_7.png");

    // In English once the dialog is.
    options->ComboBox2->setCurrentIndex(kEnglish);
    options->Button1Click();
    EXPECT_EQ(example->text(), "Example: 2019-12-31_235958_NIKON D750_012_DSC_7.png");
    options->NameTemplateEdit->setText("{n:x}");
    EXPECT_EQ(example->text(), "Cannot be used: the number's width \"x\" is written as in {n:04}");
}

// Every input control of every page lies inside its page, and no two of them
// overlap (a control added where another stood hides it), in both languages.
TEST_F(OptionsFormTest, NoTwoControlsOfAPageOverlap) {
    for (const int language : {kRussian, kEnglish}) {
        test::ClearSettings();
        Store(key::Language, language);
        Start();
        for (int page = 0; page < 5; ++page) {
            options->PageButtons[page]->click();
            QFrame* frame = options->Pages[page];
            std::vector<QWidget*> controls;
            for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isHidden()) continue;
                if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                    qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                    qobject_cast<QSlider*>(w))
                    controls.push_back(w);
            }
            for (size_t i = 0; i < controls.size(); ++i) {
                const QRect r = controls[i]->geometry();
                EXPECT_TRUE(frame->rect().contains(r))
                    << page << ": " << controls[i]->objectName().toStdString();
                for (size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(r.intersects(controls[j]->geometry()))
                        << page << ": " << controls[i]->objectName().toStdString() << " and "
                        << controls[j]->objectName().toStdString();
            }
        }
    }
}
