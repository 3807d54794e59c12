#include "app/ui/SizeModeControls.h"

#include "job/Job.h"
#include "lang/Language.h"
#include "lang/ui/Retexting.h"
#include "platform/Desktop.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace pixolt {

namespace {

// The column right of the format and standard-size lists (which end at 380),
// its rows level with the rows of the size rules' controls, its right edge the
// folder button's at the window's smallest size.
constexpr int kColumnX = 392;
constexpr int kRight = 618;
constexpr int kModeRow = 24;
constexpr int kAnchorRow = 51;
constexpr int kPadRow = 88;
constexpr int kNumberRow = 118;
constexpr int kRowHeight = 21;
constexpr int kNumberWidth = 56;

// The mode list's texts in SizeMode's order.
constexpr const char* kModeKeys[] = {
    "SizeModeRulesLng",   "SizeModeFitLng",      "SizeModeFillLng",      "SizeModePadLng",
    "SizeModePercentLng", "SizeModeLongEdgeLng", "SizeModeShortEdgeLng", "SizeModeMegapixelsLng"};

// The anchors as the nine positions read, row by row from the top left, then
// the one that looks for detail; the logo's position names serve them.
struct AnchorItem {
    Anchor anchor;
    const char* key;
};
constexpr AnchorItem kAnchorItems[] = {
    {Anchor::TopLeft, "LogoTopLeftLng"},         {Anchor::Top, "LogoTopLng"},
    {Anchor::TopRight, "LogoTopRightLng"},       {Anchor::Left, "LogoLeftLng"},
    {Anchor::Centre, "LogoCenterLng"},           {Anchor::Right, "LogoRightLng"},
    {Anchor::BottomLeft, "LogoBottomLeftLng"},   {Anchor::Bottom, "LogoBottomLng"},
    {Anchor::BottomRight, "LogoBottomRightLng"}, {Anchor::Attention, "AnchorAttentionLng"}};
constexpr int kAttentionItem = 9;

// A decimal number as typed, with a point or (Russian habit) a comma.
std::optional<double> ParseDecimal(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (t.isEmpty() || !ok) return std::nullopt;
    return v;
}

std::optional<double> InRange(std::optional<double> v, double above, double atMost) {
    if (v && *v > above && *v <= atMost) return v;
    return std::nullopt;
}

QString NumberText(double v) {
    return QString::number(v, 'g', 12);
}

} // namespace

SizeModeControls::SizeModeControls(QWidget* group, const RuleControls& rules)
    : QObject(group), rules_(rules) {
    const auto ru = [](const char* key) { return LangText(key, kRussian); };
    auto label = [group](const char* name, const QString& text, int y) {
        auto* l = new QLabel(text, group);
        l->setObjectName(QLatin1String(name));
        l->move(kColumnX, y + 3);
        l->adjustSize();
        return l;
    };
    auto number = [group](const char* name, const char* pattern) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));
        e->resize(kNumberWidth, kRowHeight);
        return e;
    };
    constexpr const char* kDecimal = "[0-9]{0,5}([.,][0-9]{0,3})?";

    SizeModeLabel = label("SizeModeLabel", ru("SizeModeLng"), kModeRow);
    SizeModeComboBox = new QComboBox(group);
    SizeModeComboBox->setObjectName(QStringLiteral("SizeModeComboBox"));
    for (const char* key : kModeKeys)
        SizeModeComboBox->addItem(ru(key));
    SizeModeLabel->setBuddy(SizeModeComboBox);

    AnchorLabel = label("AnchorLabel", ru("AnchorLng"), kAnchorRow);
    AnchorComboBox = new QComboBox(group);
    AnchorComboBox->setObjectName(QStringLiteral("AnchorComboBox"));
    for (const AnchorItem& item : kAnchorItems)
        AnchorComboBox->addItem(ru(item.key), int(item.anchor));
    AnchorComboBox->setCurrentIndex(AnchorComboBox->findData(int(Anchor::Centre)));
    AnchorLabel->setBuddy(AnchorComboBox);

    PadColorLabel = label("PadColorLabel", ru("PadColorLng"), kPadRow);
    PadColorButton = new QPushButton(group);
    PadColorButton->setObjectName(QStringLiteral("PadColorButton"));
    PadColorButton->setAccessibleName(ru("PadColorChooseLng"));
    PadColorButton->setToolTip(ru("PadColorChooseLng"));
    PadColorButton->resize(40, kRowHeight);
    PadColorLabel->setBuddy(PadColorButton);
    PadTransparentCheckBox = new QCheckBox(ru("PadTransparentLng"), group);
    PadTransparentCheckBox->setObjectName(QStringLiteral("PadTransparentCheckBox"));

    PercentLabel = label("PercentLabel", ru("PercentLng"), kNumberRow);
    PercentXEdit = number("PercentXEdit", kDecimal);
    PercentLabel->setBuddy(PercentXEdit);
    PercentByLabel = new QLabel(QStringLiteral("×"), group);
    PercentByLabel->setObjectName(QStringLiteral("PercentByLabel"));
    PercentYEdit = number("PercentYEdit", kDecimal);
    EdgeLabel = label("EdgeLabel", ru("EdgeLng"), kNumberRow);
    EdgeEdit = number("EdgeEdit", "[0-9]{0,5}");
    EdgeLabel->setBuddy(EdgeEdit);
    MegapixelsLabel = label("MegapixelsLabel", ru("MegapixelsLng"), kNumberRow);
    MegapixelsEdit = number("MegapixelsEdit", kDecimal);
    MegapixelsLabel->setBuddy(MegapixelsEdit);

    Show(SizeRules{});
    LayOutCaptions();
    WidenLists();

    connect(SizeModeComboBox, &QComboBox::currentIndexChanged, this, [this] {
        FollowMode();
        emit changed();
    });
    connect(AnchorComboBox, &QComboBox::currentIndexChanged, this, &SizeModeControls::changed);
    connect(PadColorButton, &QPushButton::clicked, this, &SizeModeControls::ChoosePadColor);
    connect(PadTransparentCheckBox, &QCheckBox::toggled, this, [this] {
        FollowMode();
        emit changed();
    });
    for (QLineEdit* e : {PercentXEdit, PercentYEdit, EdgeEdit, MegapixelsEdit})
        connect(e, &QLineEdit::textChanged, this, &SizeModeControls::changed);
}

void SizeModeControls::SetStandardSizes(QComboBox* list) {
    rules_.standardSizes = list;
    FollowMode();
}

SizeMode SizeModeControls::Mode() const {
    const int i = SizeModeComboBox->currentIndex();
    return i >= 0 && i < int(std::size(kModeKeys)) ? SizeMode(i) : SizeMode::Rules;
}

std::string_view SizeModeControls::ReadInto(SizeRules& size) const {
    const SizeMode mode = Mode();
    size.mode = mode;
    size.anchor = Anchor(AnchorComboBox->currentData().toInt());
    size.padColor = PadTransparentCheckBox->isChecked() ? kTransparentPad : padColor_;

    bool missing = false;
    // A number the mode uses is 0 when its field holds none; one it does
    // not use keeps what the job has.
    const auto take = [&missing](std::optional<double> v, bool used, auto& field) {
        if (v)
            field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
        else if (used) {
            field = 0;
            missing = true;
        }
    };
    const auto x = InRange(ParseDecimal(PercentXEdit->text()), 0, kMaxPercent);
    const auto y = PercentYEdit->text().trimmed().isEmpty()
                       ? x
                       : InRange(ParseDecimal(PercentYEdit->text()), 0, kMaxPercent);
    take(x, mode == SizeMode::Percent, size.percentX);
    take(y, mode == SizeMode::Percent, size.percentY);
    const auto edge = InRange(ParseDecimal(EdgeEdit->text()), 0, kMaxJobSide);
    take(edge && *edge == std::floor(*edge) ? edge : std::nullopt,
         mode == SizeMode::LongEdge || mode == SizeMode::ShortEdge, size.edge);
    take(InRange(ParseDecimal(MegapixelsEdit->text()), 0, kMaxMegapixels),
         mode == SizeMode::Megapixels, size.megapixels);
    return missing ? "FailModeNumberLng" : "";
}

void SizeModeControls::Show(const SizeRules& size) {
    const QSignalBlocker quiet(this);
    SizeModeComboBox->setCurrentIndex(int(size.mode));
    const int anchor = AnchorComboBox->findData(int(size.anchor));
    if (anchor >= 0) AnchorComboBox->setCurrentIndex(anchor);
    PadTransparentCheckBox->setChecked(size.padColor == kTransparentPad);
    if (size.padColor != kTransparentPad) SetPadColor(size.padColor);
    PercentXEdit->setText(NumberText(size.percentX));
    PercentYEdit->setText(size.percentY == size.percentX ? QString() : NumberText(size.percentY));
    EdgeEdit->setText(QString::number(size.edge));
    MegapixelsEdit->setText(NumberText(size.megapixels));
    FollowMode();
}

void SizeModeControls::SetPadColor(QRgb color) {
    padColor_ = color | 0xff000000u;
    QPixmap swatch(24, 10);
    swatch.fill(QColor::fromRgb(padColor_));
    PadColorButton->setIcon(swatch);
    PadColorButton->setIconSize(swatch.size());
    emit changed();
}

void SizeModeControls::ChoosePadColor() {
    QColor color = QColor::fromRgb(padColor_);
    if (CurrentDesktop().ChooseColor(PadColorButton->window(), color)) SetPadColor(color.rgb());
}

void SizeModeControls::FollowMode() {
    const SizeMode mode = Mode();
    const bool rules = mode == SizeMode::Rules;
    const bool box = rules || UsesBox(mode);
    rules_.width->setEnabled(box);
    rules_.height->setEnabled(box);
    rules_.keepProportions->setEnabled(rules);
    rules_.fixedHeight->setEnabled(rules);
    if (rules_.standardSizes) rules_.standardSizes->setEnabled(box);

    const bool anchored = mode == SizeMode::Fill || mode == SizeMode::Pad;
    AnchorLabel->setEnabled(anchored);
    AnchorComboBox->setEnabled(anchored);
    // Only fill looks for the detailed part; pad puts such a picture in the centre.
    if (auto* items = qobject_cast<QStandardItemModel*>(AnchorComboBox->model()))
        items->item(kAttentionItem)->setEnabled(mode == SizeMode::Fill);
    const bool pad = mode == SizeMode::Pad;
    PadColorLabel->setEnabled(pad);
    PadTransparentCheckBox->setEnabled(pad);
    PadColorButton->setEnabled(pad && !PadTransparentCheckBox->isChecked());

    const bool percent = mode == SizeMode::Percent;
    const bool edge = mode == SizeMode::LongEdge || mode == SizeMode::ShortEdge;
    const bool megapixels = mode == SizeMode::Megapixels;
    for (QWidget* w : {static_cast<QWidget*>(PercentLabel), static_cast<QWidget*>(PercentXEdit),
                       static_cast<QWidget*>(PercentByLabel), static_cast<QWidget*>(PercentYEdit)})
        w->setVisible(percent);
    EdgeLabel->setVisible(edge);
    EdgeEdit->setVisible(edge);
    MegapixelsLabel->setVisible(megapixels);
    MegapixelsEdit->setVisible(megapixels);
}

void SizeModeControls::Retext(int languageIndex) {
    auto t = [languageIndex](const char* key) { return LangText(key, languageIndex); };
    SetLabel(SizeModeLabel, t("SizeModeLng"));
    SetLabel(AnchorLabel, t("AnchorLng"));
    SetLabel(PadColorLabel, t("PadColorLng"));
    SetLabel(PercentLabel, t("PercentLng"));
    SetLabel(EdgeLabel, t("EdgeLng"));
    SetLabel(MegapixelsLabel, t("MegapixelsLng"));
    SetButton(PadTransparentCheckBox, t("PadTransparentLng"));
    PadColorButton->setAccessibleName(t("PadColorChooseLng"));
    PadColorButton->setToolTip(t("PadColorChooseLng"));
    for (int i = 0; i < int(std::size(kModeKeys)); ++i)
        SizeModeComboBox->setItemText(i, t(kModeKeys[i]));
    for (int i = 0; i < int(std::size(kAnchorItems)); ++i)
        AnchorComboBox->setItemText(i, t(kAnchorItems[i].key));
    WidenLists();
}

// A list's items stay whole in its open list, however narrow the list.
void SizeModeControls::WidenLists() {
    for (QComboBox* list : {SizeModeComboBox, AnchorComboBox})
        list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 24);
}

void SizeModeControls::LayOutCaptions() {
    for (QLabel* l :
         {SizeModeLabel, AnchorLabel, PadColorLabel, PercentLabel, EdgeLabel, MegapixelsLabel})
        l->adjustSize();
    const int fieldX =
        kColumnX +
        std::max({SizeModeLabel->width(), AnchorLabel->width(), PadColorLabel->width()}) + 6;
    SizeModeComboBox->setGeometry(fieldX, kModeRow, kRight - fieldX, kRowHeight);
    AnchorComboBox->setGeometry(fieldX, kAnchorRow, kRight - fieldX, kRowHeight);
    PadColorButton->move(fieldX, kPadRow);
    PadTransparentCheckBox->adjustSize();
    PadTransparentCheckBox->move(fieldX + PadColorButton->width() + 8,
                                 kPadRow + (kRowHeight - PadTransparentCheckBox->height()) / 2);
    const auto after = [](const QWidget* w, int gap) { return w->x() + w->width() + gap; };
    PercentXEdit->move(after(PercentLabel, 6), kNumberRow);
    PercentByLabel->adjustSize();
    PercentByLabel->move(after(PercentXEdit, 4), kNumberRow + 3);
    PercentYEdit->move(after(PercentByLabel, 4), kNumberRow);
    EdgeEdit->move(after(EdgeLabel, 6), kNumberRow);
    MegapixelsEdit->move(after(MegapixelsLabel, 6), kNumberRow);
}

} // namespace pixolt
