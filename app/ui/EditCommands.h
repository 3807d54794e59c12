#pragma once

#include "app/ui/SpeedButtonGlyph.h"
#include "imageops/RowSettings.h"

#include <QObject>

#include <array>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace pixolt {

// The per-image edits: one row of one table each, from which the menu items,
// the pop-up menu's items and the preview's speed buttons are made, enabled,
// re-texted and run. A new edit is one more row here, with what it does to
// the row's record.

enum class EditId {
    TurnLeft,
    TurnRight,
    Flip,
    Mirror,
    NoFilter,
    Laplace,
    Hipass,
    FindEdges,
    Sharpen,
    EdgeEnhance,
    ColorEmboss,
    Soften,
    Blur,
    SoftenLess,
    Watermark,
};
inline constexpr int kEditCommandCount = int(EditId::Watermark) + 1;

enum class EditKind {
    Orientation, // changes the row's turn or flips, then draws the preview again
    Filter,      // chooses the row's filter and marks it in both menus
    Watermark,   // edits the row's watermark in its own window
};

// Where a command shows in the main menu and in the list's pop-up menu.
enum class MainPlace { None, Edit, Filters };
enum class PopupPlace { None, Marks, Filters, Turns };

struct EditCommand {
    EditId id;
    EditKind kind;
    // What an orientation command does to the row's record.
    void (*change)(RowSettings&) = nullptr;
    // The filter index a filter command chooses.
    qint32 filter = 0;
    // Its text's catalogue key; none for the filter names, which are the
    // same words in every language.
    const char* textKey = nullptr;
    // The text the items carry until a language is applied.
    const char* designText = nullptr;
    MainPlace mainPlace = MainPlace::None;
    const char* mainItem = nullptr; // object name of the main menu's item
    PopupPlace popupPlace = PopupPlace::None;
    const char* popupItem = nullptr; // object name of the pop-up menu's item
    // The preview's speed button: object name, theme icon, drawn picture.
    const char* speedButton = nullptr;
    const char* themeIcon = nullptr;
    Glyph glyph = Glyph::None;
};

// The table, in the order the items stand in each menu.
std::span<const EditCommand> EditCommandTable();
const EditCommand& EditCommandOf(EditId id);
// The filter command of a filter index, or null.
const EditCommand* FilterCommandOf(qint32 filter);

// The controls made from the table; each reports `triggered` with its row.
class EditCommands : public QObject {
    Q_OBJECT
public:
    explicit EditCommands(QObject* parent);

    // Adds the items of the commands shown in a place to `menu`, in table order.
    void AddTo(MainPlace place, QMenu* menu);
    void AddTo(PopupPlace place, QMenu* menu);
    // Makes the speed buttons, children of `parent`, in table order, with
    // their hints in a language and their pictures drawn in `ink` where the
    // icon theme has none. The caller places them.
    std::vector<QPushButton*> MakeSpeedButtons(QWidget* parent, int languageIndex,
                                               const QColor& ink);

    QAction* MainItem(EditId id) const { return made_[size_t(id)].main; }
    QAction* PopupItem(EditId id) const { return made_[size_t(id)].popup; }
    QPushButton* SpeedButton(EditId id) const { return made_[size_t(id)].button; }

    // Every control of every command at once.
    void SetEnabled(bool enabled);
    void Retext(int languageIndex);
    // Unticks every filter item of both menus; ticks the two of one filter.
    void ClearMarks();
    void Mark(qint32 filter);

signals:
    void triggered(pixolt::EditId id);

private:
    struct Made {
        QAction* main = nullptr;
        QAction* popup = nullptr;
        QPushButton* button = nullptr;
    };
    QAction* MakeItem(const EditCommand& c, QMenu* menu, const char* name);
    std::array<Made, kEditCommandCount> made_{};
};

} // namespace pixolt
