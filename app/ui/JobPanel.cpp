#include "app/ui/JobPanel.h"

#include "app/ui/OutputSetDialog.h"
#include "app/ui/PresetBox.h"
#include "app/ui/SizeModeControls.h"

#include "convert/JobValidation.h"
#include "imaging/Formats.h"
#include "job/Job.h"
#include "lang/Language.h"
#include "lang/ui/Retexting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>

namespace pixolt {

namespace {

// Width and height of the standard sizes, by list index; 0, 1 and 2 are
// handled apart (no change, original size, the screen).
struct StandardSize {
    int width;
    int height;
};
constexpr StandardSize kStandardSizes[26] = {
    {0, 0},       {0, 0},      {0, 0},       {320, 200},   {640, 480},   {800, 600},   {1024, 768},
    {1200, 900},  {1280, 800}, {1600, 1280}, {1920, 1200}, {2048, 1536}, {220, 176},   {320, 240},
    {480, 320},   {480, 320},  {960, 640},   {1136, 640},  {1134, 750},  {1920, 1080}, {1024, 768},
    {2048, 1536}, {480, 272},  {1920, 720},  {1920, 1080}, {1024, 768}};
constexpr int kNoChangeItem = 0;
constexpr int kOriginalSizeItem = 1;
constexpr int kScreenItem = 2;

// The primary screen's size in its own pixels (not the scaled units of a
// high-density display); empty without a screen.
QSize ScreenPixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSize logical = screen->size();
    const qreal ratio = screen->devicePixelRatio();
    return {qRound(logical.width() * ratio), qRound(logical.height() * ratio)};
}

} // namespace

JobPanel::JobPanel(QWidget* parent) : QGroupBox(QStringLiteral("Информация"), parent) {
    setObjectName(QStringLiteral("InformationGroupBox"));
    setGeometry(311, 164, 634, 272);

    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto digits = [this](const char* name, const QString& text, int x, int y) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        // Four digits by hand; a screen's five-digit width is set whole.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
        e->setGeometry(x, y, 60, 21);
        return e;
    };

    Label1 = label("Label1", QStringLiteral("Ширина"), 16, 27);
    WidthImage = digits("WidthImage", QStringLiteral("1280"), 80, 24);
    Label1->setBuddy(WidthImage);
    Label2 = label("Label2", QStringLiteral("Высота"), 16, 54);
    HeightImage = digits("HeightImage", QStringLiteral("1024"), 80, 51);
    Label2->setBuddy(HeightImage);

    ProportionalCheckBox = new QCheckBox(QStringLiteral("Сохранять соотношение сторон"), this);
    ProportionalCheckBox->setObjectName(QStringLiteral("ProportionalCheckBox"));
    ProportionalCheckBox->move(160, 26);
    ProportionalCheckBox->adjustSize();
    FixedHeightCheckBox = new QCheckBox(QStringLiteral("Фиксированная высота"), this);
    FixedHeightCheckBox->setObjectName(QStringLiteral("FixedHeightCheckBox"));
    FixedHeightCheckBox->move(160, 53);
    FixedHeightCheckBox->adjustSize();

    Modes = new SizeModeControls(
        this, {WidthImage, HeightImage, ProportionalCheckBox, FixedHeightCheckBox, nullptr});

    Label4 = label("Label4", QStringLiteral("Установить размер:"), 16, 92);
    ChangeImageComboBox = new QComboBox(this);
    ChangeImageComboBox->setObjectName(QStringLiteral("ChangeImageComboBox"));
    ChangeImageComboBox->addItems({QStringLiteral("Выбрать станартный размер"),
                                   QStringLiteral("Оригинальный размер"),
                                   QStringLiteral("Размер экрана"),
                                   QStringLiteral("320x200"),
                                   QStringLiteral("640x480"),
                                   QStringLiteral("800x600"),
                                   QStringLiteral("1024x768"),
                                   QStringLiteral("1200x900"),
                                   QStringLiteral("1280x800"),
                                   QStringLiteral("1600x1200"),
                                   QStringLiteral("1920x1200"),
                                   QStringLiteral("2048x1536"),
                                   QStringLiteral("iPod 220x176"),
                                   QStringLiteral("iPod Classic/Nano 320x240"),
                                   QStringLiteral("iPod Touch 480x320"),
                                   QStringLiteral("iPhone 480x320"),
                                   QStringLiteral("iPhone 4/4S 960x640"),
                                   QStringLiteral("iPhone 5/5S 1136x640"),
                                   QStringLiteral("iPhone 6 1334x750"),
                                   QStringLiteral("iPhone 6 Plus 1920x1080"),
                                   QStringLiteral("iPad 1/2 1024x768"),
                                   QStringLiteral("iPad 3/4/Air/Air2 2048x1536"),
                                   QStringLiteral("Sony PSP 480x272"),
                                   QStringLiteral("HD TV 1920x720"),
                                   QStringLiteral("HD TV 1920x1080"),
                                   QStringLiteral("EMail 1024x768")});
    ChangeImageComboBox->setGeometry(Label4->x() + Label4->width() + 4, 88, 300, 21);
    Label4->setBuddy(ChangeImageComboBox);
    Modes->SetStandardSizes(ChangeImageComboBox);

    Label3 = label("Label3", QStringLiteral("Формат изображения:"), 16, 122);
    OutputImageComboBox = new QComboBox(this);
    OutputImageComboBox->setObjectName(QStringLiteral("OutputImageComboBox"));
    // Items in the order of the output numbers, each carrying its number;
    // "same as the source" (8) stands between ICO and the later formats.
    const auto addSource = [this] {
        OutputImageComboBox->addItem(QStringLiteral("Как у исходного изображения"),
                                     kSourceFormatIndex);
    };
    for (const OutputFormat& f : OutputFormats()) {
        if (f.number > kSourceFormatIndex && OutputImageComboBox->findData(kSourceFormatIndex) < 0)
            addSource();
        OutputImageComboBox->addItem(QString::fromLatin1(f.itemText), f.number);
    }
    if (OutputImageComboBox->findData(kSourceFormatIndex) < 0) addSource();
    OutputImageComboBox->setGeometry(Label3->x() + Label3->width() + 4, 118, 300, 21);
    Label3->setBuddy(OutputImageComboBox);
    // Both lists end at the same right edge.
    const int right = 380;
    ChangeImageComboBox->setFixedWidth(right - ChangeImageComboBox->x());
    OutputImageComboBox->setFixedWidth(right - OutputImageComboBox->x());

    // Between the lists and the folder, clear of both.
    Presets = new PresetBox(this);
    Presets->move(16, 151);

    // After the presets in the keyboard order. Under the sizing modes'
    // column, right of the folder's caption and above its field: the one
    // place of the group left free at its smallest size.
    OutputsButton = new QPushButton(this);
    OutputsButton->setObjectName(QStringLiteral("OutputsButton"));
    ShowOutputCount();

    SaveFolderLabel = label("SaveFolderLabel", QStringLiteral("Сохранить изображение: "), 16, 190);
    SaveFolderLabeledEdit = new QLineEdit(this);
    SaveFolderLabeledEdit->setObjectName(QStringLiteral("SaveFolderLabeledEdit"));
    SaveFolderLabeledEdit->setReadOnly(true);
    SaveFolderLabeledEdit->setGeometry(16, 206, 569, 21);
    SaveFolderLabel->setBuddy(SaveFolderLabeledEdit);

    SaveFolderButton = new QPushButton(QStringLiteral("..."), this);
    SaveFolderButton->setObjectName(QStringLiteral("SaveFolderButton"));
    SaveFolderButton->setGeometry(591, 206, 21, 21);
    SaveFolderButton->setAccessibleName(QStringLiteral("Сохранить изображение"));

    ResizeButton = new QPushButton(QStringLiteral("Начать"), this);
    ResizeButton->setObjectName(QStringLiteral("ResizeButton"));
    ResizeButton->setGeometry(16, 233, 601, 25);

    // A pick by mouse or keyboard fires `activated`, also for the item already
    // chosen; a change through the accessibility interface only changes the
    // index. Both apply the size; doing so twice changes nothing.
    const auto applyChosen = [this] { ApplyStandardSize(ChangeImageComboBox->currentIndex()); };
    connect(ChangeImageComboBox, &QComboBox::activated, this, applyChosen);
    connect(ChangeImageComboBox, &QComboBox::currentIndexChanged, this, applyChosen);
    connect(OutputImageComboBox, &QComboBox::currentIndexChanged, this,
            &JobPanel::outputFormatChanged);
    connect(SaveFolderButton, &QPushButton::clicked, this, &JobPanel::saveFolderClicked);
    connect(ResizeButton, &QPushButton::clicked, this, &JobPanel::startClicked);
    connect(OutputsButton, &QPushButton::clicked, this, &JobPanel::outputsClicked);

    // Whatever changes how big the outputs are; a job shown says so once,
    // when all of it is shown.
    const auto sized = [this] {
        if (!showing_) emit sizeChanged();
    };
    for (QLineEdit* e : {WidthImage, HeightImage})
        connect(e, &QLineEdit::textChanged, this, sized);
    for (QCheckBox* c : {ProportionalCheckBox, FixedHeightCheckBox})
        connect(c, &QCheckBox::toggled, this, sized);
    connect(ChangeImageComboBox, &QComboBox::currentIndexChanged, this, sized);
    connect(Modes, &SizeModeControls::changed, this, sized);
}

std::string_view JobPanel::ReadInto(Job& job) const {
    const auto width = ParseSizeField(WidthImage->text());
    const auto height = ParseSizeField(HeightImage->text());
    job.size.width = width.value_or(0);
    job.size.height = height.value_or(0);
    job.size.keepProportions = ProportionalCheckBox->isChecked();
    job.size.fixedHeight = FixedHeightCheckBox->isChecked();
    job.size.originalSize = ChangeImageComboBox->currentIndex() == kOriginalSizeItem;
    job.formatIndex = OutputNumber();
    job.folder = SaveFolderLabeledEdit->text();
    job.outputs = outputs_;
    job.encoder.maxBytes = maxBytes_;
    job.encoder.keepIfSmaller = keepIfSmaller_;
    const std::string_view modeProblem = Modes->ReadInto(job.size);
    // The fields matter to the rules and to the modes that size against a box.
    const bool fields = job.size.mode == SizeMode::Rules || UsesBox(job.size.mode);
    if (fields && (!width || !height)) return "FailNoNumberLng";
    return modeProblem;
}

void JobPanel::Show(const Job& job) {
    showing_ = true;
    // The standard-size list states only "original size"; a standard size
    // chosen before stays chosen while the job keeps the fields' meaning.
    if (job.size.originalSize)
        ChangeImageComboBox->setCurrentIndex(kOriginalSizeItem);
    else if (ChangeImageComboBox->currentIndex() == kOriginalSizeItem)
        ChangeImageComboBox->setCurrentIndex(kNoChangeItem);
    WidthImage->setText(QString::number(job.size.width));
    HeightImage->setText(QString::number(job.size.height));
    ProportionalCheckBox->setChecked(job.size.keepProportions);
    FixedHeightCheckBox->setChecked(job.size.fixedHeight);
    const int item = OutputImageComboBox->findData(job.formatIndex);
    if (item >= 0) OutputImageComboBox->setCurrentIndex(item);
    SaveFolderLabeledEdit->setText(job.folder);
    Modes->Show(job.size);
    outputs_ = job.outputs;
    maxBytes_ = job.encoder.maxBytes;
    keepIfSmaller_ = job.encoder.keepIfSmaller;
    ShowOutputCount();
    showing_ = false;
    emit sizeChanged();
}

bool JobPanel::EditOutputs(const Job& job) {
    OutputSetDialog dialog(window(), job, languageIndex_);
    if (dialog.exec() != QDialog::Accepted) return false;
    outputs_ = dialog.Result().outputs;
    maxBytes_ = dialog.Result().encoder.maxBytes;
    keepIfSmaller_ = dialog.Result().encoder.keepIfSmaller;
    ShowOutputCount();
    return true;
}

// The button counts the job's own output with the set's; its width follows
// its text in the language of the moment, its right edge the modes' column's.
void JobPanel::ShowOutputCount() {
    OutputsButton->setText(
        LangText("OutputsButtonLng", languageIndex_).arg(int(outputs_.size()) + 1));
    QString tip = LangText("OutputsTipLng", languageIndex_);
    if (maxBytes_ > 0)
        tip += QLatin1Char('\n') +
               LangText("OutputsLimitTipLng", languageIndex_).arg((maxBytes_ + 1023) / 1024);
    OutputsButton->setToolTip(tip);
    const int width = std::max(90, OutputsButton->sizeHint().width());
    constexpr int kRight = 618;
    OutputsButton->setGeometry(kRight - width, 178, width, 23);
}

int JobPanel::OutputNumber() const {
    // Each item carries its output number ("same as the source" included).
    const QVariant format = OutputImageComboBox->currentData();
    return format.isValid() ? format.toInt() : -1;
}

void JobPanel::ApplyStandardSize(int index) {
    if (index < kScreenItem || index >= int(std::size(kStandardSizes))) return;
    StandardSize size = kStandardSizes[index];
    if (index == kScreenItem) {
        const QSize pixels = ScreenPixels();
        if (pixels.isEmpty()) return;
        size = {pixels.width(), pixels.height()};
    }
    // The fields' four-digit limit binds typing only (their validator): a
    // larger screen's width is written whole.
    WidthImage->setText(QString::number(size.width));
    HeightImage->setText(QString::number(size.height));
}

void JobPanel::ShowScreenSize() {
    const QSize s = ScreenPixels();
    if (!s.isEmpty())
        ChangeImageComboBox->setItemText(
            kScreenItem, ChangeImageComboBox->itemText(kScreenItem) +
                             QStringLiteral(" [%1x%2]").arg(s.width()).arg(s.height()));
}

void JobPanel::ShowRunning(bool running, int languageIndex) {
    ResizeButton->setText(
        LangText(running ? "StopConvertLng" : "StartConvertLVLng", languageIndex));
    ResizeButton->setEnabled(true);
}

void JobPanel::Retext(int languageIndex, bool running) {
    auto t = [languageIndex](const char* key) { return LangText(key, languageIndex); };
    setTitle(t("InformationLVLng"));
    SetLabel(Label1, t("WidthLVLng"));
    SetLabel(Label2, t("HeightLVLng"));
    SetLabel(Label4, t("SetSizeLVLng"));
    SetButton(ProportionalCheckBox, t("RatioLVLng"));
    SetButton(FixedHeightCheckBox, t("PredefinedHeightLVLng"));
    SetLabel(Label3, t("OutPutLVLng"));
    SetLabel(SaveFolderLabel, t("SaveImageLVLng"));
    SaveFolderButton->setAccessibleName(AccessibleFromCaption(t("SaveImageLVLng")));
    // The button stops a run under way.
    ResizeButton->setText(t(running ? "StopConvertLng" : "StartConvertLVLng"));

    // The lists; the screen size is the one of this moment, in the screen's
    // own pixels, as choosing the item writes it.
    const QSize screenSize = ScreenPixels();
    SetItems(ChangeImageComboBox,
             {{kNoChangeItem, t("StandartSizeLng")},
              {kOriginalSizeItem, t("OriginalSizeLng")},
              {kScreenItem,
               t("ScreenSizeLng") +
                   QStringLiteral("[%1x%2]").arg(screenSize.width()).arg(screenSize.height())}});
    SetItems(OutputImageComboBox,
             {{OutputImageComboBox->findData(kSourceFormatIndex), t("KeepOrgSizeLng")}});
    Modes->Retext(languageIndex);
    Presets->Retext(languageIndex);
    languageIndex_ = languageIndex;
    ShowOutputCount();
}

// Each list starts 4 px after its caption and both end at the group's common
// right edge; the two size edits stand one above the other, 6 px after the
// height caption, or after the width caption where that is the wider one, so
// that it never runs into its edit.
void JobPanel::LayOutCaptions() {
    const int listsRight = ChangeImageComboBox->x() + ChangeImageComboBox->width();
    auto after = [](const QWidget* caption, int gap) {
        return caption->x() + caption->width() + gap;
    };
    OutputImageComboBox->move(after(Label3, 4), OutputImageComboBox->y());
    ChangeImageComboBox->move(after(Label4, 4), ChangeImageComboBox->y());
    HeightImage->move(std::max(after(Label2, 6), after(Label1, 6)), HeightImage->y());
    WidthImage->move(HeightImage->x(), WidthImage->y());
    for (QComboBox* list : {ChangeImageComboBox, OutputImageComboBox})
        list->setFixedWidth(std::max(listsRight - list->x(), 40));
    Modes->LayOutCaptions();
    Presets->LayOutCaptions();
}

} // namespace pixolt
