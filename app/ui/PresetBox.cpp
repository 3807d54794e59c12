#include "app/ui/PresetBox.h"

#include "lang/Language.h"
#include "lang/ui/Retexting.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pixolt {

namespace {
constexpr int kHeight = 23;
constexpr int kListWidth = 170;
constexpr int kNoPresetItem = 0;
} // namespace

PresetBox::PresetBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PresetBox"));
    const auto ru = [](const char* key) { return LangText(key, kRussian); };
    PresetLabel = new QLabel(ru("PresetLng"), this);
    PresetLabel->setObjectName(QStringLiteral("PresetLabel"));
    PresetComboBox = new QComboBox(this);
    PresetComboBox->setObjectName(QStringLiteral("PresetComboBox"));
    PresetComboBox->addItem(ru("PresetNoneLng"));
    PresetLabel->setBuddy(PresetComboBox);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    PresetSaveButton = button("PresetSaveButton", ru("PresetSaveLng"));
    PresetRenameButton = button("PresetRenameButton", ru("PresetRenameLng"));
    PresetDeleteButton = button("PresetDeleteButton", ru("DeleteFileMenuLng"));
    LayOutCaptions();
    FollowChoice();

    // A change through the accessibility interface only changes the index;
    // a pick by hand also names the preset when it is the one chosen already
    // (to take it again after changes), and after a change it follows that
    // change at once: the preset is then taken once.
    connect(PresetComboBox, &QComboBox::currentIndexChanged, this, [this] {
        FollowChoice();
        indexJustChanged_ = true;
        QTimer::singleShot(0, this, [this] { indexJustChanged_ = false; });
        if (!Current().isEmpty()) emit presetChosen(Current());
    });
    connect(PresetComboBox, &QComboBox::activated, this, [this] {
        if (std::exchange(indexJustChanged_, false)) return;
        if (!Current().isEmpty()) emit presetChosen(Current());
    });
    connect(PresetSaveButton, &QPushButton::clicked, this, &PresetBox::saveClicked);
    connect(PresetRenameButton, &QPushButton::clicked, this, &PresetBox::renameClicked);
    connect(PresetDeleteButton, &QPushButton::clicked, this, &PresetBox::deleteClicked);
}

void PresetBox::ShowNames(const QStringList& names, const QString& current) {
    const QSignalBlocker quiet(PresetComboBox);
    while (PresetComboBox->count() > 1)
        PresetComboBox->removeItem(1);
    PresetComboBox->addItems(names);
    const int at = current.isEmpty() ? -1 : PresetComboBox->findText(current, Qt::MatchExactly);
    PresetComboBox->setCurrentIndex(at > 0 ? at : kNoPresetItem);
    FollowChoice();
}

QString PresetBox::Current() const {
    const int i = PresetComboBox->currentIndex();
    return i > kNoPresetItem ? PresetComboBox->itemText(i) : QString();
}

void PresetBox::FollowChoice() {
    const bool chosen = PresetComboBox->currentIndex() > kNoPresetItem;
    PresetRenameButton->setEnabled(chosen);
    PresetDeleteButton->setEnabled(chosen);
}

void PresetBox::Retext(int languageIndex) {
    auto t = [languageIndex](const char* key) { return LangText(key, languageIndex); };
    SetLabel(PresetLabel, t("PresetLng"));
    SetItems(PresetComboBox, {{kNoPresetItem, t("PresetNoneLng")}});
    SetButton(PresetSaveButton, t("PresetSaveLng"));
    SetButton(PresetRenameButton, t("PresetRenameLng"));
    SetButton(PresetDeleteButton, t("DeleteFileMenuLng"));
}

// The caption, the list after it and the buttons after the list, each
// button as wide as its text needs in the language of the moment.
void PresetBox::LayOutCaptions() {
    PresetLabel->adjustSize();
    PresetLabel->move(0, (kHeight - PresetLabel->height()) / 2);
    int x = PresetLabel->width() + 4;
    PresetComboBox->setGeometry(x, 1, kListWidth, kHeight - 2);
    x += kListWidth + 6;
    for (QPushButton* b : {PresetSaveButton, PresetRenameButton, PresetDeleteButton}) {
        const int w = std::max(75, b->sizeHint().width());
        b->setGeometry(x, 0, w, kHeight);
        x += w + 4;
    }
    resize(x - 4, kHeight);
}

} // namespace pixolt
