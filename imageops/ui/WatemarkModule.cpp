#include "imageops/ui/WatemarkModule.h"

#include "imagelist/ui/PictureBox.h"
#include "imageops/Logo.h"
#include "imageops/Watermark.h"
#include "imaging/Formats.h"
#include "lang/Language.h"
#include "platform/Desktop.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>

namespace pixolt {

namespace {

// The last position the mouse had over the picture; a click places the text
// there. Kept for the whole run, as a place the user may want again.
QPoint g_mousePosition;

constexpr int kPanelWidths[5] = {200, 200, 80, 130, 200};

// The colour swatch: a rectangle filled with the chosen colour.
class ColorSwatch : public QWidget {
public:
    ColorSwatch(const QColor* color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), height()), *color_);
    }

private:
    const QColor* color_;
};

// The text as a row keeps it: lines ended by CR LF, the last one too.
QString TextToRow(const QString& plain) {
    if (plain.isEmpty()) return {};
    QString t = plain;
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t + QLatin1String("\r\n");
}

QString TextFromRow(const QString& stored) {
    QString t = stored;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t;
}

int FontSizeOf(const QFont& f) {
    return f.pointSize() > 0 ? f.pointSize() : f.pixelSize();
}

constexpr const char* kAnchorKeys[kLogoAnchorCount] = {
    "LogoTopLeftLng", "LogoTopLng",        "LogoTopRightLng", "LogoLeftLng",       "LogoCenterLng",
    "LogoRightLng",   "LogoBottomLeftLng", "LogoBottomLng",   "LogoBottomRightLng"};

} // namespace

qint32 ColorToRow(const QColor& c) {
    return static_cast<qint32>(quint32(c.red()) | (quint32(c.green()) << 8) |
                               (quint32(c.blue()) << 16));
}

QColor ColorFromRow(qint32 value) {
    const quint32 v = static_cast<quint32>(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

TWaterMarkForm::TWaterMarkForm(const QString& path, RowSettings& row, int languageIndex,
                               PlainPicture plain, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      path_(path), plainPicture_(std::move(plain)), row_(row), language_(languageIndex) {
    setObjectName(QStringLiteral("WaterMarkForm"));
    font_ = QFont(QStringLiteral("Tahoma"));
    font_.setPointSize(8);
    BuildControls();
    SetTexts(languageIndex);
    FormCreate();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TWaterMarkForm::BuildControls() {
    setFixedSize(722, 448);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 384, 383);
    WatermarkImage = new PictureBox(Panel1);
    WatermarkImage->setObjectName(QStringLiteral("WatermarkImage"));
    WatermarkImage->setGeometry(2, 2, 380, 379);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(400, 8, 314, 410);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Текст"));
    QWidget* page = TabSheet1;

    auto label = [page](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label4 = label("Label4", QStringLiteral("Текст:"), 12, 10);
    TextWatemarkMemo = new QPlainTextEdit(page);
    TextWatemarkMemo->setObjectName(QStringLiteral("TextWatemarkMemo"));
    TextWatemarkMemo->setGeometry(12, 28, 273, 113);
    TextWatemarkMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextWatemarkMemo->setTabChangesFocus(true);
    Label4->setBuddy(TextWatemarkMemo);

    Label1 = label("Label1", QStringLiteral("Прозрачность: "), 12, 150);
    Label3 = label("Label3", QStringLiteral("0%"), 0, 150);
    TransparentWatermarkTextProgressBar = new QSlider(Qt::Horizontal, page);
    TransparentWatermarkTextProgressBar->setObjectName(
        QStringLiteral("TransparentWatermarkTextProgressBar"));
    TransparentWatermarkTextProgressBar->setRange(1, 50);
    TransparentWatermarkTextProgressBar->setValue(1);
    TransparentWatermarkTextProgressBar->setTickPosition(QSlider::TicksBelow);
    TransparentWatermarkTextProgressBar->setTickInterval(5);
    TransparentWatermarkTextProgressBar->setGeometry(12, 168, 273, 28);
    Label1->setBuddy(TransparentWatermarkTextProgressBar);

    OpenWatermarkFontButton = new QPushButton(QStringLiteral("Выбрать шрифт"), page);
    OpenWatermarkFontButton->setObjectName(QStringLiteral("OpenWatermarkFontButton"));
    OpenWatermarkFontButton->setGeometry(12, 204, 133, 25);
    ColorFontButton = new QPushButton(QStringLiteral("Выбрать цвет"), page);
    ColorFontButton->setObjectName(QStringLiteral("ColorFontButton"));
    ColorFontButton->setGeometry(152, 204, 133, 25);

    FontNameLabel = label("FontNameLabel", QStringLiteral("Шрифт: "), 12, 238);
    SizeFontLabel = label("SizeFontLabel", QStringLiteral("Размер:"), 12, 258);
    ColorFontLabel = label("ColorFontLabel", QStringLiteral("Цвет: "), 12, 278);
    ColorPaintBox = new ColorSwatch(&color_, page);
    ColorPaintBox->setObjectName(QStringLiteral("ColorPaintBox"));
    ColorPaintBox->setFixedSize(16, 16);
    Label6 = label("Label6", QStringLiteral("Курсор:"), 12, 300);
    PositionCursorLabel = label("PositionCursorLabel", QStringLiteral("0x0"), 0, 300);

    Label5 = label("Label5", QStringLiteral("X:"), 12, 328);
    SpinEditX = new QSpinBox(page);
    SpinEditX->setObjectName(QStringLiteral("SpinEditX"));
    SpinEditX->setGeometry(32, 324, 90, 22);
    Label5->setBuddy(SpinEditX);
    Label7 = label("Label7", QStringLiteral("Y:"), 140, 328);
    SpinEditY = new QSpinBox(page);
    SpinEditY->setObjectName(QStringLiteral("SpinEditY"));
    SpinEditY->setGeometry(160, 324, 90, 22);
    Label7->setBuddy(SpinEditY);

    AcceptWatermarkButton = new QPushButton(QStringLiteral("Применить"), page);
    AcceptWatermarkButton->setObjectName(QStringLiteral("AcceptWatermarkButton"));
    AcceptWatermarkButton->setGeometry(12, 354, 273, 25);

    BuildLogoPage();

    WatermarkStatusBar = new QStatusBar(this);
    WatermarkStatusBar->setObjectName(QStringLiteral("WatermarkStatusBar"));
    WatermarkStatusBar->setSizeGripEnabled(false);
    WatermarkStatusBar->setGeometry(0, 426, 722, 22);
    auto* strip = new QWidget(WatermarkStatusBar);
    strip->setMinimumHeight(20);
    int x = 0;
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(strip);
        panels_[i]->setObjectName(QStringLiteral("WatermarkStatusPanel%1").arg(i));
        panels_[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panels_[i]->setTextFormat(Qt::PlainText);
        panels_[i]->setGeometry(x, 0, kPanelWidths[i], 20);
        x += kPanelWidths[i];
    }
    WatermarkStatusBar->addWidget(strip, 1);

    connect(AcceptWatermarkButton, &QPushButton::clicked, this,
            &TWaterMarkForm::AcceptWatermarkButtonClick);
    connect(TextWatemarkMemo, &QPlainTextEdit::textChanged, this,
            &TWaterMarkForm::TextWatemarkMemoChange);
    connect(SpinEditX, &QSpinBox::valueChanged, this, &TWaterMarkForm::SpinEditYChange);
    connect(SpinEditY, &QSpinBox::valueChanged, this, &TWaterMarkForm::SpinEditYChange);
    connect(TransparentWatermarkTextProgressBar, &QSlider::valueChanged, this,
            &TWaterMarkForm::TransparentWatermarkTextProgressBarChange);
    connect(OpenWatermarkFontButton, &QPushButton::clicked, this,
            &TWaterMarkForm::OpenWatermarkFontButtonClick);
    connect(ColorFontButton, &QPushButton::clicked, this, &TWaterMarkForm::ColorFontButtonClick);
    connect(WatermarkImage, &PictureBox::mouseMoved, this,
            &TWaterMarkForm::WatermarkImageMouseMove);
    connect(WatermarkImage, &PictureBox::clicked, this, &TWaterMarkForm::WatermarkImageClick);
}

void TWaterMarkForm::BuildLogoPage() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Логотип"));
    QWidget* page = TabSheet2;
    auto label = [page](const char* name, int x, int y) {
        auto* l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->move(x, y);
        return l;
    };
    auto spin = [page](const char* name, int x, int y, int w) {
        auto* b = new QSpinBox(page);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, w, 22);
        return b;
    };

    LogoFileLabel = label("LogoFileLabel", 12, 10);
    LogoFileEdit = new QLineEdit(page);
    LogoFileEdit->setObjectName(QStringLiteral("LogoFileEdit"));
    LogoFileEdit->setReadOnly(true);
    LogoFileEdit->setGeometry(12, 28, 273, 22);
    LogoFileLabel->setBuddy(LogoFileEdit);
    LogoFileButton = new QPushButton(page);
    LogoFileButton->setObjectName(QStringLiteral("LogoFileButton"));
    LogoFileButton->setGeometry(12, 56, 133, 25);
    LogoRemoveButton = new QPushButton(page);
    LogoRemoveButton->setObjectName(QStringLiteral("LogoRemoveButton"));
    LogoRemoveButton->setGeometry(152, 56, 133, 25);

    LogoOpacityLabel = label("LogoOpacityLabel", 12, 94);
    LogoOpacityValueLabel = label("LogoOpacityValueLabel", 0, 94);
    LogoOpacityTrackBar = new QSlider(Qt::Horizontal, page);
    LogoOpacityTrackBar->setObjectName(QStringLiteral("LogoOpacityTrackBar"));
    LogoOpacityTrackBar->setRange(0, 100);
    LogoOpacityTrackBar->setTickPosition(QSlider::TicksBelow);
    LogoOpacityTrackBar->setTickInterval(10);
    LogoOpacityTrackBar->setGeometry(12, 112, 273, 28);
    LogoOpacityLabel->setBuddy(LogoOpacityTrackBar);

    LogoWidthLabel = label("LogoWidthLabel", 12, 154);
    LogoWidthSpinEdit = spin("LogoWidthSpinEdit", 96, 150, 66);
    LogoWidthLabel->setBuddy(LogoWidthSpinEdit);
    LogoWidthUnitComboBox = new QComboBox(page);
    LogoWidthUnitComboBox->setObjectName(QStringLiteral("LogoWidthUnitComboBox"));
    LogoWidthUnitComboBox->setGeometry(168, 150, 117, 22);
    LogoWidthUnitComboBox->addItems({QString(), QString()});

    LogoAnchorLabel = label("LogoAnchorLabel", 12, 186);
    LogoAnchorComboBox = new QComboBox(page);
    LogoAnchorComboBox->setObjectName(QStringLiteral("LogoAnchorComboBox"));
    LogoAnchorComboBox->setGeometry(96, 182, 189, 22);
    for (int i = 0; i < kLogoAnchorCount; ++i)
        LogoAnchorComboBox->addItem(QString());
    LogoAnchorLabel->setBuddy(LogoAnchorComboBox);

    LogoOffsetLabel = label("LogoOffsetLabel", 12, 218);
    LogoOffsetXSpinEdit = spin("LogoOffsetXSpinEdit", 96, 214, 90);
    LogoOffsetYSpinEdit = spin("LogoOffsetYSpinEdit", 195, 214, 90);
    LogoOffsetLabel->setBuddy(LogoOffsetXSpinEdit);

    LogoProblemLabel = label("LogoProblemLabel", 12, 250);
    LogoProblemLabel->setGeometry(12, 250, 273, 96);
    LogoProblemLabel->setWordWrap(true);
    LogoProblemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette warning = LogoProblemLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    LogoProblemLabel->setPalette(warning);

    connect(LogoFileButton, &QPushButton::clicked, this, &TWaterMarkForm::LogoFileButtonClick);
    connect(LogoRemoveButton, &QPushButton::clicked, this, &TWaterMarkForm::LogoRemoveButtonClick);
    connect(LogoOpacityTrackBar, &QSlider::valueChanged, this,
            &TWaterMarkForm::LogoOpacityTrackBarChange);
    connect(LogoWidthUnitComboBox, &QComboBox::currentIndexChanged, this,
            &TWaterMarkForm::LogoWidthUnitComboBoxChange);
    for (QSpinBox* box : {LogoWidthSpinEdit, LogoOffsetXSpinEdit, LogoOffsetYSpinEdit})
        connect(box, &QSpinBox::valueChanged, this, &TWaterMarkForm::AcceptWatermarkButtonClick);
    connect(LogoAnchorComboBox, &QComboBox::currentIndexChanged, this,
            &TWaterMarkForm::AcceptWatermarkButtonClick);
}

QLabel* TWaterMarkForm::StatusPanel(int index) const {
    return index >= 0 && index < 5 ? panels_[index] : nullptr;
}

void TWaterMarkForm::SetTexts(int languageIndex) {
    const auto t = [languageIndex](std::string_view key) { return LangText(key, languageIndex); };
    const auto hint = [](QWidget* w, const QString& text) {
        w->setToolTip(text);
        w->setStatusTip(text);
    };
    setWindowTitle(t("WatermarkLng"));
    PageControl1->setTabText(0, t("TextWatermarkOptLng"));
    Label4->setText(t("TextOptLng"));
    Label1->setText(t("TransparencyOptLng"));
    OpenWatermarkFontButton->setText(t("ChooseFontOptLng"));
    hint(OpenWatermarkFontButton, t("ChooseFontOptLng"));
    ColorFontButton->setText(t("ChooseColorOptLng"));
    hint(ColorFontButton, t("ChooseColorOptLng"));
    FontNameLabel->setText(t("FontOptLng"));
    SizeFontLabel->setText(t("SizeOptLng"));
    ColorFontLabel->setText(t("ColorOptLng"));
    Label6->setText(t("CursorOptLng"));
    AcceptWatermarkButton->setText(t("ApplyOptLng"));
    hint(AcceptWatermarkButton, t("ApplyOptLng"));
    hint(TransparentWatermarkTextProgressBar, t("TransparencyOptLng") + QStringLiteral("0%"));
    for (QLabel* l : {Label4, Label1, FontNameLabel, SizeFontLabel, ColorFontLabel, Label6})
        l->adjustSize();
    // The values follow their captions.
    Label3->move(Label1->x() + Label1->width() + 4, Label1->y());
    PositionCursorLabel->move(Label6->x() + Label6->width() + 4, Label6->y());
    SetLogoTexts();
    WatermarkImage->setAccessibleName(t("WatermarkLng"));
    ColorPaintBox->setAccessibleName(t("ColorOptLng").trimmed());
    PositionCursorLabel->setAccessibleName(t("CursorOptLng"));
}

void TWaterMarkForm::SetLogoTexts() {
    const auto t = [this](std::string_view key) { return LangText(key, language_); };
    PageControl1->setTabText(1, t("LogoWatermarkOptLng"));
    LogoFileLabel->setText(t("LogoFileOptLng"));
    LogoFileButton->setText(t("ChooseLogoOptLng"));
    LogoFileButton->setToolTip(t("ChooseLogoOptLng"));
    LogoFileButton->setStatusTip(t("ChooseLogoOptLng"));
    LogoRemoveButton->setText(t("RemoveLogoOptLng"));
    LogoRemoveButton->setToolTip(t("RemoveLogoOptLng"));
    LogoRemoveButton->setStatusTip(t("RemoveLogoOptLng"));
    LogoOpacityLabel->setText(t("LogoOpacityOptLng"));
    LogoWidthLabel->setText(t("LogoWidthOptLng"));
    LogoWidthUnitComboBox->setItemText(kLogoPercent, t("LogoPercentOptLng"));
    LogoWidthUnitComboBox->setItemText(kLogoPixels, t("LogoPixelsOptLng"));
    LogoAnchorLabel->setText(t("LogoAnchorOptLng"));
    for (int i = 0; i < kLogoAnchorCount; ++i)
        LogoAnchorComboBox->setItemText(i, t(kAnchorKeys[i]));
    LogoOffsetLabel->setText(t("LogoOffsetOptLng"));
    LogoOffsetXSpinEdit->setAccessibleName(t("LogoOffsetOptLng") + QStringLiteral(" X"));
    LogoOffsetYSpinEdit->setAccessibleName(t("LogoOffsetOptLng") + QStringLiteral(" Y"));
    for (QLabel* l :
         {LogoFileLabel, LogoOpacityLabel, LogoWidthLabel, LogoAnchorLabel, LogoOffsetLabel})
        l->adjustSize();
    LogoOpacityValueLabel->move(LogoOpacityLabel->x() + LogoOpacityLabel->width() + 4,
                                LogoOpacityLabel->y());
}

void TWaterMarkForm::ShowFontLabels() {
    FontNameLabel->setText(LangText("FontOptLng", language_) + font_.family());
    SizeFontLabel->setText(LangText("SizeOptLng", language_) + QString::number(FontSizeOf(font_)));
    FontNameLabel->adjustSize();
    SizeFontLabel->adjustSize();
    ColorPaintBox->move(ColorFontLabel->x() + ColorFontLabel->width() + 4, ColorFontLabel->y());
}

void TWaterMarkForm::FormCreate() {
    ShowFontLabels();
    UpdateWatermarkStatus();
    RenderPlainPreview();
    WatermarkImage->SetPicture(plain_);
    const QSize s = plain_.size();
    SpinEditX->setRange(-s.width(), s.width());
    SpinEditY->setRange(-s.height(), s.height());
    LogoOffsetXSpinEdit->setRange(-s.width(), s.width());
    LogoOffsetYSpinEdit->setRange(-s.height(), s.height());
}

void TWaterMarkForm::RenderPlainPreview() {
    plain_ = plainPicture_ ? plainPicture_(WatermarkImage->width(), WatermarkImage->height(), row_)
                           : QImage();
}

void TWaterMarkForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TWaterMarkForm::FormShow() {
    LoadWatermarkSettings();
    // The text is what the user comes to write.
    TextWatemarkMemo->setFocus();
}

bool TWaterMarkForm::event(QEvent* e) {
    // The hints of this window go to its own status bar.
    if (e->type() == QEvent::StatusTip) {
        panels_[0]->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

void TWaterMarkForm::LoadWatermarkSettings() {
    TextWatemarkMemo->setPlainText(TextFromRow(row_.WatermarkText));
    color_ = ColorFromRow(row_.WatermarkColor);
    ColorPaintBox->update();
    SpinEditX->setValue(row_.WatermarkX);
    SpinEditY->setValue(row_.WatermarkY);
    font_.setPointSize(row_.WatermarkFontSize != 0 ? row_.WatermarkFontSize : 8);
    if (!row_.WatermarkFont.isEmpty()) font_.setFamily(row_.WatermarkFont);
    ShowFontLabels();
    RenderPlainPreview();
    WatermarkImage->SetPicture(plain_);
    TransparentWatermarkTextProgressBar->setValue(std::max(row_.WatermarkTransparency, 1));
    LoadLogoSettings();
    UpdateWatermarkStatus();
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::LoadLogoSettings() {
    // Without a logo the page offers one placed as a new logo is.
    RowSettings shown = row_;
    if (shown.LogoFile.isEmpty()) StartLogo(shown, QString());
    // A width of 0 (the logo's own) is not one the box holds: a new logo's is.
    if (shown.LogoWidth <= 0) {
        shown.LogoWidth = 15;
        shown.LogoWidthUnit = kLogoPercent;
    }
    LogoFileEdit->setText(shown.LogoFile);
    logoUnit_ = shown.LogoWidthUnit == kLogoPixels ? kLogoPixels : kLogoPercent;
    LogoWidthUnitComboBox->setCurrentIndex(logoUnit_);
    LogoWidthSpinEdit->setRange(1, logoUnit_ == kLogoPixels ? kMaxLogoPixels : kMaxLogoPercent);
    // A row's logo was placed on a preview of this same picture; should the
    // sizes differ (another box), the numbers are carried over as they are.
    LogoWidthSpinEdit->setValue(shown.LogoWidth);
    LogoAnchorComboBox->setCurrentIndex(std::clamp(shown.LogoAnchor, 0, kLogoAnchorCount - 1));
    LogoOffsetXSpinEdit->setValue(shown.LogoX);
    LogoOffsetYSpinEdit->setValue(shown.LogoY);
    LogoOpacityTrackBar->setValue(shown.LogoOpacity);
    LogoOpacityTrackBarChange();
}

void TWaterMarkForm::UpdateWatermarkStatus() {
    panels_[1]->setText(FontNameLabel->text());
    panels_[2]->setText(SizeFontLabel->text());
    panels_[3]->setText(Label1->text() + Label3->text());
}

void TWaterMarkForm::AcceptWatermarkButtonClick() {
    // Always drawn on a fresh copy of the plain picture, so texts never pile up.
    QImage picture = plain_;
    if (picture.isNull()) {
        WatermarkImage->Clear();
        return;
    }
    DrawText(TextToRow(TextWatemarkMemo->toPlainText()), picture, ColorToRow(color_),
             font_.family(), FontSizeOf(font_), TransparentWatermarkTextProgressBar->value(),
             SpinEditX->value(), SpinEditY->value());
    DrawLogoPreview(picture);
    WatermarkImage->SetPicture(picture);
}

void TWaterMarkForm::LogoToRow(RowSettings& row) const {
    row.LogoFile = LogoFileEdit->text();
    if (row.LogoFile.isEmpty()) {
        ClearLogo(row);
        return;
    }
    row.LogoOpacity = LogoOpacityTrackBar->value();
    row.LogoWidth = LogoWidthSpinEdit->value();
    row.LogoWidthUnit = LogoWidthUnitComboBox->currentIndex();
    row.LogoAnchor = LogoAnchorComboBox->currentIndex();
    row.LogoX = LogoOffsetXSpinEdit->value();
    row.LogoY = LogoOffsetYSpinEdit->value();
    row.LogoRefWidth = plain_.width();
    row.LogoRefHeight = plain_.height();
}

void TWaterMarkForm::DrawLogoPreview(QImage& picture) {
    RowSettings row;
    LogoToRow(row);
    QString problem;
    if (!row.LogoFile.isEmpty()) {
        // The same placing as the output's, on the preview as its reference.
        const LogoLoad load = LoadLogo(row.LogoFile);
        if (!load.ok())
            problem = LogoProblemText(row.LogoFile, load.error, language_);
        else if (const auto place = PlaceLogo(row, load.logo->Size(), picture.size()))
            DrawLogo(picture, *load.logo, *place);
    }
    LogoProblemLabel->setText(problem);
    LogoRemoveButton->setEnabled(!row.LogoFile.isEmpty());
}

void TWaterMarkForm::LogoFileButtonClick() {
    QStringList patterns;
    for (const QString& e : SupportedExtensions())
        patterns << QStringLiteral("*.") + e;
    patterns << QStringLiteral("*.svg") << QStringLiteral("*.svgz");
    const QString filter = LangText("LogoFilterOptLng", language_) + QStringLiteral(" (") +
                           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString path = CurrentDesktop().ChooseFile(
        this, {QStringLiteral("OpenLogoDialog"), LangText("ChooseLogoOptLng", language_), filter});
    if (path.isEmpty()) return;
    // A file that cannot be a logo is refused at once, not at the run.
    if (const QString problem = LogoProblem(path, language_); !problem.isEmpty()) {
        CurrentDesktop().ShowMessage(this, Desktop::Icon::Error, LangText("ErrorMesLng", language_),
                                     problem, true);
        return;
    }
    LogoFileEdit->setText(path);
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::LogoRemoveButtonClick() {
    LogoFileEdit->clear();
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::LogoOpacityTrackBarChange() {
    LogoOpacityValueLabel->setText(QString::number(LogoOpacityTrackBar->value()) +
                                   QLatin1Char('%'));
    LogoOpacityValueLabel->adjustSize();
    const QString hint = LogoOpacityLabel->text() + LogoOpacityValueLabel->text();
    LogoOpacityTrackBar->setToolTip(hint);
    LogoOpacityTrackBar->setAccessibleDescription(hint);
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::LogoWidthUnitComboBoxChange() {
    const int unit = LogoWidthUnitComboBox->currentIndex();
    if (unit == logoUnit_ || unit < 0) return;
    // The same width in the other unit, so that the logo stays as it is shown.
    const int pictureWidth = std::max(plain_.width(), 1);
    const int value = LogoWidthSpinEdit->value();
    const int converted = unit == kLogoPixels ? int(std::lround(value * pictureWidth / 100.0))
                                              : int(std::lround(value * 100.0 / pictureWidth));
    logoUnit_ = unit;
    const QSignalBlocker quiet(LogoWidthSpinEdit);
    LogoWidthSpinEdit->setRange(1, unit == kLogoPixels ? kMaxLogoPixels : kMaxLogoPercent);
    LogoWidthSpinEdit->setValue(std::max(converted, 1));
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::TextWatemarkMemoChange() {
    AcceptWatermarkButtonClick();
}
void TWaterMarkForm::SpinEditYChange() {
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::TransparentWatermarkTextProgressBarChange() {
    Label3->setText(QString::number(TransparentWatermarkTextProgressBar->value() * 2) +
                    QLatin1Char('%'));
    Label3->adjustSize();
    const QString hint = Label1->text() + Label3->text();
    TransparentWatermarkTextProgressBar->setToolTip(hint);
    TransparentWatermarkTextProgressBar->setStatusTip(hint);
    TransparentWatermarkTextProgressBar->setAccessibleDescription(hint);
    UpdateWatermarkStatus();
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::OpenWatermarkFontButtonClick() {
    QFont f = font_;
    if (!CurrentDesktop().ChooseFont(this, f)) return;
    font_ = f;
    ShowFontLabels();
    UpdateWatermarkStatus();
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::ColorFontButtonClick() {
    QColor c = color_;
    if (!CurrentDesktop().ChooseColor(this, c)) return;
    color_ = c;
    ColorPaintBox->update();
    AcceptWatermarkButtonClick();
}

void TWaterMarkForm::WatermarkImageMouseMove(QPoint pos) {
    WatermarkImage->setCursor(Qt::ArrowCursor);
    const QImage& picture = WatermarkImage->Picture();
    if (picture.isNull()) return;
    // Measured against the picture at its own size, centred.
    const int offX = (WatermarkImage->width() - picture.width()) / 2;
    const int offY = (WatermarkImage->height() - picture.height()) / 2;
    if (pos.x() >= offX && pos.x() <= offX + picture.width() && pos.y() >= offY &&
        pos.y() <= offY + picture.height()) {
        WatermarkImage->setCursor(Qt::PointingHandCursor);
        g_mousePosition = QPoint(pos.x() - offX, pos.y() - offY);
        PositionCursorLabel->setText(
            QStringLiteral("%1x%2").arg(g_mousePosition.x()).arg(g_mousePosition.y()));
        PositionCursorLabel->adjustSize();
    }
}

void TWaterMarkForm::WatermarkImageClick() {
    SpinEditX->setValue(g_mousePosition.x());
    SpinEditY->setValue(g_mousePosition.y());
}

void TWaterMarkForm::FormClose() {
    if (closed_) return;
    closed_ = true;
    row_.WatermarkText = TextToRow(TextWatemarkMemo->toPlainText());
    row_.WatermarkFontSize = FontSizeOf(font_);
    row_.WatermarkFont = font_.family();
    row_.WatermarkColor = ColorToRow(color_);
    row_.WatermarkX = SpinEditX->value();
    row_.WatermarkY = SpinEditY->value();
    row_.WatermarkTransparency = TransparentWatermarkTextProgressBar->value();
    row_.WatermarkRefWidth = WatermarkImage->Picture().width();
    row_.WatermarkRefHeight = WatermarkImage->Picture().height();
    LogoToRow(row_);
}

void TWaterMarkForm::done(int r) {
    FormClose();
    QDialog::done(r);
}

} // namespace pixolt
