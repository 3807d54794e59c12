#pragma once

#include "app/ui/JobPanel.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/PreviewPanel.h"
#include "imagelist/ImageListModel.h"
#include "job/Job.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

namespace pixolt {

class EditCommands;
enum class EditId;
class ImageListWidget;
class ListPanel;
struct JobParams;
struct PresetError;

// The main window: the image list, the preview group and the job group, each
// a panel of its own, the menus (the per-image edits among them made from
// one table, app/ui/EditCommands.h) and the seven-panel status bar. The
// window lays its panels out, ties them together and keeps the original
// handlers, which run the panels' commands.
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
    static constexpr int kStatusHeight = MainStatusBar::kHeight;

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

    // The list's rows with their edit records (the list view's model).
    ImageListModel& Rows();

    // The panels' controls by the names the tests and tools find them by.
    ImageListWidget* ImageListView = nullptr;
    PreviewPanel* ImageGroupBox = nullptr;
    JobPanel* InformationGroupBox = nullptr;
    PictureBox* WindowImage = nullptr;
    QLabel* Label1 = nullptr; // width caption
    QLabel* Label2 = nullptr; // height caption
    QLabel* Label3 = nullptr; // output format caption
    QLabel* Label4 = nullptr; // standard size caption
    QLineEdit* WidthImage = nullptr;
    QLineEdit* HeightImage = nullptr;
    QCheckBox* ProportionalCheckBox = nullptr;
    QComboBox* ChangeImageComboBox = nullptr;
    QComboBox* OutputImageComboBox = nullptr;
    QLineEdit* SaveFolderLabeledEdit = nullptr;
    QPushButton* SaveFolderButton = nullptr;
    QPushButton* ResizeButton = nullptr;

    // Menus; every item is also found by its object name.
    QMenu* A1 = nullptr;  // File
    QMenu* N21 = nullptr; // View
    QMenu* N4 = nullptr;  // Edit
    QMenu* N27 = nullptr; // Filters
    QMenu* PopupMenu1 = nullptr;
    QAction* DeleteButton = nullptr;
    QAction* N110 = nullptr;
    QAction* N22 = nullptr;
    QAction* N31 = nullptr;
    // Filter items by filter index: 0 is "no filter".
    QAction* MainFilterItems[10] = {};
    QAction* PopupFilterItems[10] = {};

    // The existing-file question; created with the window.
    class TCreatedFileForm* CreatedFileForm = nullptr;
    class TOptionsForm* Options = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;

    // --- View, job and batch run (app/ui/MainModule.cpp, app/ui/MainConvert.cpp) ---
    void N110Click();
    void N22Click();
    void N31Click();
    void CloseButtonClick();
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
    // The job as the job controls and the live settings state it now; when
    // a size field holds no number, `problem` gets why no output can be made
    // (a catalogue key).
    Job ReadJob(std::string_view* problem = nullptr) const;
    // What the rendering of one row reads of that job, with that problem.
    JobParams ReadJobParams() const;
    // The run going on, or null.
    class BatchRun* RunningBatch() const {
        return batch_;
    }

    // --- Job files and presets (app/ui/MainJobFile.cpp) ---
    // Shows a job in the window: the job group's controls, and the settings
    // it holds published and stored as the settings dialog stores them.
    void ShowJob(const Job& job);
    // Reads a job file into the window; a file refused (damaged, of a newer
    // version, with a field the job does not know) is reported with the
    // file and the field, and the window's job stays as it was.
    bool OpenJobFile(const QString& path);
    // Writes the window's job as a job file, which pixoltx-cli --job runs.
    bool SaveJobFile(const QString& path);
    void OpenJobClick();
    void SaveJobClick();
    void PresetChosen(const QString& name);
    void PresetSaveClick();
    void PresetRenameClick();
    void PresetDeleteClick();
    // The questions these ask that the desktop interface has no form for:
    // a file to write (empty: cancelled) and a line of text (none:
    // cancelled). Qt's dialogs unless a test answers in their place.
    std::function<QString(const QString& title, const QString& filter)> AskSaveFile;
    std::function<std::optional<QString>(const QString& title, const QString& label,
                                         const QString& text)>
        AskText;

    // --- Image list and preview (app/ui/MainImageList.cpp) ---
    void N1Click();
    void AddFolderButtonClick();
    // Starts reading a folder's supported files into the list; the progress
    // window shows while it runs and the main window stays usable. False when
    // another folder is still being read.
    bool AddFolderImages(const QString& folder);
    bool FolderScanRunning() const;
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
    // The list's look: grid lines, font size (0, 1, 2: 8, 10, 12 points).
    void ApplyListAppearance(bool ShowGrid, qint32 SizeTable);
    // Holds back (false) or gives back the commands that change the list or a
    // row's edits, for the time of a batch run.
    void SetListCommandsEnabled(bool enabled);
    // Whether a preview is still being decoded (tests wait for it).
    bool PreviewPending() const;

    // --- Per-image edits and the status bar (app/ui/MainEdit.cpp) ---
    void AddFilter(PictureBox* Image, qint32 IndexFilter);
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
    void N37Click();
    void UpdateStatusbar();
    void A1Click();
    void N21Click();
    void N4Click();
    void N27Click();
    void N2Click();
    void PopupMenu1Popup();

    // --- Settings dialog, help, update check and news (app/ui/MainHelp.cpp) ---
    // Creates the settings dialog, which loads the settings into its controls
    // and publishes them to Live(); what it applies (grid lines, table size,
    // column widths, language) it announces, and this window follows. The
    // automatic update check runs at its creation only when wired here.
    void CreateOptionsForm(bool wireUpdateCheck = true);
    void OptionsButtonClick();
    void N25Click(); // help contents
    void N8Click();  // web site
    void Y1Click();  // write to us
    void N3Click();  // about
    void N14Click(); // check for updates
    // The start once this window is built: the one-shot news timer is armed
    // as the last step of this window's creation, then the settings dialog is
    // created. That order lets the news come up even while the notice of the
    // automatic update check, which the dialog's creation runs, is still open.
    void StartUp(bool wireUpdateCheck = true);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectPanels();
    void ConnectJobFiles();
    // The preset box lists the presets there are, the current one chosen.
    void ShowPresets();
    void ShowPresetError(const PresetError& error, const QString& name, const char* failedKey);
    // A name asked for a preset, refused with the reason when it cannot be one.
    std::optional<QString> AskPresetName(const char* titleKey, const QString& shown);
    void FormCreate();
    void FormClose();
    // Runs a per-image edit command of the table on the selected row.
    void RunEditCommand(EditId id);
    void ShowPicturesCount();
    void ClearPreview();
    void FinishBatch();
    // Shows or hides the run's progress bar and the start button's two faces.
    void ShowRunControls(bool running);
    // Asked when the window closes during a run: true when it may close
    // (the run has been told to stop).
    bool StopRunForClose();

    QWidget* client_ = nullptr;
    ListPanel* list_ = nullptr;
    EditCommands* edits_ = nullptr;
    MainStatusBar* status_ = nullptr;
    class BatchRun* batch_ = nullptr;
    // The run's animations written as their first frame, or cut short.
    struct FrameNote {
        QString path;
        int frames = 0;
        bool cut = false;
    };
    std::vector<FrameNote> frameNotes_;
    // The run's outputs written larger than their byte limit, each a line.
    QStringList limitNotes_;
    class LiveSettings* live_ = nullptr;
    int startLanguage_ = 0;
    // The job last opened, chosen or saved as a preset: what of it the
    // window has no control for stays as it was.
    Job jobBase_;
    QString currentPreset_;
    // The window's own menus and items with their texts' keys (the panels
    // re-text theirs).
    std::vector<std::pair<QAction*, const char*>> ownTexts_;
};

} // namespace pixolt
