#include "app/ui/MainModule.h"

#include "app/ui/EditCommands.h"
#include "app/ui/ListPanel.h"
#include "convert/SavingFormatText.h"
#include "imagelist/ui/ImageListWidget.h"
#include "lang/Language.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/StartLanguage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusTipEvent>

namespace pixolt {

TPixoltForm::TPixoltForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("PixoltForm"));
    setWindowTitle(QStringLiteral("Quorna - Pixolt X"));
    live_ = new LiveSettings(this);
    BuildControls();
    BuildMenus();
    status_ = new MainStatusBar(this);
    setStatusBar(status_);
    ConnectPanels();
    FormCreate();
}

TPixoltForm::~TPixoltForm() = default;

void TPixoltForm::BuildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setMinimumSize(kDesignClientWidth, kDesignClientHeight - kStatusHeight);
    setCentralWidget(client_);
    client_->installEventFilter(this);

    const auto language = [this] { return LanguageIndex(); };
    edits_ = new EditCommands(this);
    list_ = new ListPanel(client_, this, Live(), language);
    ImageGroupBox =
        new PreviewPanel(*list_->View(), Live(), *edits_, LanguageIndex(), language, client_);
    InformationGroupBox = new JobPanel(client_);
    // The keys go from the list through the job's controls to the preview
    // and its buttons.
    QWidget* last = InformationGroupBox->ResizeButton;
    for (QWidget* w : ImageGroupBox->findChildren<QWidget*>()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            setTabOrder(last, w);
            last = w;
        }
    }

    ImageListView = list_->View();
    WindowImage = ImageGroupBox->WindowImage;
    const JobPanel& job = *InformationGroupBox;
    Label1 = job.Label1;
    Label2 = job.Label2;
    Label3 = job.Label3;
    Label4 = job.Label4;
    WidthImage = job.WidthImage;
    HeightImage = job.HeightImage;
    ProportionalCheckBox = job.ProportionalCheckBox;
    ChangeImageComboBox = job.ChangeImageComboBox;
    OutputImageComboBox = job.OutputImageComboBox;
    SaveFolderLabeledEdit = job.SaveFolderLabeledEdit;
    SaveFolderButton = job.SaveFolderButton;
    ResizeButton = job.ResizeButton;
}

QLabel* TPixoltForm::StatusPanel(int index) const {
    return status_->Panel(index);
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
    StatusPanel(6)->setText(ChangeStBar(0, storedLanguage));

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
    list_->ShowView(store.ReadInt(key::StyleWindow).value_or(3));

    InformationGroupBox->ShowScreenSize();
}

void TPixoltForm::N110Click() {
    list_->ShowView(1);
}
void TPixoltForm::N22Click() {
    list_->ShowView(2);
}
void TPixoltForm::N31Click() {
    list_->ShowView(3);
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
           height - kFrameHeight - kStatusHeight + menuHeight + status_->height());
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
    status_->SetFirstPanelWidth(W - 770);
}

void TPixoltForm::DisplayHint(const QString& hint) {
    StatusPanel(0)->setText(hint);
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
    list_->CancelFolderScan();
    FormClose();
    e->accept();
}

void TPixoltForm::FormClose() {
    SettingsStore store;
    const QSize outer = OuterSize();
    store.WriteInt(key::WidthForm, outer.width());
    store.WriteInt(key::HeightForm, outer.height());
    // None ticked: the stored view stays.
    if (const int view = list_->TickedView()) store.WriteInt(key::StyleWindow, view);
    store.WriteText(key::SaveFoler, SaveFolderLabeledEdit->text());
    store.WriteBool(key::MaxWindow, isMaximized());
    list_->StoreColumnWidths();
    store.Sync();
}

} // namespace pixolt
