#pragma once

#include <QGroupBox>

#include "convert/TargetSize.h"

#include <functional>

namespace pixolt {

class EditCommands;
class ImageListWidget;
class LiveSettings;
class PictureBox;

// The preview group: the selected row's picture at preview size with its
// orientation and filter, and the orientation speed buttons under it (made
// from the edit commands' table). A click on the picture opens the viewer.
class PreviewPanel : public QGroupBox {
    Q_OBJECT
public:
    // The picture box and the buttons get their hints and names in the
    // language given; `language` gives the language of the moment for what
    // the panel says later.
    PreviewPanel(ImageListWidget& list, LiveSettings& live, EditCommands& edits, int languageIndex,
                 std::function<int()> language, QWidget* parent);

    PictureBox* WindowImage = nullptr;

    // Reads the selected row's file again and shows it with the row's
    // filter; a file that gives no picture empties the preview and says why.
    void Load();
    // Draws the selected row again with its edits, from the file read
    // last while the row stays selected. A file gone since keeps the old
    // picture; the next click on the list reports it.
    void Redraw();
    void Clear();
    // Whether a preview is still being decoded.
    bool Pending() const;
    // A click on the preview opens the viewer while a row is selected; the
    // hand says so.
    void ShowSelectable(bool selected);
    // The viewer with the preview's picture; nothing without a picture or
    // while a viewer is open.
    void OpenViewer();

    // The job's size as it stands: where it crops, borders or stretches
    // the picture (fill, pad, percent of unequal sides) the preview shows
    // the output's frame; otherwise the picture in its own proportions.
    void SetJobSize(std::function<SizeRules()> jobSize);
    // The job's size changed: the preview follows where it shows it, or
    // showed it last.
    void JobSizeChanged();
    // Whether the preview draws the output's frame for `size`.
    static bool ShowsOutputFrame(const SizeRules& size);

    void Retext(int languageIndex);

private:
    // Shows the selected row's preview with its filter. The file is
    // decoded off this thread (the newest request wins; a stale result is
    // dropped) and kept while the row stays selected, so turns and filters
    // only draw again; `fresh` reads the file again. A failure empties the
    // preview, and with `report` says why in a message.
    void RenderPreview(bool fresh, bool report);
    void DrawKeptPreview();

    ImageListWidget& list_;
    LiveSettings& live_;
    std::function<int()> language_;
    std::function<SizeRules()> jobSize_;
    bool drewOutputFrame_ = false;
    class PreviewState;
    PreviewState* preview_ = nullptr;
};

} // namespace pixolt
