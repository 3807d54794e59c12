#pragma once

#include "convert/TargetSize.h"

#include <QObject>
#include <QRgb>

#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pixolt {

// The job group's sizing modes beside the width and height rules: the mode
// list, fill's and pad's anchor, pad's border colour, and the numbers of
// percent, long or short edge and megapixels. Fit, fill and pad take their
// box from the width and height fields. The controls stand in the group's
// right-hand part, clear of the size rules' own controls; each is enabled, or shown,
// while its mode uses it, and the rules' own controls only while theirs do.
class SizeModeControls : public QObject {
    Q_OBJECT
public:
    // The rules' controls the modes enable and disable.
    struct RuleControls {
        QLineEdit* width;
        QLineEdit* height;
        QCheckBox* keepProportions;
        QCheckBox* fixedHeight;
        QComboBox* standardSizes;
    };
    SizeModeControls(QWidget* group, const RuleControls& rules);
    // The standard-size list, made after the modes' controls (it follows
    // them in the keyboard order).
    void SetStandardSizes(QComboBox* list);

    QLabel* SizeModeLabel = nullptr;
    QComboBox* SizeModeComboBox = nullptr; // items in SizeMode's order
    QLabel* AnchorLabel = nullptr;
    QComboBox* AnchorComboBox = nullptr; // each item carries its Anchor
    QLabel* PadColorLabel = nullptr;
    QPushButton* PadColorButton = nullptr; // shows the colour; a click chooses one
    QCheckBox* PadTransparentCheckBox = nullptr;
    QLabel* PercentLabel = nullptr;
    QLineEdit* PercentXEdit = nullptr; // of the width, or of both sides
    QLabel* PercentByLabel = nullptr;
    QLineEdit* PercentYEdit = nullptr; // of the height; empty: as the width's
    QLabel* EdgeLabel = nullptr;
    QLineEdit* EdgeEdit = nullptr;
    QLabel* MegapixelsLabel = nullptr;
    QLineEdit* MegapixelsEdit = nullptr;

    SizeMode Mode() const;
    // Writes the mode and its numbers into `size`. A number of the chosen
    // mode that its field does not hold gives a catalogue key (the value
    // read is then 0, which no output can be made of); a field the mode does
    // not use keeps the value `size` has when it holds no number.
    std::string_view ReadInto(SizeRules& size) const;
    void Show(const SizeRules& size);
    // The opaque colour the button shows (kept while the border is transparent).
    QRgb PadColor() const { return padColor_; }
    void SetPadColor(QRgb color);

    void Retext(int languageIndex);
    // Each row's control starts after the widest caption of the column.
    void LayOutCaptions();

signals:
    // Any control of the modes changed what the job's size is.
    void changed();

private:
    // Enables and shows the controls as the chosen mode uses them.
    void FollowMode();
    void ChoosePadColor();
    void WidenLists();

    RuleControls rules_;
    QRgb padColor_ = 0xffffffff;
};

} // namespace pixolt
