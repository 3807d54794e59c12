#pragma once

#include <QDialog>

namespace pixolt {

class PictureBox;

// The viewer: the preview's picture at its own size, centred; the window can
// be resized and maximised but never made smaller than the picture.
class TShowImageForm : public QDialog {
    Q_OBJECT
public:
    explicit TShowImageForm(QWidget* parent = nullptr);

    // Shows the picture, names its file in the caption after `caption`.
    void ShowPicture(const QImage& picture, const QString& caption, const QString& path);

    PictureBox* ShowImage = nullptr;

private:
    void FormCreate();
};

} // namespace pixolt
