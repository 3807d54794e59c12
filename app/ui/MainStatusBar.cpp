#include "app/ui/MainStatusBar.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace pixolt {

namespace {
// Design widths of the panels; panel 0 follows the window's width.
constexpr int kPanelWidths[MainStatusBar::kPanels] = {210, 100, 100, 120, 130, 120, 200};
constexpr int kProgressWidth = 120;
} // namespace

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("InformationStatusBar"));
    setSizeGripEnabled(false);
    setFixedHeight(kHeight);
    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("StatusPanels"));
    strip_->setMinimumSize(0, kHeight);
    for (int i = 0; i < kPanels; ++i) {
        panels_[i] = new QLabel(strip_);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setTextFormat(Qt::PlainText);
        widths_[i] = kPanelWidths[i];
    }
    progress_ = new QProgressBar(strip_);
    progress_->setObjectName(QStringLiteral("RunProgress"));
    progress_->setTextVisible(false);
    progress_->hide();
    LayoutPanels();
    addWidget(strip_, 1);
}

QLabel* MainStatusBar::Panel(int index) const {
    return (index >= 0 && index < kPanels) ? panels_[index] : nullptr;
}

void MainStatusBar::SetFirstPanelWidth(int width) {
    widths_[0] = std::max(width, 0);
    LayoutPanels();
}

void MainStatusBar::ShowProgress(bool visible) {
    progress_->setVisible(visible);
    LayoutPanels();
}

void MainStatusBar::FitProgressText(const QString& longest) {
    // What the panel itself asks for that text, frame and margins included.
    QLabel* panel = panels_[5];
    const QString shown = panel->text();
    panel->setText(longest);
    const int need = panel->sizeHint().width();
    panel->setText(shown);
    widths_[5] = std::max(kPanelWidths[5], need);
    LayoutPanels();
}

void MainStatusBar::LayoutPanels() {
    // During a run the progress bar comes right after the progress text; the
    // first panel, which holds the hints, gives up the room, and the room a
    // widened progress text takes.
    const bool bar = !progress_->isHidden();
    const int first = widths_[0] - (widths_[5] - kPanelWidths[5]) - (bar ? kProgressWidth : 0);
    int x = 0;
    for (int i = 0; i < kPanels; ++i) {
        const int width = i == 0 ? std::max(first, 0) : widths_[i];
        panels_[i]->setGeometry(x, 0, width, kHeight);
        x += width;
        if (i == 5 && bar) {
            progress_->setGeometry(x, 0, kProgressWidth, kHeight);
            x += kProgressWidth;
        }
    }
}

} // namespace pixolt
