#include "app/ui/EditCommands.h"

#include "lang/Language.h"
#include "lang/ui/Retexting.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace pixolt {

namespace {

void TurnLeft(RowSettings& r) {
    r.Angle -= 90;
    if (r.Angle == -360) r.Angle = 0;
}
void TurnRight(RowSettings& r) {
    r.Angle += 90;
    if (r.Angle == 360) r.Angle = 0;
}
void FlipRow(RowSettings& r) {
    r.FlipScaleX = r.FlipScaleX == 0 ? 1 : 0;
    r.FlipScaleY = r.FlipScaleY == 0 ? -1 : 0;
}
void MirrorRow(RowSettings& r) {
    r.MirrorScaleX = r.MirrorScaleX == 0 ? -1 : 0;
    r.MirrorScaleY = r.MirrorScaleY == 0 ? 1 : 0;
}

// A filter: an item in the Filters menu and one in the pop-up menu's
// Filters submenu, no speed button.
constexpr EditCommand FilterRow(EditId id, qint32 index, const char* name, const char* mainItem,
                                const char* popupItem, const char* textKey = nullptr) {
    return {.id = id,
            .kind = EditKind::Filter,
            .filter = index,
            .textKey = textKey,
            .designText = name,
            .mainPlace = MainPlace::Filters,
            .mainItem = mainItem,
            .popupPlace = PopupPlace::Filters,
            .popupItem = popupItem};
}

// An orientation command: an item in the Edit menu, one among the pop-up
// menu's turns, and a speed button under the preview.
constexpr EditCommand TurnRow(EditId id, void (*change)(RowSettings&), const char* textKey,
                              const char* designText, const char* mainItem, const char* popupItem,
                              const char* speedButton, const char* themeIcon, Glyph glyph) {
    return {.id = id,
            .kind = EditKind::Orientation,
            .change = change,
            .textKey = textKey,
            .designText = designText,
            .mainPlace = MainPlace::Edit,
            .mainItem = mainItem,
            .popupPlace = PopupPlace::Turns,
            .popupItem = popupItem,
            .speedButton = speedButton,
            .themeIcon = themeIcon,
            .glyph = glyph};
}

constexpr EditCommand kTable[] = {
    TurnRow(EditId::TurnLeft, &TurnLeft, "RotateLeft90MenuLng", "Повернуть влево на 90°", "G1",
            "N902", "LeftRotateSpeedButton", "object-rotate-left", Glyph::RotateLeft),
    TurnRow(EditId::TurnRight, &TurnRight, "RotateRight90MenuLng", "Повернуть вправо на 90°",
            "N901", "N903", "RightRotateSpeedButton", "object-rotate-right", Glyph::RotateRight),
    // Two blanks before "вниз", as the menu has always had them.
    TurnRow(EditId::Flip, &FlipRow, "MirrorTBMenuLng", "Зеркально отразить (сверху  вниз)", "N5",
            "N19", "Scale", "object-flip-vertical", Glyph::FlipVertical),
    TurnRow(EditId::Mirror, &MirrorRow, "MirrorLRMenuLng", "Зеркально отразить (слева направо)",
            "N6", "N20", "ReflectionButton", "object-flip-horizontal", Glyph::MirrorHorizontal),
    FilterRow(EditId::NoFilter, 0, "Без фильтра", "NoFilterButton", "N33", "NoFiltersMenuLng"),
    FilterRow(EditId::Laplace, 1, "Laplace", "LaplaceFilterButton", "Laplace1"),
    FilterRow(EditId::Hipass, 2, "Hipass", "HipassFilterButton", "Hipass1"),
    FilterRow(EditId::FindEdges, 3, "Find edges", "FindEdgesFilterButton", "Findedges1"),
    FilterRow(EditId::Sharpen, 4, "Sharpen", "SharpenFilterButton", "Sharpen1"),
    FilterRow(EditId::EdgeEnhance, 5, "Edge enhance", "EdgeEnhanceFilterButton", "Edgeenhance1"),
    FilterRow(EditId::ColorEmboss, 6, "Color emboss", "ColorEmbossFilterButton", "Coloremboss1"),
    FilterRow(EditId::Soften, 7, "Soften", "SoftenFilterButton", "Soften1"),
    FilterRow(EditId::Blur, 8, "Blur", "BlurFilterButton", "Blur1"),
    FilterRow(EditId::SoftenLess, 9, "Soften (less)", "SoftenLessFilterButton", "Softenless1"),
    {.id = EditId::Watermark,
     .kind = EditKind::Watermark,
     .textKey = "WatermarkLng",
     .designText = "Наложить водяной знак",
     .popupPlace = PopupPlace::Marks,
     .popupItem = "N37"},
};

// Each row stands at its id's place, so that a row is found by its id.
constexpr bool RowsInIdOrder() {
    if (std::size(kTable) != size_t(kEditCommandCount)) return false;
    for (size_t i = 0; i < std::size(kTable); ++i)
        if (size_t(kTable[i].id) != i) return false;
    return true;
}
static_assert(RowsInIdOrder());

} // namespace

std::span<const EditCommand> EditCommandTable() {
    return kTable;
}

const EditCommand& EditCommandOf(EditId id) {
    return kTable[size_t(id)];
}

const EditCommand* FilterCommandOf(qint32 filter) {
    for (const EditCommand& c : kTable)
        if (c.kind == EditKind::Filter && c.filter == filter) return &c;
    return nullptr;
}

EditCommands::EditCommands(QObject* parent) : QObject(parent) {}

QAction* EditCommands::MakeItem(const EditCommand& c, QMenu* menu, const char* name) {
    QAction* a = menu->addAction(QString::fromUtf8(c.designText));
    a->setObjectName(QLatin1String(name));
    // A filter item shows, by its tick, which filter the row has.
    a->setCheckable(c.kind == EditKind::Filter);
    connect(a, &QAction::triggered, this, [this, id = c.id] { emit triggered(id); });
    return a;
}

void EditCommands::AddTo(MainPlace place, QMenu* menu) {
    for (const EditCommand& c : kTable)
        if (c.mainPlace == place && place != MainPlace::None)
            made_[size_t(c.id)].main = MakeItem(c, menu, c.mainItem);
}

void EditCommands::AddTo(PopupPlace place, QMenu* menu) {
    for (const EditCommand& c : kTable)
        if (c.popupPlace == place && place != PopupPlace::None)
            made_[size_t(c.id)].popup = MakeItem(c, menu, c.popupItem);
}

std::vector<QPushButton*> EditCommands::MakeSpeedButtons(QWidget* parent, int languageIndex,
                                                         const QColor& ink) {
    std::vector<QPushButton*> buttons;
    for (const EditCommand& c : kTable) {
        if (!c.speedButton) continue;
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(c.speedButton));
        b->setFlat(true);
        b->setIconSize(QSize(16, 16));
        b->setIcon(QIcon::fromTheme(QLatin1String(c.themeIcon), DrawnGlyph(c.glyph, ink)));
        // A button that shows only a picture is named by its hint.
        SetPictureHint(b, LangText(c.textKey, languageIndex));
        connect(b, &QPushButton::clicked, this, [this, id = c.id] { emit triggered(id); });
        made_[size_t(c.id)].button = b;
        buttons.push_back(b);
    }
    return buttons;
}

void EditCommands::SetEnabled(bool enabled) {
    for (const Made& m : made_) {
        if (m.main) m.main->setEnabled(enabled);
        if (m.popup) m.popup->setEnabled(enabled);
        if (m.button) m.button->setEnabled(enabled);
    }
}

void EditCommands::Retext(int languageIndex) {
    for (const EditCommand& c : kTable) {
        if (!c.textKey) continue; // the filter names stay
        const QString text = LangText(c.textKey, languageIndex);
        const Made& m = made_[size_t(c.id)];
        if (m.main) m.main->setText(text);
        if (m.popup) m.popup->setText(text);
        if (m.button) SetPictureHint(m.button, text);
    }
}

void EditCommands::ClearMarks() {
    for (const EditCommand& c : kTable) {
        if (c.kind != EditKind::Filter) continue;
        const Made& m = made_[size_t(c.id)];
        if (m.main) m.main->setChecked(false);
        if (m.popup) m.popup->setChecked(false);
    }
}

void EditCommands::Mark(qint32 filter) {
    const EditCommand* c = FilterCommandOf(filter);
    if (!c) return;
    const Made& m = made_[size_t(c->id)];
    if (m.main) m.main->setChecked(true);
    if (m.popup) m.popup->setChecked(true);
}

} // namespace pixolt
