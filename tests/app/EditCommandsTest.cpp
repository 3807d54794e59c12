#include "app/ui/EditCommands.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imageops/ui/WatemarkModule.h"
#include "lang/Language.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ClearSettings();
        form = std::make_unique<TPixoltForm>();
    }

    // The menu a place names.
    QMenu* MenuOf(MainPlace place) const { return place == MainPlace::Edit ? form->N4 : form->N27; }
    QMenu* MenuOf(PopupPlace place) const {
        return place == PopupPlace::Filters ? form->findChild<QMenu*>("N29") : form->PopupMenu1;
    }
    QAction* Item(const char* name) const { return form->findChild<QAction*>(name); }
    QPushButton* Button(const char* name) const {
        return form->ImageGroupBox->findChild<QPushButton*>(name);
    }

    // Every control made of a row: its object name and whether it is there
    // and enabled.
    struct Control {
        const char* name;
        QObject* object;
    };
    std::vector<Control> ControlsOf(const EditCommand& c) const {
        std::vector<Control> out;
        if (c.mainItem) out.push_back({c.mainItem, Item(c.mainItem)});
        if (c.popupItem) out.push_back({c.popupItem, Item(c.popupItem)});
        if (c.speedButton) out.push_back({c.speedButton, Button(c.speedButton)});
        return out;
    }
    static bool Enabled(QObject* o) {
        if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
        return qobject_cast<QWidget*>(o)->isEnabled();
    }
    // Selects a one-row list's row, as a click leaves it.
    void AddSelectedRow() {
        const QString path = test::MakeTempDir() + "/a.png";
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path));
        ASSERT_TRUE(form->AddImageFile(path));
        form->ImageListView->SelectOnly(0);
    }
    void WaitForPreview() {
        for (int i = 0; i < 1000 && form->PreviewPending(); ++i)
            QTest::qWait(5);
    }

    std::unique_ptr<TPixoltForm> form;
};

} // namespace

TEST_F(EditCommandsTest, EveryRowIsInTheMenusItNamesWithItsTextInBothLanguages) {
    QSet<QString> names;
    for (const EditCommand& c : EditCommandTable()) {
        SCOPED_TRACE(c.designText);
        EXPECT_TRUE(c.mainItem || c.popupItem || c.speedButton) << "a command nobody can give";
        EXPECT_EQ(c.mainItem != nullptr, c.mainPlace != MainPlace::None);
        EXPECT_EQ(c.popupItem != nullptr, c.popupPlace != PopupPlace::None);
        for (const Control& control : ControlsOf(c)) {
            EXPECT_FALSE(names.contains(control.name)) << control.name << " twice";
            names.insert(control.name);
            ASSERT_NE(control.object, nullptr) << control.name;
        }
        if (c.mainItem) {
            EXPECT_TRUE(MenuOf(c.mainPlace)->actions().contains(Item(c.mainItem)));
        }
        if (c.popupItem) {
            EXPECT_TRUE(MenuOf(c.popupPlace)->actions().contains(Item(c.popupItem)));
        }
        // A filter item shows the row's filter by its tick; the others have none.
        for (const char* name : {c.mainItem, c.popupItem}) {
            if (name) {
                EXPECT_EQ(Item(name)->isCheckable(), c.kind == EditKind::Filter) << name;
            }
        }
    }
    // The menus hold nothing of the edits' kind beyond the table's rows.
    for (QMenu* menu : {form->N4, form->N27, form->findChild<QMenu*>("N29")})
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isSeparator() || names.contains(a->objectName()))
                << a->objectName().toStdString();

    // The items carry `text`; a speed button shows only its picture and is
    // named by its hint `hint`.
    const auto expectTexts = [&](const char* when, auto text, auto hint) {
        for (const EditCommand& c : EditCommandTable()) {
            SCOPED_TRACE(std::string(c.designText) + " " + when);
            for (const char* name : {c.mainItem, c.popupItem}) {
                if (name) {
                    EXPECT_EQ(Item(name)->text(), text(c)) << name;
                }
            }
            if (c.speedButton) {
                EXPECT_TRUE(Button(c.speedButton)->text().isEmpty());
                EXPECT_EQ(Button(c.speedButton)->toolTip(), hint(c));
                EXPECT_EQ(Button(c.speedButton)->accessibleName(), hint(c));
            }
        }
    };
    // As built: the design texts, the hints in the start-up language.
    expectTexts(
        "as built", [](const EditCommand& c) { return QString::fromUtf8(c.designText); },
        [](const EditCommand& c) { return LangText(c.textKey, kRussian); });
    for (int lang : {kEnglish, kRussian}) {
        form->Retext(lang);
        const auto text = [lang](const EditCommand& c) {
            return c.textKey ? LangText(c.textKey, lang) : QString::fromUtf8(c.designText);
        };
        expectTexts(lang == kEnglish ? "in English" : "in Russian", text, text);
    }
}

TEST_F(EditCommandsTest, ARunHoldsBackEveryControlOfEveryRowAndGivesThemBack) {
    for (bool enabled : {false, true, false, true}) {
        form->SetListCommandsEnabled(enabled);
        for (const EditCommand& c : EditCommandTable())
            for (const Control& control : ControlsOf(c))
                EXPECT_EQ(Enabled(control.object), enabled) << control.name;
    }
}

// Each control of a row, and the named handler of its command, does what
// the row says to the selected row's record.
TEST_F(EditCommandsTest, EveryControlAndEveryHandlerRunsItsRowsCommand) {
    AddSelectedRow();
    using Handler = void (TPixoltForm::*)();
    const std::pair<Handler, EditId> handlers[] = {
        {&TPixoltForm::LeftRotateSpeedButtonClick, EditId::TurnLeft},
        {&TPixoltForm::RightRotateSpeedButtonClick, EditId::TurnRight},
        {&TPixoltForm::ScaleClick, EditId::Flip},
        {&TPixoltForm::ReflectionButtonClick, EditId::Mirror},
        {&TPixoltForm::NoFilterButtonClick, EditId::NoFilter},
        {&TPixoltForm::LaplaceFilterButtonClick, EditId::Laplace},
        {&TPixoltForm::HipassFilterButtonClick, EditId::Hipass},
        {&TPixoltForm::FindEdgesFilterButtonClick, EditId::FindEdges},
        {&TPixoltForm::SharpenFilterButtonClick, EditId::Sharpen},
        {&TPixoltForm::EdgeEnhanceFilterButtonClick, EditId::EdgeEnhance},
        {&TPixoltForm::ColorEmbossFilterButtonClick, EditId::ColorEmboss},
        {&TPixoltForm::SoftenFilterButtonClick, EditId::Soften},
        {&TPixoltForm::BlurFilterButtonClick, EditId::Blur},
        {&TPixoltForm::SoftenLessFilterButtonClick, EditId::SoftenLess},
        {&TPixoltForm::N37Click, EditId::Watermark}};
    ASSERT_EQ(std::size(handlers), EditCommandTable().size());

    // Runs `give` and checks that the row's record changed as command `c` says.
    const auto expectRun = [&](const EditCommand& c, const std::function<void()>& give,
                               const std::string& how) {
        SCOPED_TRACE(std::string(c.designText) + " by " + how);
        RowSettings& record = form->Rows().Ref(0);
        // Something to change: another filter, a turn and a flip.
        record.Filter = c.filter == 3 ? 4 : 3;
        record.Angle = 90;
        record.FlipScaleX = 1;
        record.FlipScaleY = -1;
        RowSettings expected = record;
        bool dialog = false;
        switch (c.kind) {
        case EditKind::Orientation:
            c.change(expected);
            break;
        case EditKind::Filter:
            expected.Filter = c.filter;
            break;
        case EditKind::Watermark:
            QTimer::singleShot(0, [&dialog] {
                QWidget* w = QApplication::activeModalWidget();
                dialog = qobject_cast<TWaterMarkForm*>(w) != nullptr;
                if (w) w->close();
            });
            break;
        }
        give();
        WaitForPreview();
        const RowSettings now = form->Rows().At(0);
        EXPECT_EQ(now.Angle, expected.Angle);
        EXPECT_EQ(now.Filter, expected.Filter);
        EXPECT_EQ(now.FlipScaleX, expected.FlipScaleX);
        EXPECT_EQ(now.FlipScaleY, expected.FlipScaleY);
        EXPECT_EQ(now.MirrorScaleX, expected.MirrorScaleX);
        EXPECT_EQ(now.MirrorScaleY, expected.MirrorScaleY);
        if (c.kind == EditKind::Watermark) {
            EXPECT_TRUE(dialog) << "the watermark window";
        }
        if (c.kind == EditKind::Filter) {
            EXPECT_TRUE(form->MainFilterItems[c.filter]->isChecked());
            EXPECT_TRUE(form->PopupFilterItems[c.filter]->isChecked());
        }
    };
    for (const auto& [handler, id] : handlers) {
        const EditCommand& c = EditCommandOf(id);
        expectRun(
            c, [&, handler = handler] { (form.get()->*handler)(); }, "its handler");
        for (const Control& control : ControlsOf(c)) {
            expectRun(
                c,
                [&] {
                    if (auto* a = qobject_cast<QAction*>(control.object))
                        a->trigger();
                    else
                        qobject_cast<QPushButton*>(control.object)->click();
                },
                control.name);
        }
    }
}
