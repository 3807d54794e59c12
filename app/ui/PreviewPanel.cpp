#include "app/ui/PreviewPanel.h"

#include "app/ui/EditCommands.h"
#include "app/ui/MainDesktop.h"
#include "convert/ConvertTexts.h"
#include "convert/Preview.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imagelist/ui/ShowImageModule.h"
#include "lang/Language.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <utility>

namespace pixolt {

PreviewPanel::PreviewPanel(ImageListWidget& list, LiveSettings& live, EditCommands& edits,
                           int languageIndex, std::function<int()> language, QWidget* parent)
    : QGroupBox(QStringLiteral("Изображение"), parent), list_(list), live_(live),
      language_(std::move(language)) {
    setObjectName(QStringLiteral("ImageGroupBox"));
    setGeometry(8, 164, 297, 272);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel2"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    frame->setGeometry(17, 20, 263, 190);

    WindowImage = new PictureBox(frame);
    WindowImage->setObjectName(QStringLiteral("WindowImage"));
    WindowImage->setGeometry(1, 1, 261, 188);
    WindowImage->setFocusPolicy(Qt::StrongFocus);
    WindowImage->setAccessibleName(LangText("ImageLVLng", languageIndex));
    WindowImage->setAccessibleDescription(LangText("ViewImageOptLng", languageIndex));
    connect(WindowImage, &PictureBox::clicked, this, &PreviewPanel::OpenViewer);

    // The buttons' pictures take the window's ink.
    const QColor ink = window()->palette().color(QPalette::ButtonText);
    int x = 17;
    for (QPushButton* b : edits.MakeSpeedButtons(this, languageIndex, ink)) {
        b->setGeometry(x, 216, 23, 22);
        x += 25;
    }
}

void PreviewPanel::SetJobSize(std::function<SizeRules()> jobSize) {
    jobSize_ = std::move(jobSize);
}

bool PreviewPanel::ShowsOutputFrame(const SizeRules& size) {
    switch (size.mode) {
    case SizeMode::Fill:
    case SizeMode::Pad:
        return true;
    case SizeMode::Percent:
        return size.percentX != size.percentY;
    default:
        // The rules, and the modes that keep the proportions, show the
        // picture as it is.
        return false;
    }
}

void PreviewPanel::JobSizeChanged() {
    const bool now = jobSize_ && ShowsOutputFrame(jobSize_());
    if (now || drewOutputFrame_) Redraw();
}

void PreviewPanel::Retext(int languageIndex) {
    setTitle(LangText("ImageLVLng", languageIndex));
}

void PreviewPanel::Clear() {
    WindowImage->Clear();
}

void PreviewPanel::ShowSelectable(bool selected) {
    WindowImage->setCursor(selected ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PreviewPanel::OpenViewer() {
    static QPointer<TShowImageForm> open;
    if (!WindowImage->HasPicture() || open) return;
    TShowImageForm viewer(window());
    open = &viewer;
    const int row = list_.SelectedRow();
    viewer.ShowPicture(WindowImage->Picture(), LangText("ViewImageOptLng", language_()),
                       list_.RowPath(row));
    viewer.exec();
}

void PreviewPanel::Load() {
    RenderPreview(true, true);
}

void PreviewPanel::Redraw() {
    const int row = list_.SelectedRow();
    if (row < 0) return;
    if (!QFileInfo::exists(list_.RowPath(row))) return;
    RenderPreview(false, false);
}

// What the preview keeps while a row stays selected, and which decode is
// the newest.
class PreviewPanel::PreviewState : public QObject {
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

bool PreviewPanel::Pending() const {
    return preview_ && preview_->pending;
}

void PreviewPanel::RenderPreview(bool fresh, bool report) {
    const int row = list_.SelectedRow();
    if (row < 0) return;
    if (!preview_) preview_ = new PreviewState(this);
    PreviewState& p = *preview_;
    const QString path = list_.RowPath(row);
    const QSize box(WindowImage->width(), WindowImage->height());
    const bool autoOrient = live_.Bool(key::AutoOrient);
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
    QPointer<PreviewPanel> self(this);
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
                const int selected = self->list_.SelectedRow();
                if (selected < 0 || self->list_.RowPath(selected) != state.path) return;
                if (failure->failed()) {
                    self->WindowImage->Clear();
                    if (state.report) {
                        const int lang = self->language_();
                        ShowError(self->window(), LangText("ErrorMesLng", lang),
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

void PreviewPanel::DrawKeptPreview() {
    const int row = list_.SelectedRow();
    if (row < 0 || !preview_ || !preview_->source) return;
    // Every drawing starts again from the kept source, so filters never pile
    // up; the row's own filter is drawn with it.
    ConvertFailure failure;
    QImage picture;
    const SizeRules size = jobSize_ ? jobSize_() : SizeRules{};
    drewOutputFrame_ = ShowsOutputFrame(size);
    if (drewOutputFrame_)
        picture = DrawSizedPreview(*preview_->source, preview_->path,
                                   QSize(WindowImage->width(), WindowImage->height()), size,
                                   list_.Model()->Ref(row), &failure);
    // A size that gives no output yet (a field being typed) shows the picture.
    if (picture.isNull())
        picture = DrawPreview(*preview_->source, preview_->path, WindowImage->width(),
                              WindowImage->height(), list_.Model()->Ref(row), &failure);
    if (picture.isNull()) {
        WindowImage->Clear();
        return;
    }
    WindowImage->SetPicture(picture);
}

} // namespace pixolt
