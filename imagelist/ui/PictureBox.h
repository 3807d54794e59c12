#pragma once

#include <QImage>
#include <QWidget>

namespace pixolt {

// A picture shown centred in its box: either shrunk to fit (keeping its
// proportions, never enlarged) or at its own size. Clicks and, when it takes
// the focus, Enter and Space report `clicked`, so what a click does is also
// reachable from the keyboard.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum Fit { ShrinkToFit, OwnSize };

    explicit PictureBox(QWidget* parent = nullptr, Fit fit = ShrinkToFit);

    void SetPicture(const QImage& picture);
    void Clear() { SetPicture(QImage()); }
    const QImage& Picture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }

    // Where the picture is drawn in the box.
    QRect PictureRect() const;

    QSize sizeHint() const override;

signals:
    void clicked();
    void mouseMoved(QPoint pos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QImage picture_;
    Fit fit_;
};

} // namespace pixolt
