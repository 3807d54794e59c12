/*
 * Paints one image centred in a widget and turns mouse and key input into signals. SetPicture
 * stores the image and schedules a repaint; painting then takes its position and scale from
 * PictureRect, computed afresh from the current widget size, so a resize needs no extra
 * bookkeeping.
 */
#include "imagelist/ui/PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pixolt {

PictureBox::PictureBox(QWidget* parent, Fit fit) : QWidget(parent), fit_(fit) {
    setMouseTracking(true);
}

void PictureBox::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QRect PictureBox::PictureRect() const {
    if (picture_.isNull()) return {};
    QSize s = picture_.size();
    if (fit_ == ShrinkToFit && (s.width() > width() || s.height() > height()))
        s.scale(size(), Qt::KeepAspectRatio);
    // A 400 by 200 picture shrunk into a 100 by 100 box becomes 100 by 50 at (0, 25). At its own
    // size a larger picture gets a negative origin and is cut on both sides.
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

QSize PictureBox::sizeHint() const {
    return fit_ == OwnSize && !picture_.isNull() ? picture_.size() : QWidget::sizeHint();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    const QRect r = PictureRect();
    if (r.size() == picture_.size()) {
        p.drawImage(r.topLeft(), picture_);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, picture_);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    // Letting go outside the box cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(e);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void PictureBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        emit clicked();
        // Not passed on, so the parent dialog does not also act on the key.
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace pixolt
