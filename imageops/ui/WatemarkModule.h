#pragma once

#include "imageops/RowSettings.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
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
// position, and on a second page a logo picture with its opacity, width,
// anchor and offset, over a live preview of the row's picture. Closing the
// window, in any way, stores what it shows into the row.
class TWaterMarkForm : public QDialog {
    Q_OBJECT
public:
    // The row's picture as the window shows it under the watermark: stood
    // upright and turned as the row says, for a box of width x height, the
    // row's offsets set for it; null when the file gives none. The opener
    // hands it in, so that this window needs nothing of the conversion.
    using PlainPicture = std::function<QImage(qint32 width, qint32 height, RowSettings& row)>;

    TWaterMarkForm(const QString& path, RowSettings& row, int languageIndex, PlainPicture plain,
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

    // The logo page. Its width and offset are pixels of the preview, which
    // is the logo's reference picture.
    QWidget* TabSheet2 = nullptr;
    QLabel* LogoFileLabel = nullptr;
    QLineEdit* LogoFileEdit = nullptr; // the logo file; empty: no logo
    QPushButton* LogoFileButton = nullptr;
    QPushButton* LogoRemoveButton = nullptr;
    QLabel* LogoOpacityLabel = nullptr;
    QLabel* LogoOpacityValueLabel = nullptr;
    QSlider* LogoOpacityTrackBar = nullptr; // 0 to 100 percent
    QLabel* LogoWidthLabel = nullptr;
    QSpinBox* LogoWidthSpinEdit = nullptr;
    QComboBox* LogoWidthUnitComboBox = nullptr; // percent of the width, pixels
    QLabel* LogoAnchorLabel = nullptr;
    QComboBox* LogoAnchorComboBox = nullptr; // the nine anchors, row by row
    QLabel* LogoOffsetLabel = nullptr;
    QSpinBox* LogoOffsetXSpinEdit = nullptr;
    QSpinBox* LogoOffsetYSpinEdit = nullptr;
    QLabel* LogoProblemLabel = nullptr; // why the logo cannot be shown, if it cannot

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
    void LogoFileButtonClick();
    void LogoRemoveButtonClick();
    void LogoOpacityTrackBarChange();
    void LogoWidthUnitComboBoxChange();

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
    void BuildLogoPage();
    void SetLogoTexts();
    void LoadLogoSettings();
    void DrawLogoPreview(QImage& picture);
    // The row's logo fields as the logo page shows them.
    void LogoToRow(RowSettings& row) const;

    QString path_;
    PlainPicture plainPicture_;
    RowSettings& row_;
    int language_;
    QFont font_;
    QColor color_ = Qt::black;
    QImage plain_; // the row's picture at preview size, without the watermark
    QLabel* panels_[5] = {};
    int logoUnit_ = 0; // the unit the width box holds now
    bool shown_ = false;
    bool closed_ = false;
};

// The watermark colour as a row keeps it: red in the lowest byte, then green,
// then blue.
qint32 ColorToRow(const QColor& c);
QColor ColorFromRow(qint32 value);

} // namespace pixolt
