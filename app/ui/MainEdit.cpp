#include "app/ui/MainModule.h"

#include "convert/ConvertTexts.h"
#include "convert/Preview.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imageops/Filters.h"
#include "imageops/ui/WatemarkModule.h"
#include "lang/Language.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace pixolt {

namespace {

enum class Glyph { RotateLeft, RotateRight, FlipVertical, MirrorHorizontal };

// The buttons' pictures when the icon theme has none: a turning arrow, or two
// arrowheads facing a line.
QIcon DrawnGlyph(Glyph g, const QColor& ink) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::RotateLeft:
    case Glyph::RotateRight: {
        if (g == Glyph::RotateRight) p.setTransform(QTransform(-1, 0, 0, 1, 16, 0));
        // Three quarters of a circle, open at the top left, with the head at
        // its upper end pointing against the clock.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(8, 0.5);
        head.lineTo(4.5, 3);
        head.lineTo(8, 5.5);
        head.closeSubpath();
        p.setBrush(ink);
        p.drawPath(head);
        break;
    }
    case Glyph::FlipVertical:
    case Glyph::MirrorHorizontal: {
        if (g == Glyph::MirrorHorizontal) p.setTransform(QTransform(0, 1, 1, 0, 0, 0));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.setBrush(ink);
        const QPointF up[3] = {{8, 1}, {4, 6}, {12, 6}};
        const QPointF down[3] = {{8, 15}, {4, 10}, {12, 10}};
        p.drawPolygon(up, 3);
        p.drawPolygon(down, 3);
        break;
    }
    }
    return QIcon(pm);
}

void FlipRow(RowSettings& r) {
    r.FlipScaleX = r.FlipScaleX == 0 ? 1 : 0;
    r.FlipScaleY = r.FlipScaleY == 0 ? -1 : 0;
}
void MirrorRow(RowSettings& r) {
    r.MirrorScaleX = r.MirrorScaleX == 0 ? -1 : 0;
    r.MirrorScaleY = r.MirrorScaleY == 0 ? 1 : 0;
}
void TurnLeft(RowSettings& r) {
    r.Angle -= 90;
    if (r.Angle == -360) r.Angle = 0;
}
void TurnRight(RowSettings& r) {
    r.Angle += 90;
    if (r.Angle == 360) r.Angle = 0;
}

QString FilterName(qint32 index, int languageIndex) {
    if (index == 0) return LangText("NoFiltersMenuLng", languageIndex);
    if (IsFilterIndex(index)) return QLatin1String(FilterKernels[static_cast<size_t>(index)].name);
    return {};
}

} // namespace

void TPixoltForm::BuildPreview() {
    auto* panel = new QFrame(ImageGroupBox);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(17, 20, 263, 190);

    WindowImage = new PictureBox(panel);
    WindowImage->setObjectName(QStringLiteral("WindowImage"));
    WindowImage->setGeometry(1, 1, 261, 188);
    WindowImage->setFocusPolicy(Qt::StrongFocus);
    WindowImage->setAccessibleName(LangText("ImageLVLng", LanguageIndex()));
    WindowImage->setAccessibleDescription(LangText("ViewImageOptLng", LanguageIndex()));
    connect(WindowImage, &PictureBox::clicked, this, &TPixoltForm::WindowImageClick);

    const QColor ink = palette().color(QPalette::ButtonText);
    struct SpeedButtonDef {
        QPushButton** button;
        const char* name;
        const char* hintKey;
        const char* themeIcon;
        Glyph glyph;
    };
    const SpeedButtonDef buttons[] = {
        {&LeftRotateSpeedButton, "LeftRotateSpeedButton", "RotateLeft90MenuLng",
         "object-rotate-left", Glyph::RotateLeft},
        {&RightRotateSpeedButton, "RightRotateSpeedButton", "RotateRight90MenuLng",
         "object-rotate-right", Glyph::RotateRight},
        {&Scale, "Scale", "MirrorTBMenuLng", "object-flip-vertical", Glyph::FlipVertical},
        {&ReflectionButton, "ReflectionButton", "MirrorLRMenuLng", "object-flip-horizontal",
         Glyph::MirrorHorizontal},
    };
    int x = 17;
    for (const SpeedButtonDef& s : buttons) {
        auto* b = new QPushButton(ImageGroupBox);
        b->setObjectName(QLatin1String(s.name));
        b->setFlat(true);
        b->setGeometry(x, 216, 23, 22);
        b->setIconSize(QSize(16, 16));
        b->setIcon(QIcon::fromTheme(QLatin1String(s.themeIcon), DrawnGlyph(s.glyph, ink)));
        const QString hint = LangText(s.hintKey, LanguageIndex());
        SetHint(b, hint);
        b->setAccessibleName(hint);
        *s.button = b;
        x += 25;
    }
}

void TPixoltForm::ConnectEditCommands() {
    connect(LeftRotateSpeedButton, &QPushButton::clicked, this,
            &TPixoltForm::LeftRotateSpeedButtonClick);
    connect(RightRotateSpeedButton, &QPushButton::clicked, this,
            &TPixoltForm::RightRotateSpeedButtonClick);
    connect(Scale, &QPushButton::clicked, this, &TPixoltForm::ScaleClick);
    connect(ReflectionButton, &QPushButton::clicked, this, &TPixoltForm::ReflectionButtonClick);
    for (QAction* a : {G1, N902})
        connect(a, &QAction::triggered, this, &TPixoltForm::LeftRotateSpeedButtonClick);
    for (QAction* a : {N901, N903})
        connect(a, &QAction::triggered, this, &TPixoltForm::RightRotateSpeedButtonClick);
    for (QAction* a : {N5, N19})
        connect(a, &QAction::triggered, this, &TPixoltForm::ScaleClick);
    for (QAction* a : {N6, N20})
        connect(a, &QAction::triggered, this, &TPixoltForm::ReflectionButtonClick);

    using Handler = void (TPixoltForm::*)();
    static constexpr Handler kFilterHandlers[10] = {
        &TPixoltForm::NoFilterButtonClick,          &TPixoltForm::LaplaceFilterButtonClick,
        &TPixoltForm::HipassFilterButtonClick,      &TPixoltForm::FindEdgesFilterButtonClick,
        &TPixoltForm::SharpenFilterButtonClick,     &TPixoltForm::EdgeEnhanceFilterButtonClick,
        &TPixoltForm::ColorEmbossFilterButtonClick, &TPixoltForm::SoftenFilterButtonClick,
        &TPixoltForm::BlurFilterButtonClick,        &TPixoltForm::SoftenLessFilterButtonClick};
    for (int i = 0; i < 10; ++i) {
        connect(MainFilterItems[i], &QAction::triggered, this, kFilterHandlers[i]);
        connect(PopupFilterItems[i], &QAction::triggered, this, kFilterHandlers[i]);
    }

    connect(A1, &QMenu::aboutToShow, this, &TPixoltForm::A1Click);
    connect(N21, &QMenu::aboutToShow, this, &TPixoltForm::N21Click);
    connect(N4, &QMenu::aboutToShow, this, &TPixoltForm::N4Click);
    connect(N27, &QMenu::aboutToShow, this, &TPixoltForm::N27Click);
    connect(N2, &QMenu::aboutToShow, this, &TPixoltForm::N2Click);
}

// Opening any menu shows the selected row's filter in both filter menus.
void TPixoltForm::A1Click() {
    MarkFilterMenu();
}
void TPixoltForm::N21Click() {
    MarkFilterMenu();
}
void TPixoltForm::N4Click() {
    MarkFilterMenu();
}
void TPixoltForm::N27Click() {
    MarkFilterMenu();
}
void TPixoltForm::N2Click() {
    MarkFilterMenu();
}
void TPixoltForm::PopupMenu1Popup() {
    MarkFilterMenu();
}

void TPixoltForm::ClearFilterMarks() {
    for (int i = 0; i < 10; ++i) {
        MainFilterItems[i]->setChecked(false);
        PopupFilterItems[i]->setChecked(false);
    }
}

void TPixoltForm::MarkFilterMenu() {
    ClearFilterMarks();
    if (ImageListView->RowCount() == 0) return;
    if (!Live().Bool(key::ShowFilterMenu)) return;
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    const qint32 f = Rows().At(row).Filter;
    if (f < 0 || f > 9) return;
    MainFilterItems[f]->setChecked(true);
    PopupFilterItems[f]->setChecked(true);
}

// What the preview keeps while a row stays selected, and which decode is
// the newest.
class TPixoltForm::PreviewState : public QObject {
public:
    using QObject::QObject;
    QString path;
    QSize box;
    bool autoOrient = true;
    std::optional<PreviewSource> source;
    quint64 latest = 0;
    bool pending = false;
    bool report = false;
};

bool TPixoltForm::PreviewPending() const {
    return preview_ && preview_->pending;
}

void TPixoltForm::RenderPreview(bool fresh, bool report) {
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    if (!preview_) preview_ = new PreviewState(this);
    PreviewState& p = *preview_;
    const QString path = ImageListView->RowPath(row);
    const QSize box(WindowImage->width(), WindowImage->height());
    const bool autoOrient = Live().Bool(key::AutoOrient);
    if (!fresh && p.source && p.path == path && p.box == box && p.autoOrient == autoOrient) {
        DrawKeptPreview();
        return;
    }
    p.source.reset();
    p.path = path;
    p.box = box;
    p.autoOrient = autoOrient;
    p.report = report;
    p.pending = true;
    const quint64 request = ++p.latest;
    // The decode runs on a worker; its result comes back through the event
    // loop, to a window that may have gone meanwhile.
    QPointer<TPixoltForm> self(this);
    QThreadPool::globalInstance()->start([self, request, path, box, autoOrient] {
        auto failure = std::make_shared<ConvertFailure>();
        auto source = std::make_shared<PreviewSource>(
            LoadPreviewSource(path, box, autoOrient, failure.get()));
        QMetaObject::invokeMethod(
            qApp,
            [self, request, source, failure] {
                if (!self || !self->preview_ || request != self->preview_->latest) return;
                PreviewState& state = *self->preview_;
                state.pending = false;
                const int selected = self->ImageListView->SelectedRow();
                if (selected < 0 || self->ImageListView->RowPath(selected) != state.path) return;
                if (failure->failed()) {
                    self->WindowImage->Clear();
                    if (state.report) {
                        const int lang = self->LanguageIndex();
                        self->ErrorMessage(LangText("ErrorMesLng", lang),
                                           state.path + QStringLiteral(": ") +
                                               FailureText(*failure, state.path, lang));
                    }
                    return;
                }
                state.source = std::move(*source);
                self->DrawKeptPreview();
            },
            Qt::QueuedConnection);
    });
}

void TPixoltForm::DrawKeptPreview() {
    const int row = ImageListView->SelectedRow();
    if (row < 0 || !preview_ || !preview_->source) return;
    // Every drawing starts again from the kept source, so filters never pile
    // up; the row's own filter is drawn with it.
    ConvertFailure failure;
    QImage picture = DrawPreview(*preview_->source, preview_->path, WindowImage->width(),
                                 WindowImage->height(), Rows().Ref(row), &failure);
    if (picture.isNull()) {
        WindowImage->Clear();
        return;
    }
    WindowImage->SetPicture(picture);
}

void TPixoltForm::AddFilter(PictureBox* Image, qint32 IndexFilter) {
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    // A file gone since it was listed keeps the old preview; the next click
    // on the list reports it.
    if (!QFileInfo::exists(ImageListView->RowPath(row))) return;
    Q_UNUSED(Image); // the preview box
    // The callers have just made it the row's filter, which the preview draws.
    Q_UNUSED(IndexFilter);
    RenderPreview(false, false);
}

void TPixoltForm::FilterCommand(qint32 index) {
    const int row = ImageListView->SelectedRow();
    if (row < 0 || ImageListView->RowCount() == 0) return;
    Rows().Ref(row).Filter = index;
    AddFilter(WindowImage, index);
    ClearFilterMarks();
    MainFilterItems[index]->setChecked(true);
    PopupFilterItems[index]->setChecked(true);
    UpdateStatusbar();
}

void TPixoltForm::NoFilterButtonClick() {
    FilterCommand(0);
}
void TPixoltForm::LaplaceFilterButtonClick() {
    FilterCommand(1);
}
void TPixoltForm::HipassFilterButtonClick() {
    FilterCommand(2);
}
void TPixoltForm::FindEdgesFilterButtonClick() {
    FilterCommand(3);
}
void TPixoltForm::SharpenFilterButtonClick() {
    FilterCommand(4);
}
void TPixoltForm::EdgeEnhanceFilterButtonClick() {
    FilterCommand(5);
}
void TPixoltForm::ColorEmbossFilterButtonClick() {
    FilterCommand(6);
}
void TPixoltForm::SoftenFilterButtonClick() {
    FilterCommand(7);
}
void TPixoltForm::BlurFilterButtonClick() {
    FilterCommand(8);
}
void TPixoltForm::SoftenLessFilterButtonClick() {
    FilterCommand(9);
}

void TPixoltForm::OrientationCommand(void (*change)(RowSettings&)) {
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    RowSettings& r = Rows().Ref(row);
    change(r);
    AddFilter(WindowImage, r.Filter);
}

void TPixoltForm::LeftRotateSpeedButtonClick() {
    OrientationCommand(&TurnLeft);
}
void TPixoltForm::RightRotateSpeedButtonClick() {
    OrientationCommand(&TurnRight);
}
void TPixoltForm::ScaleClick() {
    OrientationCommand(&FlipRow);
}
void TPixoltForm::ReflectionButtonClick() {
    OrientationCommand(&MirrorRow);
}

void TPixoltForm::UpdateStatusbar() {
    const int row = ImageListView->SelectedRow();
    const RowSettings r = Rows().At(row);
    const LiveSettings& live = Live();
    const int lang = LanguageIndex();
    StatusPanel(1)->setText(live.Bool(key::UseFilter)
                                ? LangText("FilterbarLng", lang) +
                                      LangText(r.Filter != 0 ? "YesLng" : "NoLng", lang)
                                : QString());
    StatusPanel(2)->setText(live.Bool(key::NameUseFilter) ? FilterName(r.Filter, lang) : QString());
    StatusPanel(3)->setText(live.Bool(key::UseWatermark)
                                ? LangText(!r.WatermarkText.isEmpty() ? "YesLng" : "NoLng", lang)
                                : QString());
}

void TPixoltForm::N37Click() {
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    const QString path = ImageListView->RowPath(row);
    if (!QFileInfo::exists(path)) return;
    // The window edits a copy: a folder still being read may grow the table
    // while it is open. Rows are only ever appended meanwhile, so the row
    // keeps its position.
    RowSettings record = Rows().At(row);
    {
        TWaterMarkForm form(path, record, LanguageIndex(), this);
        form.exec();
    }
    Rows().Ref(row) = record;
    // The watermark window showed its hints in its own status bar.
    DisplayHint(QString());
    UpdateStatusbar();
}

} // namespace pixolt
