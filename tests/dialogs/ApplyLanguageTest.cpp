#include "OptionsFixture.h"

#include "convert/SavingFormatText.h"
#include "imagelist/ui/ImageListWidget.h"
#include "lang/Language.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

using namespace pixolt;

namespace {

enum class Where { Menu, Main, Dialog };
enum class Part { Text, Hint, Item, Column };

// Which text of which control a key feeds, written out from the catalogue's
// own table rather than taken from the code under test.
struct Feed {
    Where where;
    const char* name;
    Part part;
    int index; // list item or column
    const char* key;
    const char* suffix;
};

const Feed kFeeds[] = {
    // Main menu.
    {Where::Menu, "A1", Part::Text, 0, "FileMenuLng", ""},
    {Where::Menu, "N1", Part::Text, 0, "OpenFileMenuLng", ""},
    {Where::Menu, "AddFolderButton", Part::Text, 0, "OpenDirMenuLng", ""},
    {Where::Menu, "DeleteButton", Part::Text, 0, "DeleteFileMenuLng", ""},
    {Where::Menu, "ClearAllButton", Part::Text, 0, "DeleteALLFileMenuLng", ""},
    {Where::Menu, "OptionsButton", Part::Text, 0, "OptionsMenuLng", ""},
    {Where::Menu, "CloseButton", Part::Text, 0, "ExitMenuLng", ""},
    {Where::Menu, "N21", Part::Text, 0, "ViewMenuLng", ""},
    {Where::Menu, "N110", Part::Text, 0, "SmallIconMenuLng", ""},
    {Where::Menu, "N22", Part::Text, 0, "ListMenuLng", ""},
    {Where::Menu, "N31", Part::Text, 0, "TableMenuLng", ""},
    {Where::Menu, "N4", Part::Text, 0, "EditMenuLng", ""},
    {Where::Menu, "G1", Part::Text, 0, "RotateLeft90MenuLng", ""},
    {Where::Menu, "N901", Part::Text, 0, "RotateRight90MenuLng", ""},
    {Where::Menu, "N5", Part::Text, 0, "MirrorTBMenuLng", ""},
    {Where::Menu, "N6", Part::Text, 0, "MirrorLRMenuLng", ""},
    {Where::Menu, "N27", Part::Text, 0, "FiltersMenuLng", ""},
    {Where::Menu, "NoFilterButton", Part::Text, 0, "NoFiltersMenuLng", ""},
    {Where::Menu, "N33", Part::Text, 0, "NoFiltersMenuLng", ""},
    {Where::Menu, "N2", Part::Text, 0, "HelpMenuLng", ""},
    {Where::Menu, "N25", Part::Text, 0, "ContentsMenuLng", ""},
    {Where::Menu, "N14", Part::Text, 0, "CheckNewVersionMenuLng", ""},
    {Where::Menu, "Y1", Part::Text, 0, "SendMessageMenuLng", ""},
    {Where::Menu, "N8", Part::Text, 0, "VisitWEBMenuLng", ""},
    {Where::Menu, "N3", Part::Text, 0, "AboutButton", ""},
    // Pop-up menu.
    {Where::Menu, "N16", Part::Text, 0, "DeleteFileMenuLng", ""},
    {Where::Menu, "N17", Part::Text, 0, "DeleteALLFileMenuLng", ""},
    {Where::Menu, "N29", Part::Text, 0, "FiltersMenuLng", ""},
    {Where::Menu, "N902", Part::Text, 0, "RotateLeft90MenuLng", ""},
    {Where::Menu, "N903", Part::Text, 0, "RotateRight90MenuLng", ""},
    {Where::Menu, "N19", Part::Text, 0, "MirrorTBMenuLng", ""},
    {Where::Menu, "N20", Part::Text, 0, "MirrorLRMenuLng", ""},
    {Where::Menu, "N24", Part::Text, 0, "PropertiesLng", ""},
    {Where::Menu, "N37", Part::Text, 0, "WatermarkLng", ""},
    // Columns of the image list.
    {Where::Main, "ImageListView", Part::Column, 0, "NameLVLng", ""},
    {Where::Main, "ImageListView", Part::Column, 1, "SizeLVLng", ""},
    {Where::Main, "ImageListView", Part::Column, 2, "PathLVLng", ""},
    {Where::Main, "ImageListView", Part::Column, 3, "ImagePropertiesLVLng", ""},
    {Where::Main, "ImageListView", Part::Column, 4, "TypeLVLng", ""},
    {Where::Main, "ImageListView", Part::Column, 5, "CreationDateLVLng", ""},
    {Where::Main, "ImageListView", Part::Column, 6, "AttributesLVLng", ""},
    // Main window controls.
    {Where::Main, "ImageGroupBox", Part::Text, 0, "ImageLVLng", ""},
    {Where::Main, "InformationGroupBox", Part::Text, 0, "InformationLVLng", ""},
    {Where::Main, "LeftRotateSpeedButton", Part::Hint, 0, "RotateLeft90MenuLng", ""},
    {Where::Main, "RightRotateSpeedButton", Part::Hint, 0, "RotateRight90MenuLng", ""},
    {Where::Main, "Scale", Part::Hint, 0, "MirrorTBMenuLng", ""},
    {Where::Main, "ReflectionButton", Part::Hint, 0, "MirrorLRMenuLng", ""},
    {Where::Main, "Label1", Part::Text, 0, "WidthLVLng", ""},
    {Where::Main, "Label2", Part::Text, 0, "HeightLVLng", ""},
    {Where::Main, "Label4", Part::Text, 0, "SetSizeLVLng", ""},
    {Where::Main, "ProportionalCheckBox", Part::Text, 0, "RatioLVLng", ""},
    {Where::Main, "FixedHeightCheckBox", Part::Text, 0, "PredefinedHeightLVLng", ""},
    {Where::Main, "Label3", Part::Text, 0, "OutPutLVLng", ""},
    {Where::Main, "SaveFolderLabel", Part::Text, 0, "SaveImageLVLng", ""},
    {Where::Main, "ResizeButton", Part::Text, 0, "StartConvertLVLng", ""},
    {Where::Main, "ChangeImageComboBox", Part::Item, 0, "StandartSizeLng", ""},
    {Where::Main, "ChangeImageComboBox", Part::Item, 1, "OriginalSizeLng", ""},
    {Where::Main, "OutputImageComboBox", Part::Item, 8, "KeepOrgSizeLng", ""},
    // Settings dialog.
    {Where::Dialog, "Label20", Part::Text, 0, "NewsLng", ":"},
    {Where::Dialog, "NewsCheckBox", Part::Text, 0, "NewsCheckLng", ""},
    {Where::Dialog, "AutoOrientCheckBox", Part::Text, 0, "AutoOrientLng", ""},
    {Where::Dialog, "StripInfoCheckBox", Part::Text, 0, "StripInfoLng", ""},
    {Where::Dialog, "StripLocationCheckBox", Part::Text, 0, "StripLocationLng", ""},
    {Where::Dialog, "IncludeSubfoldersCheckBox", Part::Text, 0, "IncludeSubfoldersLng", ""},
    {Where::Dialog, "ShrinkOnlyCheckBox", Part::Text, 0, "ShrinkOnlyLng", ""},
    {Where::Dialog, "FirstFrameOnlyCheckBox", Part::Text, 0, "FirstFrameOnlyLng", ""},
    {Where::Dialog, "UseThumbnailCacheCheckBox", Part::Text, 0, "UseThumbnailCacheLng", ""},
    {Where::Dialog, "Label2", Part::Text, 0, "GridLanguage", ""},
    {Where::Dialog, "gridPositionCheckBox", Part::Text, 0, "LbGridLanguage", ""},
    {Where::Dialog, "BasicOpt", Part::Text, 0, "BasicOptLng", ""},
    {Where::Dialog, "ImageOpt", Part::Text, 0, "ImageOptLng", ""},
    {Where::Dialog, "LanguageOpt", Part::Text, 0, "LanguageOptLng", ""},
    {Where::Dialog, "UpdateOpt", Part::Text, 0, "UpdateOptLng", ""},
    {Where::Dialog, "OtherOpt", Part::Text, 0, "AdditionalOptLng", ""},
    {Where::Dialog, "Label10", Part::Text, 0, "FileNameOptLng", ""},
    {Where::Dialog, "Label12", Part::Text, 0, "TableMenuLng", ":"},
    {Where::Dialog, "ShowGridCheckBox", Part::Text, 0, "GridTableOptLng", ""},
    {Where::Dialog, "Label16", Part::Text, 0, "TextOptLng", ""},
    {Where::Dialog, "Label15", Part::Text, 0, "NewFileNameOptLng", ""},
    {Where::Dialog, "ChangeFileNameCheckBox", Part::Text, 0, "ChangeFileOptLng", ""},
    {Where::Dialog, "Label18", Part::Text, 0, "FileNameOptLng", ""},
    {Where::Dialog, "Label9", Part::Text, 0, "QualityJPEGOptLng", ""},
    {Where::Dialog, "QualityFormatsLabel", Part::Text, 0, "QualityFormatsLng", ""},
    {Where::Dialog, "Label14", Part::Text, 0, "TIFFQualityOptLng", ""},
    {Where::Dialog, "ComboBox1", Part::Item, 4, "NoneTIFFQualityOptLng", ""},
    {Where::Dialog, "Label8", Part::Text, 0, "LanguageOptLng", ":"},
    {Where::Dialog, "Label6", Part::Text, 0, "UpdateOptLng", ":"},
    {Where::Dialog, "AutoCheckUpdateCheckBox", Part::Text, 0, "CheckAutomaticallyOptLng", ""},
    {Where::Dialog, "ShowCheckUpdateCheckBox", Part::Text, 0, "NotifyOptLng", ""},
    {Where::Dialog, "Label19", Part::Text, 0, "ShowTrayMesOptLng", ""},
    {Where::Dialog, "DownloadArchiveCheckBox", Part::Text, 0, "DownloadUpdateOptLng", ""},
    {Where::Dialog, "Label7", Part::Text, 0, "DownloadArchiveUpdateOptLng", ""},
    {Where::Dialog, "Label17", Part::Text, 0, "ReversesOptLng", ""},
    {Where::Dialog, "Label1", Part::Text, 0, "FiltersMenuLng", ":"},
    {Where::Dialog, "UseFilterCheckBox", Part::Text, 0, "UseFilterOptLng", ""},
    {Where::Dialog, "NameUseFilterCheckBox", Part::Text, 0, "UseNameFilterOptLng", ""},
    {Where::Dialog, "Label11", Part::Text, 0, "WatermarkLng", ""},
    {Where::Dialog, "UseWatermarkCheckBox", Part::Text, 0, "UseWatermarkOptLng", ""},
    {Where::Dialog, "Label3", Part::Text, 0, "MenuOptLng", ""},
    {Where::Dialog, "EditFilterCheckBox", Part::Text, 0, "MarkFilterOptLng", ""},
    {Where::Dialog, "Label4", Part::Text, 0, "SizeTableOptLng", ""},
    {Where::Dialog, "SizeTableComboBox", Part::Item, 0, "SmallTableOptLng", ""},
    {Where::Dialog, "SizeTableComboBox", Part::Item, 1, "MiddleTableOptLng", ""},
    {Where::Dialog, "SizeTableComboBox", Part::Item, 2, "LargeTableOptLng", ""},
    {Where::Dialog, "Label5", Part::Text, 0, "WelcomeOptLng", ""},
    {Where::Dialog, "CheckBox5", Part::Text, 0, "WelcomeNotShowOptLng", ""},
    {Where::Dialog, "BitBtn1", Part::Text, 0, "CancelOptLng", ""},
    {Where::Dialog, "ChangeFileNameComboBox", Part::Item, 0, "TextBeforeOptLng", ""},
    {Where::Dialog, "ChangeFileNameComboBox", Part::Item, 1, "TextAfterOptLng", ""},
    {Where::Dialog, "ChangeFileNameComboBox", Part::Item, 2, "TextNotChangeOptLng", ""},
};

// What the user sees of a control: a menu's title, an action's text, a
// box's title, a label's or a button's text.
QString Shown(QObject* o) {
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    return QStringLiteral("<no text>");
}

class ApplyLanguageTest : public test::OptionsFixture {
protected:
    QObject* Find(const Feed& f) {
        switch (f.where) {
        case Where::Menu:
            return main->findChild<QObject*>(QLatin1String(f.name));
        // The main window's own controls, not the dialog's namesakes.
        case Where::Main:
            return main->centralWidget()->findChild<QObject*>(QLatin1String(f.name));
        case Where::Dialog:
            return options->findChild<QObject*>(QLatin1String(f.name));
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ApplyLanguageTest, EveryControlTakesItsKeysTextInTheChosenLanguage) {
    Start();
    for (int lang : {kEnglish, kRussian}) {
        const QString titleBefore = options->windowTitle();
        options->ApplyLanguage(lang);
        for (const Feed& f : kFeeds) {
            SCOPED_TRACE(std::string(f.name) + " <- " + f.key + " in language " +
                         std::to_string(lang));
            QObject* o = Find(f);
            if (!o && f.part == Part::Hint) continue; // orientation buttons not built yet
            ASSERT_NE(o, nullptr);
            QString expected = LangText(f.key, lang) + QLatin1String(f.suffix);
            // Menus keep their accelerators; a label shows the plain word.
            if (qobject_cast<QLabel*>(o)) expected.remove(u'&');
            // The page buttons have one size and show their words unpadded.
            if (qobject_cast<QToolButton*>(o)) expected = expected.trimmed();
            QString actual;
            switch (f.part) {
            case Part::Text:
                actual = Shown(o);
                break;
            case Part::Hint:
                actual = qobject_cast<QWidget*>(o)->toolTip();
                break;
            case Part::Item:
                actual = qobject_cast<QComboBox*>(o)->itemText(f.index);
                break;
            case Part::Column:
                actual =
                    main->ImageListView->Model()->headerData(f.index, Qt::Horizontal).toString();
                break;
            }
            EXPECT_EQ(actual, expected);
        }
        // Texts that are the same in every language stay as they are, and so
        // does the dialog's title, which only its pages set.
        EXPECT_EQ(options->Button1->text(), "OK");
        EXPECT_EQ(options->Label13->text(), "?");
        EXPECT_EQ(options->ComboBox1->itemText(0), "LWZ");
        EXPECT_EQ(options->ComboBox1->itemText(3), "Rle");
        EXPECT_EQ(options->ComboBox2->itemText(0), "Русский");
        EXPECT_EQ(options->ComboBox2->itemText(1), "English");
        EXPECT_EQ(main->MainFilterItems[9]->text(), "Soften (less)");
        EXPECT_EQ(options->windowTitle(), titleBefore);
    }
}

TEST_F(ApplyLanguageTest, ListsKeepTheirChoiceAndTheStatusBarFollows) {
    Start();
    main->ChangeImageComboBox->setCurrentIndex(5);
    main->OutputImageComboBox->setCurrentIndex(8);
    options->ComboBox1->setCurrentIndex(4);
    options->SizeTableComboBox->setCurrentIndex(2);
    options->ChangeFileNameComboBox->setCurrentIndex(1);
    main->StatusPanel(5)->setText("Processed: 3\\7");

    options->ApplyLanguage(kEnglish);
    EXPECT_EQ(main->ChangeImageComboBox->currentIndex(), 5);
    EXPECT_EQ(main->OutputImageComboBox->currentIndex(), 8);
    EXPECT_EQ(options->ComboBox1->currentIndex(), 4);
    EXPECT_EQ(options->SizeTableComboBox->currentIndex(), 2);
    EXPECT_EQ(options->ChangeFileNameComboBox->currentIndex(), 1);
    EXPECT_EQ(main->StatusPanel(6)->text(), LangText("KeepOrgSizeLng", kEnglish));
    EXPECT_TRUE(main->StatusPanel(5)->text().isEmpty());
    const QSize screen = main->screen()->size();
    EXPECT_EQ(main->ChangeImageComboBox->itemText(2),
              QStringLiteral("Screen size [%1x%2]").arg(screen.width()).arg(screen.height()));

    main->OutputImageComboBox->setCurrentIndex(3);
    options->ApplyLanguage(kRussian);
    EXPECT_EQ(main->OutputImageComboBox->currentIndex(), 3);
    EXPECT_EQ(main->StatusPanel(6)->text(), ChangeStBar(3, kRussian));
}

namespace {
// Widgets that neither overlap nor leave their container, and whose text
// fits: nothing cut off, nothing on top of its neighbour.
void ExpectTidy(QWidget* container, const char* where) {
    QList<QWidget*> shown;
    for (QObject* c : container->children()) {
        auto* w = qobject_cast<QWidget*>(c);
        if (w && !w->isHidden() && !w->isWindow()) shown << w;
    }
    for (QWidget* w : shown) {
        SCOPED_TRACE(std::string(where) + ": " + w->objectName().toStdString());
        EXPECT_TRUE(container->rect().contains(w->geometry())) << "outside its container";
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w)) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << "text cut off";
        }
        for (QWidget* other : shown) {
            if (other != w) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << "overlaps " << other->objectName().toStdString();
            }
        }
    }
}
} // namespace

TEST_F(ApplyLanguageTest, CaptionsStandBesideTheirControlsInBothLanguages) {
    Start();
    for (int lang : {kEnglish, kRussian}) {
        SCOPED_TRACE("language " + std::to_string(lang));
        options->ApplyLanguage(lang);

        // The dialog: each caption ends 4 px before its control.
        const std::pair<QLabel*, QWidget*> pairs[] = {
            {options->Label10, options->ChangeFileNameComboBox},
            {options->Label12, options->ShowGridCheckBox},
            {options->Label16, options->NameFileEdit},
            {options->Label15, options->ChangeFileNameCheckBox},
            {options->Label18, options->ReplaceNameEdit},
            {options->Label9, options->QualityJPEGTrackBar},
            {options->Label14, options->ComboBox1},
            {options->Label8, options->ComboBox2},
            {options->Label6, options->AutoCheckUpdateCheckBox},
            {options->Label1, options->UseFilterCheckBox},
            {options->Label11, options->UseWatermarkCheckBox},
            {options->Label3, options->EditFilterCheckBox},
            {options->Label4, options->SizeTableComboBox},
            {options->Label5, options->CheckBox5},
            {options->Label2, options->gridPositionCheckBox},
            {options->Label20, options->NewsCheckBox}};
        for (const auto& [label, control] : pairs) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_EQ(label->x() + label->width() + 4, control->x());
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
        for (QFrame* page : options->Pages)
            ExpectTidy(page, page->objectName().toLatin1().constData());

        // The main window's job group: edits 6 px after the height caption
        // (or the width caption when that is wider), lists 4 px after
        // theirs, both lists ending at one edge.
        const int captions = std::max(main->Label1->x() + main->Label1->width(),
                                      main->Label2->x() + main->Label2->width());
        EXPECT_EQ(main->HeightImage->x(), captions + 6);
        EXPECT_EQ(main->WidthImage->x(), main->HeightImage->x());
        EXPECT_EQ(main->ChangeImageComboBox->x(), main->Label4->x() + main->Label4->width() + 4);
        EXPECT_EQ(main->OutputImageComboBox->x(), main->Label3->x() + main->Label3->width() + 4);
        EXPECT_EQ(main->ChangeImageComboBox->geometry().right(),
                  main->OutputImageComboBox->geometry().right());
        ExpectTidy(main->InformationGroupBox, "InformationGroupBox");
    }
}

// Qt's own dialogs and buttons follow the interface language.
TEST_F(ApplyLanguageTest, QtsOwnDialogsSpeakTheInterfaceLanguage) {
    Start();
    const auto qt = [](const char* context, const char* text) {
        return QCoreApplication::translate(context, text);
    };
    options->ApplyLanguage(kRussian);
    EXPECT_EQ(qt("QPlatformTheme", "Cancel"), "Отмена");
    EXPECT_NE(qt("QFileDialog", "Look in:"), "Look in:");
    EXPECT_NE(qt("QFileDialog", "Directory:"), "Directory:");
    // The file type column of the chooser.
    EXPECT_EQ(qt("QAbstractFileIconProvider", "Folder"), "Папка");
    options->ApplyLanguage(kEnglish);
    EXPECT_EQ(qt("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(qt("QFileDialog", "Look in:"), "Look in:");
}
