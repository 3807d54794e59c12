#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "app/ui/MainStatusBar.h"
#include "imagelist/ui/ImageListWidget.h"
#include "lang/Language.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }

    static void Store(const char* name, const QVariant& v) { test::StoreRaw(name, v); }
    static QVariant Stored(const char* name) { return test::StoredRaw(name); }
    static QString Panel(TPixoltForm& f, int i) { return f.StatusPanel(i)->text(); }
};
} // namespace

TEST_F(MainWindowTest, FirstStartShowsTheDesignState) {
    TPixoltForm f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Quorna - Pixolt X");
    EXPECT_EQ(f.OuterSize(), QSize(975, 537));
    EXPECT_TRUE(f.N31->isChecked());
    EXPECT_FALSE(f.N110->isChecked());
    EXPECT_FALSE(f.N22->isChecked());
    EXPECT_EQ(f.ImageListView->CurrentView(), ImageListWidget::TableView);
    EXPECT_TRUE(f.SaveFolderLabeledEdit->text().isEmpty());
    EXPECT_TRUE(Panel(f, 6).endsWith("JPG"));
    EXPECT_EQ(f.WidthImage->text(), "1280");
    EXPECT_EQ(f.HeightImage->text(), "1024");
    // Every control the user reaches is found by its name.
    for (const char* name :
         {"ImageListView", "ImageGroupBox", "InformationGroupBox", "SaveFolderLabeledEdit",
          "SaveFolderButton", "ResizeButton", "InformationStatusBar", "WidthImage", "HeightImage",
          "ProportionalCheckBox", "FixedHeightCheckBox", "ChangeImageComboBox",
          "OutputImageComboBox"})
        EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
    for (const char* name : {"N110", "N22", "N31", "CloseButton"})
        EXPECT_NE(f.findChild<QAction*>(name), nullptr) << name;
}

TEST_F(MainWindowTest, LayoutRuleFollowsTheOuterSize) {
    TPixoltForm f;
    f.show();
    struct Case {
        QSize asked;
        QSize outer;
    };
    const Case cases[] = {{{975, 537}, {975, 537}},
                          {{1200, 800}, {1200, 800}},
                          {{500, 300}, {975, 537}}}; // never below the smallest size
    for (const auto& c : cases) {
        f.SetOuterSize(c.asked.width(), c.asked.height());
        const int W = c.outer.width(), H = c.outer.height();
        EXPECT_EQ(f.OuterSize(), c.outer);
        EXPECT_EQ(f.ImageListView->size(), QSize(W - 32, H - 367));
        EXPECT_EQ(f.ImageGroupBox->y(), H - 357);
        EXPECT_EQ(f.ImageGroupBox->width(), 297);
        EXPECT_EQ(f.InformationGroupBox->y(), H - 357);
        EXPECT_EQ(f.InformationGroupBox->width(), W - 335);
        EXPECT_EQ(f.SaveFolderLabeledEdit->width(), W - 400);
        EXPECT_EQ(f.SaveFolderButton->x(), W - 378);
        EXPECT_EQ(f.ResizeButton->width(), W - 368);
        EXPECT_EQ(f.StatusPanel(0)->width(), W - 770);
        EXPECT_EQ(f.StatusPanel(6)->width(), 200);
    }
    f.SetOuterSize(975, 537);
    EXPECT_EQ(f.ImageListView->size(), QSize(943, 170));
    EXPECT_EQ(f.StatusPanel(0)->width(), 205);
}

TEST_F(MainWindowTest, CloseStoresTheStateAndTheNextStartRestoresIt) {
    const QString folder = test::MakeTempDir();
    {
        TPixoltForm f;
        f.show();
        f.SetOuterSize(1100, 700);
        f.N110Click();
        f.SaveFolderLabeledEdit->setText(folder);
        f.close();
    }
    EXPECT_EQ(Stored(key::WidthForm).toInt(), 1100);
    EXPECT_EQ(Stored(key::HeightForm).toInt(), 700);
    EXPECT_EQ(Stored(key::StyleWindow).toInt(), 1);
    EXPECT_EQ(Stored(key::SaveFoler).toString(), folder);
    EXPECT_EQ(Stored(key::MaxWindow).toInt(), 0);

    TPixoltForm g;
    g.show();
    EXPECT_EQ(g.OuterSize(), QSize(1100, 700));
    EXPECT_TRUE(g.N110->isChecked());
    EXPECT_FALSE(g.N31->isChecked());
    EXPECT_EQ(g.ImageListView->CurrentView(), ImageListWidget::IconView);
    EXPECT_EQ(g.SaveFolderLabeledEdit->text(), folder);
}

TEST_F(MainWindowTest, ViewCommandsTickExactlyOneItem) {
    TPixoltForm f;
    struct Step {
        void (TPixoltForm::*command)();
        ImageListWidget::View view;
    };
    const Step steps[] = {{&TPixoltForm::N22Click, ImageListWidget::ListView},
                          {&TPixoltForm::N110Click, ImageListWidget::IconView},
                          {&TPixoltForm::N31Click, ImageListWidget::TableView},
                          {&TPixoltForm::N22Click, ImageListWidget::ListView}};
    for (const auto& s : steps) {
        (f.*s.command)();
        EXPECT_EQ(f.ImageListView->CurrentView(), s.view);
        EXPECT_EQ(f.N110->isChecked(), s.view == ImageListWidget::IconView);
        EXPECT_EQ(f.N22->isChecked(), s.view == ImageListWidget::ListView);
        EXPECT_EQ(f.N31->isChecked(), s.view == ImageListWidget::TableView);
    }
    // The menu item itself, as a user or an accessibility tool triggers it.
    f.N110->trigger();
    f.N110->trigger();
    EXPECT_TRUE(f.N110->isChecked()) << "choosing the ticked view again keeps it ticked";
}

TEST_F(MainWindowTest, UnknownStoredViewTicksNothingAndIsKept) {
    for (int style : {0, 4}) {
        test::ClearSettings();
        Store(key::StyleWindow, style);
        {
            TPixoltForm f;
            EXPECT_FALSE(f.N110->isChecked());
            EXPECT_FALSE(f.N22->isChecked());
            EXPECT_FALSE(f.N31->isChecked());
            EXPECT_EQ(f.ImageListView->CurrentView(), ImageListWidget::TableView);
            f.close();
        }
        EXPECT_EQ(Stored(key::StyleWindow).toInt(), style);
    }
    // Text where the number belongs counts as absent: the default view.
    test::ClearSettings();
    Store(key::StyleWindow, QStringLiteral("list"));
    TPixoltForm f;
    EXPECT_TRUE(f.N31->isChecked());
    EXPECT_EQ(f.ImageListView->CurrentView(), ImageListWidget::TableView);
}

TEST_F(MainWindowTest, StoredValuesThatCannotBeUsedGiveTheDesignState) {
    Store(key::SaveFoler, QDir::tempPath() + "/pixolt-no-such-folder-" + QString::number(getpid()));
    Store(key::WidthForm, QStringLiteral("wide"));
    Store(key::HeightForm, 800);
    Store(key::MaxWindow, QStringLiteral("yes"));
    {
        TPixoltForm f;
        f.show();
        EXPECT_TRUE(f.SaveFolderLabeledEdit->text().isEmpty());
        EXPECT_EQ(f.OuterSize(), QSize(975, 537)) << "width and height act only as a pair";
        EXPECT_FALSE(f.isMaximized());
        f.close();
    }
    EXPECT_EQ(Stored(key::SaveFoler).toString(), QString());
}

TEST_F(MainWindowTest, HintsReachStatusPanelZero) {
    TPixoltForm f;
    f.DisplayHint(QStringLiteral("Начать"));
    EXPECT_EQ(f.StatusPanel(0)->text(), "Начать");
    QStatusTipEvent tip(QStringLiteral("подсказка"));
    QCoreApplication::sendEvent(&f, &tip);
    EXPECT_EQ(f.StatusPanel(0)->text(), "подсказка");
}

// Tab goes from the list through the job's controls to the preview and its
// buttons, whatever order the panels are made in.
TEST_F(MainWindowTest, TabGoesFromTheListThroughTheJobToThePreview) {
    TPixoltForm f;
    QStringList order;
    for (QWidget* w = f.nextInFocusChain(); w != &f; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            order << w->objectName();
    EXPECT_EQ(order, QStringList({"ImageListTable",
                                  "ImageListIcons",
                                  "WidthImage",
                                  "HeightImage",
                                  "ProportionalCheckBox",
                                  "FixedHeightCheckBox",
                                  "SizeModeComboBox",
                                  "AnchorComboBox",
                                  "PadColorButton",
                                  "PadTransparentCheckBox",
                                  "PercentXEdit",
                                  "PercentYEdit",
                                  "EdgeEdit",
                                  "MegapixelsEdit",
                                  "ChangeImageComboBox",
                                  "OutputImageComboBox",
                                  "PresetComboBox",
                                  "PresetSaveButton",
                                  "PresetRenameButton",
                                  "PresetDeleteButton",
                                  "OutputsButton",
                                  "SaveFolderLabeledEdit",
                                  "SaveFolderButton",
                                  "ResizeButton",
                                  "WindowImage",
                                  "LeftRotateSpeedButton",
                                  "RightRotateSpeedButton",
                                  "Scale",
                                  "ReflectionButton"}));
}

// The progress text at its longest fits its panel in both languages (the
// Russian one is longer than the panel's design width); panel 0 gives up the
// room, so the panels still end where they ended.
TEST(MainStatusBarTest, TheProgressTextFitsItsPanel) {
    MainStatusBar bar(nullptr);
    bar.SetFirstPanelWidth(300);
    const int end = bar.Panel(6)->geometry().right();
    QLabel* panel = bar.Panel(5);
    for (const int language : {0, 1}) {
        for (const int total : {18, 999, 99999}) {
            const QString text = LangText("ModifiedLng", language) + QString::number(total) +
                                 QLatin1Char('\\') + QString::number(total);
            bar.FitProgressText(text);
            panel->setText(text);
            EXPECT_GE(panel->width(), panel->sizeHint().width()) << text.toStdString();
            EXPECT_EQ(bar.Panel(6)->geometry().right(), end) << text.toStdString();
            EXPECT_GE(panel->width(), 120);
        }
    }
}
