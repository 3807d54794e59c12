#include "dialogs/ui/OptionsModule.h"

#include "convert/OutputNaming.h"
#include "dialogs/ui/HelpMenuModule.h"
#include "dialogs/ui/OptionIcons.h"
#include "lang/Language.h"
#include "online/ServerAddress.h"
#include "platform/Desktop.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/StartLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace pixolt {

namespace {

// Only web pages leave through here; the addresses come from settings.
void OpenWebPage(const QUrl& url) {
    if (url.isValid() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        CurrentDesktop().OpenUrl(url);
}

constexpr int kClientWidth = 651;
constexpr int kClientHeight = 434;
constexpr int kToolBarHeight = 70;
constexpr int kPageButtonWidth = 130;
constexpr int kPageButtonHeight = 68;
constexpr int kPageTop = kToolBarHeight;
constexpr int kPageWidth = 653;
constexpr int kPageHeight = 298;
// Every page's controls start here; their captions stand to the left.
constexpr int kControlLeft = 200;
constexpr int kFieldWidth = 260;
constexpr int kLinkSize = 25;

// Renaming choices and TIFF codecs, by list index.
constexpr int kRenameChoices = 3;
constexpr int kKeepName = 2;
constexpr int kTiffChoices = 5;
constexpr int kKeepDatesChoices = 3;
constexpr int kTableSizes = 3;

const char* const kPageTitleKeys[5] = {"BasicOpt1Lng", "ImageOptLng", "LanguageOptLng",
                                       "UpdateOptLng", "AdditionalOptLng"};

QLabel* NewLabel(QWidget* page, const char* name, const QString& text) {
    auto* l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    return l;
}

QCheckBox* NewCheck(QWidget* page, const char* name, const QString& text, int y) {
    auto* c = new QCheckBox(text, page);
    c->setObjectName(QLatin1String(name));
    c->move(kControlLeft, y);
    c->adjustSize();
    return c;
}

QComboBox* NewList(QWidget* page, const char* name, const QStringList& items, int y, int width) {
    auto* c = new QComboBox(page);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setGeometry(kControlLeft, y, width, c->sizeHint().height());
    return c;
}

QLineEdit* NewEdit(QWidget* page, const char* name, int x, int y, int width) {
    auto* e = new QLineEdit(page);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, width, e->sizeHint().height());
    return e;
}

// A caption names its control and stands 4 px left of it, centred on its line.
void PlaceCaption(QLabel* caption, QWidget* control) {
    caption->setBuddy(control);
    caption->adjustSize();
    caption->move(control->x() - caption->width() - 4,
                  control->y() + (control->height() - caption->height()) / 2);
}

// The small explanatory notes under some check boxes.
QFont NoteFont(const QFont& base) {
    QFont f = base;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 9.0 / 11.0);
    else
        f.setPixelSize(std::max(1, f.pixelSize() * 9 / 11));
    return f;
}

// The left edge of a check box's text, where its note lines up.
int CheckTextLeft(const QCheckBox* c) {
    const QStyle* s = c->style();
    return c->x() + s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
}

int InList(qint32 stored, int count, int fallback) {
    return stored >= 0 && stored < count ? static_cast<int>(stored) : fallback;
}

// A setting's value shown in its control.
void ShowValue(QWidget* w, const QVariant& v) {
    if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(v.toBool());
    else if (auto* l = qobject_cast<QComboBox*>(w))
        l->setCurrentIndex(v.toInt());
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(v.toString());
    else if (auto* s = qobject_cast<QSlider*>(w))
        s->setValue(v.toInt());
}

// A control's setting as the live settings and the store hold it.
QVariant ControlValue(const QWidget* w) {
    if (const auto* c = qobject_cast<const QCheckBox*>(w)) return c->isChecked();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentIndex();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (const auto* s = qobject_cast<const QSlider*>(w)) return s->value();
    return {};
}

void WriteValue(SettingsStore& store, const char* name, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        store.WriteBool(name, v.toBool());
        break;
    case QMetaType::Int:
        store.WriteInt(name, v.toInt());
        break;
    default:
        store.WriteText(name, v.toString());
        break;
    }
}

} // namespace

TOptionsForm::TOptionsForm(QWidget* parent, LiveSettings& live)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      live_(live) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Настройки - Основные"));
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);
    HelpOpener = [this] { pixolt::OpenHelp(this, LanguageIndex()); };

    BuildToolBar();
    BuildPages();
    BuildBottomRow();
    ShowDefaults();
    PublishControls();
}

std::vector<TOptionsForm::SettingControl> TOptionsForm::SettingControls() const {
    return {{key::ShowGrid, ShowGridCheckBox, false},
            {key::JPEG_Quality, QualityJPEGTrackBar, false},
            {key::AutoCheckUpdate, AutoCheckUpdateCheckBox, true},
            {key::ShowCheckUpdate, ShowCheckUpdateCheckBox, true},
            {key::DownloadUpdate, DownloadArchiveCheckBox, true},
            {key::UseFilter, UseFilterCheckBox, true},
            {key::NameUseFilter, NameUseFilterCheckBox, true},
            {key::UseWatermark, UseWatermarkCheckBox, true},
            {key::FileName, ChangeFileNameComboBox, false},
            {key::ReplaceName, ReplaceNameEdit, false},
            {key::NameFile, NameFileEdit, false},
            {key::ShowGreeting, CheckBox5, true},
            {key::ChangeFileName, ChangeFileNameCheckBox, false},
            {key::Compression_TIFF, ComboBox1, false},
            {key::SizeTable, SizeTableComboBox, false},
            {key::ShowFilterMenu, EditFilterCheckBox, true},
            {key::Language, ComboBox2, false},
            {key::GridPosition, gridPositionCheckBox, false},
            {key::CheckNews, NewsCheckBox, true},
            {key::AutoOrient, AutoOrientCheckBox, true},
            {key::StripInfo, StripInfoCheckBox, true},
            {key::StripLocation, StripLocationCheckBox, true},
            {key::IncludeSubfolders, IncludeSubfoldersCheckBox, true},
            {key::ShrinkOnly, ShrinkOnlyCheckBox, true},
            {key::FirstFrameOnly, FirstFrameOnlyCheckBox, true},
            {key::NameTemplate, NameTemplateEdit, false},
            {key::KeepDates, KeepDatesComboBox, false},

            {key::UseThumbnailCache, UseThumbnailCacheCheckBox, true}};
}

void TOptionsForm::ShowDefaults() {
    for (const SettingControl& s : SettingControls())
        if (const SettingDef* def = FindSetting(QLatin1String(s.name)))
            ShowValue(s.control, def->defaultValue);
    // What depends on those values follows them, whichever they are.
    QualityJPEGTrackBarChange();
    ChangeFileNameComboBoxChange();
    ChangeFileNameCheckBoxClick();
    ShowNameExample();
}

void TOptionsForm::PublishControls() {
    for (const SettingControl& s : SettingControls()) {
        const char* name = s.name;
        QWidget* w = s.control;
        auto publish = [this, name, w] { live_.Set(name, ControlValue(w)); };
        if (auto* c = qobject_cast<QCheckBox*>(w))
            connect(c, &QCheckBox::toggled, this, publish);
        else if (auto* l = qobject_cast<QComboBox*>(w))
            connect(l, &QComboBox::currentIndexChanged, this, publish);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::textChanged, this, publish);
        else if (auto* sl = qobject_cast<QSlider*>(w))
            connect(sl, &QSlider::valueChanged, this, publish);
        publish();
    }
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::BuildToolBar() {
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 0, kClientWidth, kToolBarHeight);
    ToolBar1->setMouseTracking(true);
    ToolBar1->installEventFilter(this);

    struct Def {
        const char* name;
        const char* text;
        OptionPicture picture;
    };
    const Def defs[5] = {{"BasicOpt", "Основные", OptionPicture::General},
                         {"ImageOpt", "Изображение", OptionPicture::Image},
                         {"LanguageOpt", "Язык", OptionPicture::Language},
                         {"UpdateOpt", "Обновления", OptionPicture::Updates},
                         {"OtherOpt", "Дополнительно", OptionPicture::Other}};
    for (int tag = 0; tag < 5; ++tag) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(defs[tag].name));
        b->setText(QString::fromUtf8(defs[tag].text));
        b->setAccessibleName(b->text());
        b->setIcon(OptionIcon(defs[tag].picture));
        b->setIconSize(QSize(48, 48));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setGeometry(tag * kPageButtonWidth, 1, kPageButtonWidth, kPageButtonHeight);
        b->setProperty("tag", tag);
        connect(b, &QToolButton::clicked, this, [this, tag] { PageButtonClick(tag); });
        PageButtons[tag] = b;
    }
    BasicOpt = PageButtons[0];
    ImageOpt = PageButtons[1];
    LanguageOpt = PageButtons[2];
    UpdateOpt = PageButtons[3];
    OtherOpt = PageButtons[4];
    BasicOpt->setChecked(true);
}

void TOptionsForm::BuildPages() {
    for (int i = 0; i < 5; ++i) {
        auto* page = new QFrame(this);
        page->setObjectName(QStringLiteral("TabControl%1").arg(i + 1));
        page->setFrameShape(QFrame::StyledPanel);
        page->setGeometry(-1, kPageTop, kPageWidth, kPageHeight);
        page->setMouseTracking(true);
        page->installEventFilter(this);
        Pages[i] = page;
    }
    TabControl1 = Pages[0];
    TabControl2 = Pages[1];
    TabControl3 = Pages[2];
    TabControl4 = Pages[3];
    TabControl5 = Pages[4];
    const QFont noteFont = NoteFont(font());

    // Table and renaming.
    QWidget* p = TabControl1;
    ShowGridCheckBox =
        NewCheck(p, "ShowGridCheckBox", QStringLiteral("Отображать сетку в таблице"), 20);
    Label12 = NewLabel(p, "Label12", QStringLiteral("Таблица:"));
    PlaceCaption(Label12, ShowGridCheckBox);

    ChangeFileNameComboBox = NewList(p, "ChangeFileNameComboBox",
                                     {QStringLiteral("Добавить текст перед названием"),
                                      QStringLiteral("Добавить текст после названия"),
                                      QStringLiteral("Не менять имя файла")},
                                     55, kFieldWidth);
    Label10 = NewLabel(p, "Label10", QStringLiteral("Имя файла:"));
    PlaceCaption(Label10, ChangeFileNameComboBox);
    Label13 = NewLabel(p, "Label13", QStringLiteral("?"));
    Label13->move(ChangeFileNameComboBox->x() + ChangeFileNameComboBox->width() + 6,
                  ChangeFileNameComboBox->y() +
                      (ChangeFileNameComboBox->height() - Label13->height()) / 2);
    Label13->setMouseTracking(true);
    Label13->installEventFilter(this);

    NameFileEdit = NewEdit(p, "NameFileEdit", kControlLeft, 90, kFieldWidth);
    Label16 = NewLabel(p, "Label16", QStringLiteral("Текст:"));
    PlaceCaption(Label16, NameFileEdit);

    ChangeFileNameCheckBox =
        NewCheck(p, "ChangeFileNameCheckBox", QStringLiteral("Изменить имя файла"), 135);
    Label15 = NewLabel(p, "Label15", QStringLiteral("Заменить имя файла:"));
    PlaceCaption(Label15, ChangeFileNameCheckBox);

    ReplaceNameEdit = NewEdit(p, "ReplaceNameEdit", kControlLeft, 165, kFieldWidth);
    Label18 = NewLabel(p, "Label18", QStringLiteral("Имя файла:"));
    PlaceCaption(Label18, ReplaceNameEdit);
    Label17 = NewLabel(p, "Label17", QStringLiteral("Полностью изменяет конечное имя файла."));
    Label17->setFont(noteFont);
    Label17->adjustSize();
    Label17->move(kControlLeft, ReplaceNameEdit->y() + ReplaceNameEdit->height() + 4);
    IncludeSubfoldersCheckBox = NewCheck(p, "IncludeSubfoldersCheckBox",
                                         QStringLiteral("Добавлять и вложенные папки"), 210);
    UseThumbnailCacheCheckBox =
        NewCheck(p, "UseThumbnailCacheCheckBox",
                 QStringLiteral("Хранить эскизы в общем кэше рабочего стола"), 232);
    NameTemplateEdit = NewEdit(p, "NameTemplateEdit", kControlLeft, 256, kFieldWidth);
    NameTemplateLabel = NewLabel(p, "NameTemplateLabel", LangText("NameTemplateOptLng", kRussian));
    PlaceCaption(NameTemplateLabel, NameTemplateEdit);
    NameTemplateEdit->setToolTip(LangText("NameTemplateHintLng", kRussian));
    NameTemplateEdit->setAccessibleDescription(NameTemplateEdit->toolTip());
    NameExampleLabel = NewLabel(p, "NameExampleLabel", QString());
    NameExampleLabel->setFont(noteFont);
    // As wide as the page leaves, so that a long example is cut, not moved.
    NameExampleLabel->setGeometry(
        kControlLeft, NameTemplateEdit->y() + NameTemplateEdit->height() + 2,
        kPageWidth - kControlLeft - 8, QFontMetrics(noteFont).height() + 2);

    // Image.
    p = TabControl2;
    QualityJPEGTrackBar = new QSlider(Qt::Horizontal, p);
    QualityJPEGTrackBar->setObjectName(QStringLiteral("QualityJPEGTrackBar"));
    QualityJPEGTrackBar->setRange(1, 100);
    // Marks at the two ends only.
    QualityJPEGTrackBar->setTickPosition(QSlider::TicksBelow);
    QualityJPEGTrackBar->setTickInterval(99);
    QualityJPEGTrackBar->setGeometry(kControlLeft, 20, kFieldWidth, 30);
    Label9 = NewLabel(p, "Label9", QStringLiteral("Качество JPEG:"));
    PlaceCaption(Label9, QualityJPEGTrackBar);
    Edit1 = NewEdit(p, "Edit1", kControlLeft, 55, 50);
    Edit1->setAccessibleName(QStringLiteral("Качество JPEG"));
    // The caption names JPEG only, while WebP and AVIF are written at this
    // quality too.
    QualityFormatsLabel =
        NewLabel(p, "QualityFormatsLabel", LangText("QualityFormatsLng", kRussian));
    QualityFormatsLabel->setFont(noteFont);
    QualityFormatsLabel->adjustSize();
    QualityFormatsLabel->move(Edit1->x() + Edit1->width() + 8,
                              Edit1->y() + (Edit1->height() - QualityFormatsLabel->height()) / 2);
    QualityJPEGTrackBar->setAccessibleDescription(QualityFormatsLabel->text());

    ComboBox1 = NewList(p, "ComboBox1",
                        {QStringLiteral("LWZ"), QStringLiteral("CCITT3"), QStringLiteral("CCITT4"),
                         QStringLiteral("Rle"), QStringLiteral("Нет")},
                        100, 120);
    Label14 = NewLabel(p, "Label14", QStringLiteral("TIFF сжатие:"));
    PlaceCaption(Label14, ComboBox1);
    AutoOrientCheckBox = NewCheck(p, "AutoOrientCheckBox",
                                  QStringLiteral("Поворачивать фотографии по данным EXIF"), 140);
    // The check boxes stand 23 pixels apart, so that the dates' list still
    // fits the page below them.
    StripInfoCheckBox = NewCheck(
        p, "StripInfoCheckBox", QStringLiteral("Удалять сведения о снимке (EXIF, XMP, IPTC)"), 163);
    StripLocationCheckBox = NewCheck(p, "StripLocationCheckBox",
                                     QStringLiteral("Удалять только местоположение (GPS)"), 186);
    ShrinkOnlyCheckBox = NewCheck(p, "ShrinkOnlyCheckBox",
                                  QStringLiteral("Не увеличивать маленькие изображения"), 209);
    FirstFrameOnlyCheckBox =
        NewCheck(p, "FirstFrameOnlyCheckBox", LangText("FirstFrameOnlyLng", kRussian), 232);
    KeepDatesComboBox =
        NewList(p, "KeepDatesComboBox",
                {LangText("KeepDatesOffLng", kRussian), LangText("KeepDatesModifiedLng", kRussian),
                 LangText("KeepDatesCaptureLng", kRussian)},
                262, 200);
    KeepDatesLabel = NewLabel(p, "KeepDatesLabel", LangText("KeepDatesOptLng", kRussian));
    PlaceCaption(KeepDatesLabel, KeepDatesComboBox);

    // Language.
    p = TabControl3;
    ComboBox2 =
        NewList(p, "ComboBox2", {QStringLiteral("Русский"), QStringLiteral("English")}, 20, 160);
    Label8 = NewLabel(p, "Label8", QStringLiteral("Язык:"));
    PlaceCaption(Label8, ComboBox2);

    // Updates.
    p = TabControl4;
    AutoCheckUpdateCheckBox =
        NewCheck(p, "AutoCheckUpdateCheckBox",
                 QStringLiteral("Автоматически проверять наличие обновлений"), 20);
    Label6 = NewLabel(p, "Label6", QStringLiteral("Обновления:"));
    PlaceCaption(Label6, AutoCheckUpdateCheckBox);
    ShowCheckUpdateCheckBox =
        NewCheck(p, "ShowCheckUpdateCheckBox", QStringLiteral("Оповещать о новой версии"), 50);
    Label19 = NewLabel(p, "Label19", QStringLiteral("Показывать сообщение в системном трее."));
    Label19->setFont(noteFont);
    Label19->adjustSize();
    Label19->move(CheckTextLeft(ShowCheckUpdateCheckBox),
                  ShowCheckUpdateCheckBox->y() + ShowCheckUpdateCheckBox->height() + 1);
    DownloadArchiveCheckBox = NewCheck(p, "DownloadArchiveCheckBox",
                                       QStringLiteral("Загружать архив с обновлением"), 100);
    Label7 = NewLabel(p, "Label7", QStringLiteral("Загрузка архива осуществляется через браузер."));
    Label7->setFont(noteFont);
    Label7->adjustSize();
    Label7->move(CheckTextLeft(DownloadArchiveCheckBox),
                 DownloadArchiveCheckBox->y() + DownloadArchiveCheckBox->height() + 1);

    // Other.
    p = TabControl5;
    UseFilterCheckBox =
        NewCheck(p, "UseFilterCheckBox", QStringLiteral("Показывать использование фильтра"), 12);
    Label1 = NewLabel(p, "Label1", QStringLiteral("Фильтры:"));
    PlaceCaption(Label1, UseFilterCheckBox);
    NameUseFilterCheckBox =
        NewCheck(p, "NameUseFilterCheckBox",
                 QStringLiteral("Показывать название используемого фильтра"), 37);
    UseWatermarkCheckBox = NewCheck(p, "UseWatermarkCheckBox",
                                    QStringLiteral("Показывать наличие водяного знака"), 68);
    Label11 = NewLabel(p, "Label11", QStringLiteral("Водяной знак: "));
    PlaceCaption(Label11, UseWatermarkCheckBox);
    EditFilterCheckBox =
        NewCheck(p, "EditFilterCheckBox", QStringLiteral("Отмечать выбранный фильтр в меню"), 99);
    Label3 = NewLabel(p, "Label3", QStringLiteral("Меню:"));
    PlaceCaption(Label3, EditFilterCheckBox);
    SizeTableComboBox =
        NewList(p, "SizeTableComboBox",
                {QStringLiteral("Маленький"), QStringLiteral("Средний"), QStringLiteral("Большой")},
                128, 140);
    Label4 = NewLabel(p, "Label4", QStringLiteral("Размер таблицы:"));
    PlaceCaption(Label4, SizeTableComboBox);
    gridPositionCheckBox =
        NewCheck(p, "gridPositionCheckBox", QStringLiteral("Запоминать размер сетки таблицы"), 165);
    Label2 = NewLabel(p, "Label2", QStringLiteral("Сетка:"));
    PlaceCaption(Label2, gridPositionCheckBox);
    CheckBox5 =
        NewCheck(p, "CheckBox5", QStringLiteral("Не показывать при каждом запуске программы"), 196);
    Label5 = NewLabel(p, "Label5", QStringLiteral("Окно приветствия:"));
    PlaceCaption(Label5, CheckBox5);
    NewsCheckBox =
        NewCheck(p, "NewsCheckBox", QStringLiteral("Показывать новости, акции и т.д."), 227);
    Label20 = NewLabel(p, "Label20", QStringLiteral("Новости:"));
    PlaceCaption(Label20, NewsCheckBox);

    connect(QualityJPEGTrackBar, &QSlider::valueChanged, this,
            &TOptionsForm::QualityJPEGTrackBarChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TOptionsForm::Edit1Change);
    connect(ChangeFileNameComboBox, &QComboBox::currentIndexChanged, this,
            &TOptionsForm::ChangeFileNameComboBoxChange);
    connect(ChangeFileNameCheckBox, &QCheckBox::toggled, this,
            &TOptionsForm::ChangeFileNameCheckBoxClick);
    for (QLineEdit* e : {NameTemplateEdit, NameFileEdit, ReplaceNameEdit})
        connect(e, &QLineEdit::textChanged, this, &TOptionsForm::ShowNameExample);
    connect(ChangeFileNameComboBox, &QComboBox::currentIndexChanged, this,
            &TOptionsForm::ShowNameExample);
    connect(ChangeFileNameCheckBox, &QCheckBox::toggled, this, &TOptionsForm::ShowNameExample);
}

void TOptionsForm::BuildBottomRow() {
    auto link = [this](const char* name, OptionPicture picture, QPoint at, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(OptionIcon(picture));
        b->setIconSize(QSize(kLinkSize - 4, kLinkSize - 4));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setGeometry(QRect(at, QSize(kLinkSize, kLinkSize)));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        return b;
    };
    documentationImage = link("documentationImage", OptionPicture::Documentation,
                              kDocumentationRest, QStringLiteral("Справка"));
    supportImage =
        link("supportImage", OptionPicture::Support, kSupportRest, QStringLiteral("Написать нам"));
    connect(documentationImage, &QToolButton::clicked, this,
            &TOptionsForm::documentationImageClick);
    connect(supportImage, &QToolButton::clicked, this, &TOptionsForm::supportImageClick);

    BitBtn1 = new QPushButton(QStringLiteral("Отменить"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    const int height = kLinkSize;
    const int width = std::max({75, Button1->sizeHint().width(), BitBtn1->sizeHint().width()});
    BitBtn1->setGeometry(kClientWidth - 10 - width, kDocumentationRest.y(), width, height);
    Button1->setGeometry(BitBtn1->x() - 8 - width, kDocumentationRest.y(), width, height);
    // Keyboard order: OK before cancel, both after the pages.
    setTabOrder(Button1, BitBtn1);
    connect(Button1, &QPushButton::clicked, this, &TOptionsForm::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TOptionsForm::BitBtn1Click);
}

void TOptionsForm::FormCreate() {
    LoadOptions();
    if (AutoCheckUpdateCheckBox->isChecked() && AutoCheckUpdate) {
        // The check has already told the user about the new version.
        if (AutoCheckUpdate() && DownloadArchiveCheckBox->isChecked())
            OpenWebPage(UpdateArchiveUrl());
    }
    if (ParamJPEG) ParamJPEG();
    ShowPage(BasicOpt->property("tag").toInt());
}

void TOptionsForm::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        LoadOptions();
        // Always in the middle of the desktop, wherever the user left it.
        QWidget* owner = parentWidget();
        if (QScreen* s =
                owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

void TOptionsForm::PageButtonClick(int tag) {
    ShowPage(tag);
}

void TOptionsForm::ShowPage(int page) {
    for (int i = 0; i < 5; ++i) {
        PageButtons[i]->setChecked(false);
        Pages[i]->hide();
    }
    if (page < 0 || page > 4) return;
    Pages[page]->show();
    PageButtons[page]->setChecked(true);
    const int lang = LanguageIndex();
    setWindowTitle(LangText("OptionsMenuLng", lang) + QStringLiteral(" - ") +
                   LangText(kPageTitleKeys[page], lang));
}

void TOptionsForm::Button1Click() {
    ApplyGridLines(ShowGridCheckBox->isChecked());
    ApplyTableSize(SizeTableComboBox->currentIndex());
    ApplyLanguage(ComboBox2->currentIndex());
    SaveOptions();
    accept();
}

void TOptionsForm::BitBtn1Click() {
    reject();
}

void TOptionsForm::ApplyGridLines(bool on) {
    emit gridLinesApplied(on);
}

void TOptionsForm::ApplyTableSize(int index) {
    static constexpr int kPoints[kTableSizes] = {8, 10, 12};
    if (index < 0 || index >= kTableSizes) return;
    emit tableFontApplied(kPoints[index]);
}

void TOptionsForm::ApplyLanguage(int languageIndex) {
    emit languageApplied(languageIndex);
}

void TOptionsForm::LoadOptions() {
    SettingsStore store;
    if (const auto v = store.ReadBool(key::ShowGrid)) {
        ShowGridCheckBox->setChecked(*v);
        ApplyGridLines(ShowGridCheckBox->isChecked());
    }
    if (const auto v = store.ReadInt(key::JPEG_Quality))
        QualityJPEGTrackBar->setValue(std::clamp<qint32>(*v, 1, 100));
    for (const SettingControl& s : SettingControls())
        if (auto* box = qobject_cast<QCheckBox*>(s.control); box && s.plain)
            if (const auto v = store.ReadBool(s.name)) box->setChecked(*v);
    // A number outside the list would leave no choice selected: keeping the
    // name is the choice that never renames anything.
    if (const auto v = store.ReadInt(key::FileName)) {
        ChangeFileNameComboBox->setCurrentIndex(InList(*v, kRenameChoices, kKeepName));
        ChangeFileNameComboBoxChange();
    }
    if (const auto v = store.ReadText(key::ReplaceName)) ReplaceNameEdit->setText(*v);
    if (const auto v = store.ReadText(key::NameFile)) NameFileEdit->setText(*v);
    if (const auto v = store.ReadBool(key::ChangeFileName)) {
        ChangeFileNameCheckBox->setChecked(*v);
        ChangeFileNameCheckBoxClick();
    }
    if (const auto v = store.ReadText(key::NameTemplate)) NameTemplateEdit->setText(*v);
    // Out of the list: the file's own time of writing, which changes nothing.
    if (const auto v = store.ReadInt(key::KeepDates))
        KeepDatesComboBox->setCurrentIndex(InList(*v, kKeepDatesChoices, key::KeepDates.def));
    // Out of the list: the default, no compression.
    if (const auto v = store.ReadInt(key::Compression_TIFF))
        ComboBox1->setCurrentIndex(InList(*v, kTiffChoices, key::Compression_TIFF.def));
    // Other sizes leave both the list and the font as they are.
    if (const auto v = store.ReadInt(key::SizeTable); v && *v >= 0 && *v < kTableSizes) {
        SizeTableComboBox->setCurrentIndex(*v);
        ApplyTableSize(SizeTableComboBox->currentIndex());
    }
    if (const auto v = store.ReadBool(key::GridPosition)) {
        gridPositionCheckBox->setChecked(*v);
        // The widths act only as a complete set of seven.
        QList<int> widths;
        bool complete = gridPositionCheckBox->isChecked();
        for (int c = 0; complete && c < int(std::size(ColumnWidthKeys)); ++c) {
            const auto w = store.ReadInt(ColumnWidthKeys[c]);
            complete = w.has_value();
            if (complete) widths.push_back(std::clamp<qint32>(*w, 0, 10000));
        }
        if (complete) emit columnWidthsApplied(widths);
    }
    // The language of the start: the stored one (outside the list it counts
    // as Russian), or else the desktop's, so that the window, this list and a
    // later OK all speak the language the program started in. With none
    // stored on a Russian desktop the layouts' own texts stay.
    const std::optional<int> stored = StoredLanguageIndex(store);
    const int language = stored.value_or(LocaleLanguageIndex());
    if (stored || language != kRussian) {
        ComboBox2->setCurrentIndex(language);
        ApplyLanguage(ComboBox2->currentIndex());
    }
}

void TOptionsForm::SaveOptions() {
    SettingsStore store;
    for (const SettingControl& s : SettingControls())
        WriteValue(store, s.name, ControlValue(s.control));
    store.Sync();
}

void TOptionsForm::QualityJPEGTrackBarChange() {
    Edit1->setText(QString::number(QualityJPEGTrackBar->value()));
}

void TOptionsForm::Edit1Change() {
    const QString text = Edit1->text();
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok) {
        // The system's report of a text that is not a whole number.
        CurrentDesktop().ShowMessage(
            this, Desktop::Icon::Error, QApplication::applicationDisplayName(),
            QStringLiteral("'%1' is not a valid integer value").arg(text), true);
        return;
    }
    // The track bar stops at its ends; the edit then shows where it stopped,
    // also when the track bar was already standing there.
    QualityJPEGTrackBar->setValue(n);
    if (n != QualityJPEGTrackBar->value()) QualityJPEGTrackBarChange();
}

void TOptionsForm::ChangeFileNameComboBoxChange() {
    const int index = ChangeFileNameComboBox->currentIndex();
    if (index == 0 || index == 1)
        NameFileEdit->setEnabled(true);
    else if (index == kKeepName)
        NameFileEdit->setEnabled(false);
}

void TOptionsForm::ChangeFileNameCheckBoxClick() {
    ReplaceNameEdit->setEnabled(ChangeFileNameCheckBox->isChecked());
}

NameFacts TOptionsForm::SampleNameFacts() {
    NameFacts facts;
    facts.sourcePath = QStringLiteral("/Holiday/IMG_0001.JPG");
    facts.number = 1;
    facts.size = QSize(1280, 853);
    facts.date = QDate(2024, 7, 14);
    facts.time = QTime(12, 30, 5);
    facts.camera = CameraName(QStringLiteral("Canon"), QStringLiteral("Canon EOS R6"));
    return facts;
}

void TOptionsForm::SetNameExample(const NameFacts& facts, int formatIndex) {
    exampleFacts_ = facts;
    exampleFormat_ = formatIndex;
    ShowNameExample();
}

void TOptionsForm::ShowNameExample() {
    NamingOptions naming;
    naming.fileNameMode = FileName();
    naming.nameText = NameFile();
    naming.changeFileName = ChangeFileName();
    naming.replaceName = ReplaceName();
    naming.nameTemplate = NameTemplateEdit->text();
    const int lang = exampleLanguage_;
    QString text;
    if (const NamingProblem problem = CheckNaming(naming)) {
        // The template's own reason; a rule's text that holds a "/" is
        // refused where it is typed, as before.
        text = problem.kind == NamingProblem::Template
                   ? LangText("NameExampleBadLng", lang).arg(problem.reason.Text(lang))
                   : QString();
    } else {
        NameTemplateProblem refused;
        const QString path = BuildOutputName(exampleFacts_.sourcePath, QString(), exampleFormat_,
                                             naming, exampleFacts_, &refused);
        text = refused ? LangText("NameExampleBadLng", lang).arg(refused.Text(lang))
                       : LangText("NameExampleLng", lang).arg(path.mid(1));
    }
    NameExampleLabel->setText(text);
    NameExampleLabel->setToolTip(text);
}

void TOptionsForm::supportImageClick() {
    if (const auto url = SupportPageUrl(LanguageIndex())) OpenWebPage(*url);
}

void TOptionsForm::documentationImageClick() {
    if (HelpOpener) HelpOpener();
}

void TOptionsForm::HoverLink(QWidget* link) {
    if (link == supportImage)
        supportImage->move(kSupportHover);
    else if (link == documentationImage)
        documentationImage->move(kDocumentationHover);
    else if (link == Label13) {
        QFont f = Label13->font();
        f.setUnderline(true);
        Label13->setFont(f);
    }
    link->setCursor(Qt::PointingHandCursor);
}

void TOptionsForm::FormMouseMove() {
    supportImage->move(kSupportRest);
    documentationImage->move(kDocumentationRest);
    QFont f = Label13->font();
    f.setUnderline(false);
    Label13->setFont(f);
    for (QWidget* w : {static_cast<QWidget*>(supportImage),
                       static_cast<QWidget*>(documentationImage), static_cast<QWidget*>(Label13)})
        w->unsetCursor();
}

void TOptionsForm::mouseMoveEvent(QMouseEvent* e) {
    // Controls pass on the moves they do not want; only the bare window counts.
    if (!childAt(e->position().toPoint())) FormMouseMove();
    QDialog::mouseMoveEvent(e);
}

bool TOptionsForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
        if (watched == supportImage || watched == documentationImage || watched == Label13)
            HoverLink(static_cast<QWidget*>(watched));
        else if (e->type() == QEvent::MouseMove) {
            // The pages' and the tool bar's own background.
            auto* area = static_cast<QWidget*>(watched);
            if (!area->childAt(static_cast<QMouseEvent*>(e)->position().toPoint())) FormMouseMove();
        }
    }
    return QDialog::eventFilter(watched, e);
}

int TOptionsForm::LanguageIndex() const {
    return ComboBox2->currentIndex();
}
int TOptionsForm::FileName() const {
    return ChangeFileNameComboBox->currentIndex();
}
QString TOptionsForm::NameFile() const {
    return NameFileEdit->text();
}
bool TOptionsForm::ChangeFileName() const {
    return ChangeFileNameCheckBox->isChecked();
}
QString TOptionsForm::ReplaceName() const {
    return ReplaceNameEdit->text();
}
int TOptionsForm::JpegQuality() const {
    return QualityJPEGTrackBar->value();
}
int TOptionsForm::TiffCompression() const {
    return ComboBox1->currentIndex();
}
bool TOptionsForm::UseFilter() const {
    return UseFilterCheckBox->isChecked();
}
bool TOptionsForm::NameUseFilter() const {
    return NameUseFilterCheckBox->isChecked();
}
bool TOptionsForm::UseWatermark() const {
    return UseWatermarkCheckBox->isChecked();
}
bool TOptionsForm::ShowFilterMenu() const {
    return EditFilterCheckBox->isChecked();
}
bool TOptionsForm::GridPosition() const {
    return gridPositionCheckBox->isChecked();
}
bool TOptionsForm::CheckNews() const {
    return NewsCheckBox->isChecked();
}
bool TOptionsForm::ShowCheckUpdate() const {
    return ShowCheckUpdateCheckBox->isChecked();
}
bool TOptionsForm::DownloadUpdate() const {
    return DownloadArchiveCheckBox->isChecked();
}

} // namespace pixolt
