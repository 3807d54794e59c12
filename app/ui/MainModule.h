#pragma once

#include "imagelist/ImageListModel.h"

#include <QMainWindow>

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScreen;
class QStatusBar;
class QSystemTrayIcon;

namespace pixolt {

class ImageListWidget;

// A screen's size in its own pixels (not the scaled units of a high-density
// display); empty without a screen.
QSize ScreenPixels(const QScreen* screen);

// The main window: the image list, the preview group, the job group, the
// menus and the seven-panel status bar.
class TPixoltForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TPixoltForm(QWidget* parent = nullptr);
    ~TPixoltForm() override;

    // The design geometry of the client area below the menu, and the
    // difference between the outer size and the central area, so that the
    // window sizes read and stored are the outer sizes the layout rule uses.
    static constexpr int kDesignClientWidth = 959;
    static constexpr int kDesignClientHeight = 478;
    static constexpr int kMinOuterWidth = 975;
    static constexpr int kMinOuterHeight = 537;
    static constexpr int kFrameWidth = kMinOuterWidth - kDesignClientWidth;    // 16
    static constexpr int kFrameHeight = kMinOuterHeight - kDesignClientHeight; // 59
    static constexpr int kStatusHeight = 19;

    // The outer size the layout rule and the stored window size speak of.
    QSize OuterSize() const;
    // Sets the outer size (the smallest outer size still applies).
    void SetOuterSize(int width, int height);

    // Applies the layout rule for a coming outer width and height.
    void FormCanResize(int NewWidth, int NewHeight);

    // Copies the hint of the control under the mouse into status panel 0.
    void DisplayHint(const QString& hint);

    // The status panel with the given index (0 to 6).
    QLabel* StatusPanel(int index) const;

    // The language index of the moment: the live language once the settings
    // dialog has published it, the start-up language before.
    int LanguageIndex() const;

    // Re-texts the window's own controls, menus and column titles in a
    // language; lists keep their selection, the status bar's format text is
    // rebuilt and its progress text emptied. LayOutCaptions then places the
    // job group's controls around their new captions; ApplyLanguage runs both.
    void Retext(int languageIndex);
    void LayOutCaptions();

    // The settings as they stand now; the settings dialog writes them.
    class LiveSettings& Live() const {
        return *live_;
    }

    ImageListWidget* ImageListView = nullptr;
    QGroupBox* ImageGroupBox = nullptr;
    QGroupBox* InformationGroupBox = nullptr;
    QLabel* Label1 = nullptr; // width caption
    QLabel* Label2 = nullptr; // height caption
    QLabel* Label3 = nullptr; // output format caption
    QLabel* Label4 = nullptr; // standard size caption
    QLineEdit* WidthImage = nullptr;
    QLineEdit* HeightImage = nullptr;
    QCheckBox* ProportionalCheckBox = nullptr;
    QCheckBox* FixedHeightCheckBox = nullptr;
    QComboBox* ChangeImageComboBox = nullptr;
    QComboBox* OutputImageComboBox = nullptr;
    QLabel* SaveFolderLabel = nullptr;
    QLineEdit* SaveFolderLabeledEdit = nullptr;
    QPushButton* SaveFolderButton = nullptr;
    QPushButton* ResizeButton = nullptr;
    QStatusBar* InformationStatusBar = nullptr;

    // Main menu: the five menus and their items.
    QMenu* A1 = nullptr;  // File
    QMenu* N21 = nullptr; // View
    QMenu* N4 = nullptr;  // Edit
    QMenu* N27 = nullptr; // Filters
    QMenu* N2 = nullptr;  // Help
    QAction* N1 = nullptr;
    QAction* AddFolderButton = nullptr;
    QAction* DeleteButton = nullptr;
    QAction* ClearAllButton = nullptr;
    QAction* OptionsButton = nullptr;
    QAction* CloseButton = nullptr;
    QAction* N110 = nullptr;
    QAction* N22 = nullptr;
    QAction* N31 = nullptr;
    QAction* G1 = nullptr;   // rotate left
    QAction* N901 = nullptr; // rotate right
    QAction* N5 = nullptr;   // flip top to bottom
    QAction* N6 = nullptr;   // mirror left to right
    // Filter items by filter index: 0 is "no filter".
    QAction* MainFilterItems[10] = {};
    QAction* N25 = nullptr; // help contents
    QAction* N14 = nullptr; // check for updates
    QAction* Y1 = nullptr;  // write to us
    QAction* N8 = nullptr;  // web site
    QAction* N3 = nullptr;  // about

    // The image list's pop-up menu.
    QMenu* PopupMenu1 = nullptr;
    QMenu* N29 = nullptr; // filters submenu
    QAction* N16 = nullptr;
    QAction* N17 = nullptr;
    QAction* N37 = nullptr; // watermark
    QAction* PopupFilterItems[10] = {};
    QAction* N902 = nullptr;
    QAction* N903 = nullptr;
    QAction* N19 = nullptr;
    QAction* N20 = nullptr;
    QAction* N24 = nullptr; // properties

    // The list's rows with their edit records (the list view's model).
    ImageListModel& Rows();

public slots:
    void N110Click();
    void N22Click();
    void N31Click();
    void CloseButtonClick();

    // --- Job controls and the batch run (app/ui/MainConvert.cpp) ---
public:
    void ConnectJobControls();
    void ChangeImageComboBoxClick();
    // Writes the standard size of a list item into the width and height fields.
    void ApplyStandardSize(int index);
    void SaveFolderButtonClick();
    void OutputImageComboBoxChange();
    void ResizeButtonClick();
    // True when the job may start; otherwise the message has been shown.
    bool ValidateJob(const QString& widthText, const QString& heightText, const QString& folderText,
                     int rowCount);
    // The folder chooser the output folder and the add-folder command share:
    // the chosen folder, or empty when cancelled.
    QString ChooseFolder();

    // The settings the conversion reads at each use.
    struct NamingOptions CurrentNamingOptions() const;
    struct EncoderSettings CurrentEncoderSettings() const;
    // The job as the controls state it now.
    struct JobParams ReadJobParams() const;

    // The existing-file question; created with the window.
    class TCreatedFileForm* CreatedFileForm = nullptr;
    // The run going on, or null.
    class BatchRun* RunningBatch() const {
        return batch_;
    }

    // Beside the progress text (StatusPanel(5)) while a run goes on.
    QProgressBar* RunProgress = nullptr;

private:
    void FinishBatch();
    // Shows or hides the run's progress bar and the start button's two faces.
    void ShowRunControls(bool running);
    // Asked when the window closes during a run: true when it may close
    // (the run has been told to stop).
    bool StopRunForClose();
    class BatchRun* batch_ = nullptr;
    // --- end of job controls ---

    // --- Image list, preview and per-image edits (app/ui/MainImageList.cpp, app/ui/MainEdit.cpp)
    // ---
public:
    void ConnectImageList();

    // The preview and the four orientation buttons under it.
    class PictureBox* WindowImage = nullptr;
    QPushButton* LeftRotateSpeedButton = nullptr;
    QPushButton* RightRotateSpeedButton = nullptr;
    QPushButton* Scale = nullptr;            // flip top to bottom
    QPushButton* ReflectionButton = nullptr; // mirror left to right

    // List commands.
    void N1Click();
    void AddFolderButtonClick();
    // Starts reading a folder's supported files into the list; the progress
    // window shows while it runs and the main window stays usable. False when
    // another folder is still being read.
    bool AddFolderImages(const QString& folder);
    bool FolderScanRunning() const;
    // Stops a folder scan for the window (at close): the rows read so far stay.
    void CancelFolderScan();
    // Adds one file; false (and the file noted for the message after the
    // command) when it cannot be read.
    bool AddImageFile(const QString& path);
    // Local files dropped on the window.
    void WMDropFiles(const QStringList& paths);
    // Files and folders named on a command line (this start's, or another
    // start's handed over), added in their order as the add commands add
    // them: a folder's files all come before the next path. Kept until a
    // batch run gives the commands back.
    void OpenPaths(const QStringList& paths);
    // Adds what other starts hand over on the channel, and comes to the front.
    void AcceptPathsFrom(class InstanceServer& server);
    void DeleteButtonClick();
    void ClearAllButtonClick();
    void ImageListViewChange();
    void ImageListViewClick();
    void WindowImageClick();
    void N24Click();
    void N37Click();

    // The list's look: grid lines, font size (0, 1, 2: 8, 10, 12 points), and
    // the column widths stored while the option asks for it.
    void ApplyListAppearance(bool ShowGrid, qint32 SizeTable);
    void ApplyStoredColumnWidths();
    // Column widths in column order; a list of any other length changes nothing.
    void ApplyColumnWidths(const QList<int>& widths);
    // Stores the list's column widths when they are to be remembered.
    void StoreColumnWidths();

    // Holds back (false) or gives back the commands that change the list or a
    // row's edits, for the time of a batch run.
    void SetListCommandsEnabled(bool enabled);

    // Filters, orientation and the status bar.
    void AddFilter(class PictureBox* Image, qint32 IndexFilter);
    void ClearFilterMarks();
    void MarkFilterMenu();
    void NoFilterButtonClick();
    void LaplaceFilterButtonClick();
    void HipassFilterButtonClick();
    void FindEdgesFilterButtonClick();
    void SharpenFilterButtonClick();
    void EdgeEnhanceFilterButtonClick();
    void ColorEmbossFilterButtonClick();
    void SoftenFilterButtonClick();
    void BlurFilterButtonClick();
    void SoftenLessFilterButtonClick();
    void LeftRotateSpeedButtonClick();
    void RightRotateSpeedButtonClick();
    void ScaleClick();
    void ReflectionButtonClick();
    void UpdateStatusbar();
    void A1Click();
    void N21Click();
    void N4Click();
    void N27Click();
    void N2Click();
    void PopupMenu1Popup();

private:
    // An error box over the window (through the desktop interface).
    void ErrorMessage(const QString& caption, const QString& text);
    void BuildPreview();
    void ConnectEditCommands();
    void FilterCommand(qint32 index);
    void OrientationCommand(void (*change)(RowSettings&));
    void ShowPicturesCount();
    void ClearPreview();
    void ReportSkippedFiles();
    void FinishFolderScan();
    void OpenPendingPaths();
    // Shows the selected row's preview with its filter. The file is
    // decoded off this thread (the newest request wins; a stale result is
    // dropped) and kept while the row stays selected, so turns and filters
    // only draw again; `fresh` reads the file again. A failure empties the
    // preview, and with `report` says why in a message.
    void RenderPreview(bool fresh, bool report);
    void DrawKeptPreview();
    class PreviewState;
    PreviewState* preview_ = nullptr;

public:
    // Whether a preview is still being decoded (tests wait for it).
    bool PreviewPending() const;

private:
    class ImageListState;
    class ScanChannel;
    ImageListState* listState_ = nullptr;
    // --- end of image list ---

    // --- Settings dialog and language (app/ui/MainOptions.cpp) ---
public:
    void ConnectOptions();
    // Creates the settings dialog, which loads the settings into its controls
    // and publishes them to Live(); what it applies (grid lines, table size,
    // column widths, language) it announces, and this window follows. The
    // automatic update check runs at its creation only when wired here.
    void CreateOptionsForm(bool wireUpdateCheck = true);
    void OptionsButtonClick();
    class TOptionsForm* Options = nullptr;
    // --- end of settings dialog ---

    // --- Help, about, update check and news (app/ui/MainHelp.cpp) ---
public:
    void ConnectHelp();
    void N25Click(); // help contents
    void N8Click();  // web site
    void Y1Click();  // write to us
    void N3Click();  // about
    void N14Click(); // check for updates
    // The automatic update check of the start, run by the settings dialog's
    // creation when it is turned on: true when a newer version was shown.
    bool AutoCheckUpdate();
    // Starts the one-shot news timer.
    void ArmNewsTimer();
    // The start once this window is built: the news timer is armed as the
    // last step of this window's creation, then the settings dialog is
    // created. That order lets the news come up even while the notice of the
    // automatic update check, which the dialog's creation runs, is still open.
    void StartUp(bool wireUpdateCheck = true);
    QSystemTrayIcon* TrayIcon1 = nullptr;
    // --- end of help ---

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void BuildJobControls();
    void BuildMenus();
    void BuildStatusBar();
    void FormCreate();
    void FormClose();
    void SetHint(QWidget* w, const QString& hint);
    void ShowView(int style);

    QWidget* client_ = nullptr;
    void LayoutPanels();
    QWidget* panelStrip_ = nullptr;
    QLabel* panels_[7] = {};
    int panelWidths_[7] = {};
    class LiveSettings* live_ = nullptr;
    int startLanguage_ = 0;
};

} // namespace pixolt
