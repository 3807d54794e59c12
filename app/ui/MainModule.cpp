#include "app/ui/MainModule.h"

#include "convert/SavingFormatText.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imaging/Formats.h"
#include "lang/Language.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/StartLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace pixolt {

namespace {
// Design widths of the status panels; panel 0 follows the window's width.
constexpr int kPanelWidths[7] = {210, 100, 100, 120, 130, 120, 200};
constexpr int kRunProgressWidth = 120;
} // namespace

TPixoltForm::TPixoltForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("PixoltForm"));
    setWindowTitle(QStringLiteral("Quorna - Pixolt X"));
    live_ = new LiveSettings(this);
    BuildControls();
    BuildMenus();
    BuildStatusBar();
    ConnectJobControls();
    ConnectImageList();
    ConnectOptions();
    ConnectHelp();
    FormCreate();
}

TPixoltForm::~TPixoltForm() = default;

void TPixoltForm::SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

void TPixoltForm::BuildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setMinimumSize(kDesignClientWidth, kDesignClientHeight - kStatusHeight);
    setCentralWidget(client_);
    client_->installEventFilter(this);

    ImageListView = new ImageListWidget(client_);
    ImageListView->setObjectName(QStringLiteral("ImageListView"));
    ImageListView->setAccessibleName(QStringLiteral("ImageListView"));
    ImageListView->setGeometry(8, 8, 937, 150);

    ImageGroupBox = new QGroupBox(QStringLiteral("Изображение"), client_);
    ImageGroupBox->setObjectName(QStringLiteral("ImageGroupBox"));
    ImageGroupBox->setGeometry(8, 164, 297, 272);

    InformationGroupBox = new QGroupBox(QStringLiteral("Информация"), client_);
    InformationGroupBox->setObjectName(QStringLiteral("InformationGroupBox"));
    InformationGroupBox->setGeometry(311, 164, 634, 272);
    BuildJobControls();
}

void TPixoltForm::BuildJobControls() {
    QWidget* box = InformationGroupBox;
    auto label = [box](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, box);
        l->setObjectName(QLatin1String(name));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto digits = [box](const char* name, const QString& text, int x, int y) {
        auto* e = new QLineEdit(text, box);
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

    ProportionalCheckBox = new QCheckBox(QStringLiteral("Сохранять соотношение сторон"), box);
    ProportionalCheckBox->setObjectName(QStringLiteral("ProportionalCheckBox"));
    ProportionalCheckBox->move(160, 26);
    ProportionalCheckBox->adjustSize();
    FixedHeightCheckBox = new QCheckBox(QStringLiteral("Фиксированная высота"), box);
    FixedHeightCheckBox->setObjectName(QStringLiteral("FixedHeightCheckBox"));
    FixedHeightCheckBox->move(160, 53);
    FixedHeightCheckBox->adjustSize();

    Label4 = label("Label4", QStringLiteral("Установить размер:"), 16, 92);
    ChangeImageComboBox = new QComboBox(box);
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

    Label3 = label("Label3", QStringLiteral("Формат изображения:"), 16, 122);
    OutputImageComboBox = new QComboBox(box);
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

    SaveFolderLabel = label("SaveFolderLabel", QStringLiteral("Сохранить изображение: "), 16, 190);
    SaveFolderLabeledEdit = new QLineEdit(box);
    SaveFolderLabeledEdit->setObjectName(QStringLiteral("SaveFolderLabeledEdit"));
    SaveFolderLabeledEdit->setReadOnly(true);
    SaveFolderLabeledEdit->setGeometry(16, 206, 569, 21);
    SaveFolderLabel->setBuddy(SaveFolderLabeledEdit);

    SaveFolderButton = new QPushButton(QStringLiteral("..."), box);
    SaveFolderButton->setObjectName(QStringLiteral("SaveFolderButton"));
    SaveFolderButton->setGeometry(591, 206, 21, 21);
    SaveFolderButton->setAccessibleName(QStringLiteral("Сохранить изображение"));

    ResizeButton = new QPushButton(QStringLiteral("Начать"), box);
    ResizeButton->setObjectName(QStringLiteral("ResizeButton"));
    ResizeButton->setGeometry(16, 233, 601, 25);
}

void TPixoltForm::BuildStatusBar() {
    InformationStatusBar = new QStatusBar(this);
    InformationStatusBar->setObjectName(QStringLiteral("InformationStatusBar"));
    InformationStatusBar->setSizeGripEnabled(false);
    InformationStatusBar->setFixedHeight(kStatusHeight);
    // The panels sit side by side at their own widths; those that do not fit
    // are cut at the right edge instead of widening the window.
    panelStrip_ = new QWidget(InformationStatusBar);
    panelStrip_->setObjectName(QStringLiteral("StatusPanels"));
    panelStrip_->setMinimumSize(0, kStatusHeight);
    for (int i = 0; i < 7; ++i) {
        panels_[i] = new QLabel(panelStrip_);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setTextFormat(Qt::PlainText);
        panelWidths_[i] = kPanelWidths[i];
    }
    RunProgress = new QProgressBar(panelStrip_);
    RunProgress->setObjectName(QStringLiteral("RunProgress"));
    RunProgress->setTextVisible(false);
    RunProgress->hide();
    LayoutPanels();
    InformationStatusBar->addWidget(panelStrip_, 1);
    setStatusBar(InformationStatusBar);
}

void TPixoltForm::LayoutPanels() {
    // During a run the progress bar comes right after the progress text; the
    // first panel, which holds the hints, gives up the room.
    const bool bar = RunProgress && !RunProgress->isHidden();
    int x = 0;
    for (int i = 0; i < 7; ++i) {
        const int width =
            (i == 0 && bar) ? std::max(panelWidths_[0] - kRunProgressWidth, 0) : panelWidths_[i];
        panels_[i]->setGeometry(x, 0, width, kStatusHeight);
        x += width;
        if (i == 5 && bar) {
            RunProgress->setGeometry(x, 0, kRunProgressWidth, kStatusHeight);
            x += kRunProgressWidth;
        }
    }
}

QLabel* TPixoltForm::StatusPanel(int index) const {
    return (index >= 0 && index < 7) ? panels_[index] : nullptr;
}

int TPixoltForm::LanguageIndex() const {
    return live_->Published(key::Language) ? live_->Int(key::Language) : startLanguage_;
}

void TPixoltForm::FormCreate() {
    SettingsStore store;

    // The output folder, when it still exists.
    if (const auto folder = store.ReadText(key::SaveFoler)) {
        const QFileInfo fi(*folder);
        const bool usable = !folder->isEmpty() && fi.isAbsolute() && fi.isDir();
        SaveFolderLabeledEdit->setText(usable ? *folder : QString());
    }

    startLanguage_ = StartLanguageIndex(store);

    // The first format text takes the stored language number as it stands.
    const int storedLanguage = store.ReadInt(key::Language).value_or(0);
    panels_[6]->setText(ChangeStBar(0, storedLanguage));

    // First placed at the design size in the centre of the desktop.
    SetOuterSize(kMinOuterWidth, kMinOuterHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
    const auto w = store.ReadInt(key::WidthForm);
    const auto h = store.ReadInt(key::HeightForm);
    if (w && h) SetOuterSize(*w, *h);
    if (store.ReadBool(key::MaxWindow).value_or(false))
        setWindowState(windowState() | Qt::WindowMaximized);

    // Missing or of the wrong type: the default view; another number ticks none.
    ShowView(store.ReadInt(key::StyleWindow).value_or(3));

    const QSize s = ScreenPixels(QGuiApplication::primaryScreen());
    if (!s.isEmpty())
        ChangeImageComboBox->setItemText(
            2, ChangeImageComboBox->itemText(2) +
                   QStringLiteral(" [%1x%2]").arg(s.width()).arg(s.height()));
}

void TPixoltForm::ShowView(int style) {
    if (style < 1 || style > 3) return; // other numbers change nothing
    N110->setChecked(style == 1);
    N22->setChecked(style == 2);
    N31->setChecked(style == 3);
    ImageListView->SetView(static_cast<ImageListWidget::View>(style));
}

void TPixoltForm::N110Click() {
    ShowView(1);
}
void TPixoltForm::N22Click() {
    ShowView(2);
}
void TPixoltForm::N31Click() {
    ShowView(3);
}
void TPixoltForm::CloseButtonClick() {
    close();
}

QSize TPixoltForm::OuterSize() const {
    return QSize(client_->width() + kFrameWidth, client_->height() + kStatusHeight + kFrameHeight);
}

void TPixoltForm::SetOuterSize(int width, int height) {
    width = std::max(width, kMinOuterWidth);
    height = std::max(height, kMinOuterHeight);
    // The central area is what the outer size leaves after the frame, the
    // caption and the status bar; the menu bar sits inside the Qt window.
    const int menuHeight =
        menuBar()->isVisible() || !isVisible() ? menuBar()->sizeHint().height() : 0;
    resize(width - kFrameWidth,
           height - kFrameHeight - kStatusHeight + menuHeight + InformationStatusBar->height());
    FormCanResize(width, height);
}

void TPixoltForm::FormCanResize(int NewWidth, int NewHeight) {
    const int W = NewWidth;
    const int H = NewHeight;
    ImageListView->resize(W - 32, H - 367);
    ImageGroupBox->move(ImageGroupBox->x(), H - 357);
    InformationGroupBox->setGeometry(InformationGroupBox->x(), H - 357, W - 335,
                                     InformationGroupBox->height());
    SaveFolderLabeledEdit->resize(W - 400, SaveFolderLabeledEdit->height());
    SaveFolderButton->move(W - 378, SaveFolderButton->y());
    ResizeButton->resize(W - 368, ResizeButton->height());
    panelWidths_[0] = std::max(W - 770, 0);
    LayoutPanels();
}

void TPixoltForm::DisplayHint(const QString& hint) {
    panels_[0]->setText(hint);
}

bool TPixoltForm::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

bool TPixoltForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) {
        const QSize outer = OuterSize();
        FormCanResize(outer.width(), outer.height());
    }
    return QMainWindow::eventFilter(watched, e);
}

void TPixoltForm::closeEvent(QCloseEvent* e) {
    if (!StopRunForClose()) {
        e->ignore();
        return;
    }
    // A folder still being read (or hanging in the file system) does not keep
    // the program: its progress window goes with this one.
    CancelFolderScan();
    FormClose();
    e->accept();
}

void TPixoltForm::FormClose() {
    SettingsStore store;
    const QSize outer = OuterSize();
    store.WriteInt(key::WidthForm, outer.width());
    store.WriteInt(key::HeightForm, outer.height());
    if (N110->isChecked())
        store.WriteInt(key::StyleWindow, 1);
    else if (N22->isChecked())
        store.WriteInt(key::StyleWindow, 2);
    else if (N31->isChecked())
        store.WriteInt(key::StyleWindow, 3);
    store.WriteText(key::SaveFoler, SaveFolderLabeledEdit->text());
    store.WriteBool(key::MaxWindow, isMaximized());
    StoreColumnWidths();
    store.Sync();
}

} // namespace pixolt
