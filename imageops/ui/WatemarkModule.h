#pragma once

#include "imageops/RowSettings.h"

#include <QColor>
#include <QDialog>
#include <QFont>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QWidget;
class QFrame;

namespace pixolt {

class PictureBox;

// The watermark of one list row: text, font, size, colour, transparency and
// position over a live preview of the row's picture. Closing the window, in
// any way, stores what it shows into the row.
class TWaterMarkForm : public QDialog {
    Q_OBJECT
public:
    TWaterMarkForm(const QString& path, RowSettings& row, int languageIndex,
                   QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    PictureBox* WatermarkImage = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* TextWatemarkMemo = nullptr;
    QSlider* TransparentWatermarkTextProgressBar = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* OpenWatermarkFontButton = nullptr;
    QPushButton* ColorFontButton = nullptr;
    QLabel* FontNameLabel = nullptr;
    QLabel* SizeFontLabel = nullptr;
    QLabel* ColorFontLabel = nullptr;
    QWidget* ColorPaintBox = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* PositionCursorLabel = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* SpinEditX = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* SpinEditY = nullptr;
    QPushButton* AcceptWatermarkButton = nullptr;
    QStatusBar* WatermarkStatusBar = nullptr;
    QLabel* StatusPanel(int index) const;

    // The font and colour as the dialogs hold them.
    const QFont& WatermarkFont() const { return font_; }
    QColor WatermarkColor() const { return color_; }

    void AcceptWatermarkButtonClick();
    void TextWatemarkMemoChange();
    void SpinEditYChange();
    void TransparentWatermarkTextProgressBarChange();
    void OpenWatermarkFontButtonClick();
    void ColorFontButtonClick();
    void WatermarkImageMouseMove(QPoint pos);
    void WatermarkImageClick();
    void UpdateWatermarkStatus();
    void LoadWatermarkSettings();

    // Writes the window's watermark into the row.
    void FormClose();

    void done(int r) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void BuildControls();
    void SetTexts(int languageIndex);
    void FormCreate();
    void FormShow();
    void RenderPlainPreview();
    void ShowFontLabels();

    QString path_;
    RowSettings& row_;
    int language_;
    QFont font_;
    QColor color_ = Qt::black;
    QImage plain_; // the row's picture at preview size, without the watermark
    QLabel* panels_[5] = {};
    bool shown_ = false;
    bool closed_ = false;
};

// The watermark colour as a row keeps it: red in the lowest byte, then green,
// then blue.
qint32 ColorToRow(const QColor& c);
QColor ColorFromRow(qint32 value);

} // namespace pixolt
