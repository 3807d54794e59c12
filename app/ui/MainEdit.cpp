#include "app/ui/MainModule.h"

#include "convert/Preview.h"

#include "app/ui/EditCommands.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imageops/Filters.h"
#include "imageops/ui/WatemarkModule.h"
#include "lang/Language.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QFileInfo>
#include <QLabel>

namespace pixolt {

namespace {
QString FilterName(qint32 index, int languageIndex) {
    if (index == 0) return LangText("NoFiltersMenuLng", languageIndex);
    if (IsFilterIndex(index)) return QLatin1String(FilterKernels[static_cast<size_t>(index)].name);
    return {};
}
} // namespace

void TPixoltForm::RunEditCommand(EditId id) {
    const EditCommand& c = EditCommandOf(id);
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    switch (c.kind) {
    case EditKind::Orientation: {
        RowSettings& r = Rows().Ref(row);
        c.change(r);
        AddFilter(WindowImage, r.Filter);
        return;
    }
    case EditKind::Filter:
        if (ImageListView->RowCount() == 0) return;
        Rows().Ref(row).Filter = c.filter;
        AddFilter(WindowImage, c.filter);
        ClearFilterMarks();
        edits_->Mark(c.filter);
        UpdateStatusbar();
        return;
    case EditKind::Watermark: {
        const QString path = ImageListView->RowPath(row);
        if (!QFileInfo::exists(path)) return;
        // The window edits a copy: a folder still being read may grow the
        // table while it is open. Rows are only ever appended meanwhile, so
        // the row keeps its position.
        RowSettings record = Rows().At(row);
        {
            TWaterMarkForm form(
                path, record, LanguageIndex(),
                [path](qint32 w, qint32 h, RowSettings& r) {
                    return RotateImageWindow(path, w, h, r);
                },
                this);
            form.exec();
        }
        Rows().Ref(row) = record;
        // The watermark window showed its hints in its own status bar.
        DisplayHint(QString());
        UpdateStatusbar();
        return;
    }
    }
}

void TPixoltForm::AddFilter(PictureBox* Image, qint32 IndexFilter) {
    Q_UNUSED(Image); // always the preview's picture box
    // The callers have just made it the row's filter, which the preview draws.
    Q_UNUSED(IndexFilter);
    ImageGroupBox->Redraw();
}

void TPixoltForm::NoFilterButtonClick() {
    RunEditCommand(EditId::NoFilter);
}
void TPixoltForm::LaplaceFilterButtonClick() {
    RunEditCommand(EditId::Laplace);
}
void TPixoltForm::HipassFilterButtonClick() {
    RunEditCommand(EditId::Hipass);
}
void TPixoltForm::FindEdgesFilterButtonClick() {
    RunEditCommand(EditId::FindEdges);
}
void TPixoltForm::SharpenFilterButtonClick() {
    RunEditCommand(EditId::Sharpen);
}
void TPixoltForm::EdgeEnhanceFilterButtonClick() {
    RunEditCommand(EditId::EdgeEnhance);
}
void TPixoltForm::ColorEmbossFilterButtonClick() {
    RunEditCommand(EditId::ColorEmboss);
}
void TPixoltForm::SoftenFilterButtonClick() {
    RunEditCommand(EditId::Soften);
}
void TPixoltForm::BlurFilterButtonClick() {
    RunEditCommand(EditId::Blur);
}
void TPixoltForm::SoftenLessFilterButtonClick() {
    RunEditCommand(EditId::SoftenLess);
}
void TPixoltForm::LeftRotateSpeedButtonClick() {
    RunEditCommand(EditId::TurnLeft);
}
void TPixoltForm::RightRotateSpeedButtonClick() {
    RunEditCommand(EditId::TurnRight);
}
void TPixoltForm::ScaleClick() {
    RunEditCommand(EditId::Flip);
}
void TPixoltForm::ReflectionButtonClick() {
    RunEditCommand(EditId::Mirror);
}
void TPixoltForm::N37Click() {
    RunEditCommand(EditId::Watermark);
}

// Opening any menu shows the selected row's filter in both filter menus.
void TPixoltForm::A1Click() {
    MarkFilterMenu();
}
void TPixoltForm::N21Click() {
    MarkFilterMenu();
}
void TPixoltForm::N4Click() {
    MarkFilterMenu();
}
void TPixoltForm::N27Click() {
    MarkFilterMenu();
}
void TPixoltForm::N2Click() {
    MarkFilterMenu();
}
void TPixoltForm::PopupMenu1Popup() {
    MarkFilterMenu();
}

void TPixoltForm::ClearFilterMarks() {
    edits_->ClearMarks();
}

void TPixoltForm::MarkFilterMenu() {
    ClearFilterMarks();
    if (ImageListView->RowCount() == 0) return;
    if (!Live().Bool(key::ShowFilterMenu)) return;
    const int row = ImageListView->SelectedRow();
    if (row < 0) return;
    edits_->Mark(Rows().At(row).Filter);
}

void TPixoltForm::UpdateStatusbar() {
    const int row = ImageListView->SelectedRow();
    const RowSettings r = Rows().At(row);
    const LiveSettings& live = Live();
    const int lang = LanguageIndex();
    StatusPanel(1)->setText(live.Bool(key::UseFilter)
                                ? LangText("FilterbarLng", lang) +
                                      LangText(r.Filter != 0 ? "YesLng" : "NoLng", lang)
                                : QString());
    StatusPanel(2)->setText(live.Bool(key::NameUseFilter) ? FilterName(r.Filter, lang) : QString());
    StatusPanel(3)->setText(live.Bool(key::UseWatermark)
                                ? LangText(!r.WatermarkText.isEmpty() ? "YesLng" : "NoLng", lang)
                                : QString());
}

} // namespace pixolt
