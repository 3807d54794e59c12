#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;
class QWidget;

namespace pixolt {

// The main window's status bar: seven text panels side by side at their own
// widths, and a run's progress bar right after the progress text (panel 5)
// while a run goes on. Panels that do not fit are cut at the right edge
// instead of widening the window.
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 19;
    static constexpr int kPanels = 7;

    explicit MainStatusBar(QWidget* parent);

    // The panel with the given index (0 to 6), or null.
    QLabel* Panel(int index) const;
    QProgressBar* Progress() const { return progress_; }

    // Panel 0 follows the window's width; the others keep their design widths.
    void SetFirstPanelWidth(int width);
    // Shows or hides the progress bar; panel 0 gives up its room for it.
    void ShowProgress(bool visible);
    // Widens the progress text's panel (5) beyond its design width where
    // `longest`, the longest text a run will show there, needs it; panel 0
    // gives up the room. Never narrower than the design width.
    void FitProgressText(const QString& longest);

private:
    void LayoutPanels();

    QWidget* strip_ = nullptr;
    QLabel* panels_[kPanels] = {};
    int widths_[kPanels] = {};
    QProgressBar* progress_ = nullptr;
};

} // namespace pixolt
