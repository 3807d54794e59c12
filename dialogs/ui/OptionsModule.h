#pragma once

#include "convert/NameTemplate.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace pixolt {

class LiveSettings;

// The settings dialog. It lives as long as the main window, and its controls
// are the program's settings while it runs: every change of a control that
// holds a setting is published at once to the live settings, which everyone
// else reads. The store is read into the controls at creation and at every
// showing, and written from them only by OK. What it applies to other windows
// (grid lines, table size, column widths, language) it announces by signal.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Builds the controls, each showing its setting's default from the table,
    // and publishes them to `live`; FormCreate does the rest, once the caller
    // has wired the hooks below.
    TOptionsForm(QWidget* parent, LiveSettings& live);
    ~TOptionsForm() override;

    // Hooks into other parts of the program, wired by the main window.
    // The automatic update check: true when it found and announced a newer
    // version. Run at creation when the check box asks for it.
    std::function<bool()> AutoCheckUpdate;
    // Hands the JPEG quality to the encoder parameters.
    std::function<void()> ParamJPEG;
    // Opens the help file; the program's own help opener unless replaced.
    std::function<void()> HelpOpener;

    // Loads the store, runs the automatic update check when it is on,
    // hands over the JPEG quality and shows the first page.
    void FormCreate();
    void LoadOptions();
    void SaveOptions();
    // Shows page 0 to 4 and titles the window after it; any other number
    // hides every page and leaves the title alone.
    void ShowPage(int page);
    void ApplyGridLines(bool on);
    // 0, 1, 2: the image list's font in 8, 10 or 12 points; else nothing.
    void ApplyTableSize(int index);
    void ApplyLanguage(int languageIndex);

    // Re-texts the dialog's own controls in a language, and lays its captions
    // out again around the new texts (ApplyLanguage runs both in its order).
    void Retext(int languageIndex);
    void LayOutCaptions();

    // The source the naming example is made for, and the output format whose
    // extension it shows; a sample photo (IMG_0001.JPG in a folder Holiday,
    // taken 2024-07-14 12:30:05 with a Canon EOS R6, written 1280x853 as
    // JPEG) until the opener hands the selected row's (ReadSourceFacts
    // gives its date and camera).
    void SetNameExample(const NameFacts& facts, int formatIndex);
    static NameFacts SampleNameFacts();

    // Every control that holds a setting, with the setting's store name.
    // `plain` ones are loaded as stored with nothing more to do; every one is
    // published on change and saved by OK.
    struct SettingControl {
        const char* name;
        QWidget* control;
        bool plain;
    };
    std::vector<SettingControl> SettingControls() const;

    // --- What the controls show now ---
    int LanguageIndex() const;
    int FileName() const;        // 0 text before the name, 1 after, 2 keep the name
    QString NameFile() const;    // the text added before or after
    bool ChangeFileName() const; // replace the whole name
    QString ReplaceName() const; // the replacing name
    int JpegQuality() const;     // 1 to 100
    int TiffCompression() const; // index into LWZ, CCITT3, CCITT4, Rle, none
    bool UseFilter() const;
    bool NameUseFilter() const;
    bool UseWatermark() const;
    bool ShowFilterMenu() const;
    bool GridPosition() const;
    bool CheckNews() const;
    bool ShowCheckUpdate() const;
    bool DownloadUpdate() const;

    // --- Handlers ---
    void PageButtonClick(int tag);
    void Button1Click();
    void BitBtn1Click();
    void QualityJPEGTrackBarChange();
    void Edit1Change();
    void ChangeFileNameComboBoxChange();
    void ChangeFileNameCheckBoxClick();
    // The example under the name template follows every renaming control.
    void ShowNameExample();
    void supportImageClick();
    void documentationImageClick();

    // --- Controls, by page ---
    QWidget* ToolBar1 = nullptr;
    QToolButton* BasicOpt = nullptr;
    QToolButton* ImageOpt = nullptr;
    QToolButton* LanguageOpt = nullptr;
    QToolButton* UpdateOpt = nullptr;
    QToolButton* OtherOpt = nullptr;
    QToolButton* PageButtons[5] = {};
    QFrame* TabControl1 = nullptr;
    QFrame* TabControl2 = nullptr;
    QFrame* TabControl3 = nullptr;
    QFrame* TabControl4 = nullptr;
    QFrame* TabControl5 = nullptr;
    QFrame* Pages[5] = {};

    // Page 0: table and renaming.
    QLabel* Label12 = nullptr;
    QCheckBox* ShowGridCheckBox = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* ChangeFileNameComboBox = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* NameFileEdit = nullptr;
    QLabel* Label15 = nullptr;
    QCheckBox* ChangeFileNameCheckBox = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* ReplaceNameEdit = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* NameTemplateLabel = nullptr;
    QLineEdit* NameTemplateEdit = nullptr; // the name template; empty: the rules above
    QLabel* NameExampleLabel = nullptr;    // the name the template gives the example

    // Page 1: image.
    QLabel* Label9 = nullptr;
    QSlider* QualityJPEGTrackBar = nullptr;
    QLineEdit* Edit1 = nullptr;
    // Beside the number: the same quality serves WebP and AVIF outputs.
    QLabel* QualityFormatsLabel = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* ComboBox1 = nullptr;

    // Page 2: language.
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox2 = nullptr;

    // Page 3: updates.
    QLabel* Label6 = nullptr;
    QCheckBox* AutoCheckUpdateCheckBox = nullptr;
    QCheckBox* ShowCheckUpdateCheckBox = nullptr;
    QLabel* Label19 = nullptr;
    QCheckBox* DownloadArchiveCheckBox = nullptr;
    QLabel* Label7 = nullptr;

    // Page 4: other.
    QLabel* Label1 = nullptr;
    QCheckBox* UseFilterCheckBox = nullptr;
    QCheckBox* NameUseFilterCheckBox = nullptr;
    QLabel* Label11 = nullptr;
    QCheckBox* UseWatermarkCheckBox = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* EditFilterCheckBox = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* SizeTableComboBox = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* gridPositionCheckBox = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLabel* Label20 = nullptr;
    QCheckBox* NewsCheckBox = nullptr;
    QCheckBox* AutoOrientCheckBox = nullptr;        // photos upright by their EXIF orientation
    QCheckBox* StripInfoCheckBox = nullptr;         // outputs without EXIF, XMP and IPTC
    QCheckBox* StripLocationCheckBox = nullptr;     // outputs without the GPS fields
    QCheckBox* IncludeSubfoldersCheckBox = nullptr; // the add-folder command reads subfolders
    QCheckBox* ShrinkOnlyCheckBox = nullptr;        // small sources keep their size
    QCheckBox* FirstFrameOnlyCheckBox = nullptr;    // animations give their first frame alone
    QLabel* KeepDatesLabel = nullptr;
    // The outputs' file time: of writing, the source's, the capture time.
    QComboBox* KeepDatesComboBox = nullptr;
    QCheckBox* UseThumbnailCacheCheckBox = nullptr; // the list shares the desktop's thumbnails

    // Bottom row.
    QToolButton* documentationImage = nullptr;
    QToolButton* supportImage = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Where the two picture links rest and where they move under the pointer.
    static constexpr QPoint kDocumentationRest{16, 401};
    static constexpr QPoint kDocumentationHover{18, 403};
    static constexpr QPoint kSupportRest{50, 401};
    static constexpr QPoint kSupportHover{52, 403};

signals:
    void gridLinesApplied(bool on);
    void tableFontApplied(int points);
    // The stored column widths, a complete set in column order.
    void columnWidthsApplied(const QList<int>& widths);
    void languageApplied(int languageIndex);

protected:
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildToolBar();
    void BuildPages();
    void BuildBottomRow();
    // The pointer over a picture link or "?", and over the background.
    void HoverLink(QWidget* link);
    void FormMouseMove();

    // Every setting's control at the table's default.
    void ShowDefaults();
    void PublishControls();

    LiveSettings& live_;
    NameFacts exampleFacts_ = SampleNameFacts();
    int exampleFormat_ = 0;   // JPEG
    int exampleLanguage_ = 0; // the language the dialog was last put in
};

} // namespace pixolt
