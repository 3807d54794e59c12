#include "app/ui/MainModule.h"

#include "convert/SavingFormatText.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imaging/Formats.h"
#include "lang/Language.h"
#include "lang/ui/Retexting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>

#include <algorithm>
#include <utility>

namespace pixolt {

void TPixoltForm::Retext(int languageIndex) {
    const int lang = languageIndex;
    auto t = [lang](const char* key) { return LangText(key, lang); };

    // Main menu.
    const std::pair<QMenu*, const char*> menus[] = {{A1, "FileMenuLng"},
                                                    {N21, "ViewMenuLng"},
                                                    {N4, "EditMenuLng"},
                                                    {N27, "FiltersMenuLng"},
                                                    {N2, "HelpMenuLng"}};
    for (const auto& [menu, key] : menus)
        menu->setTitle(t(key));
    const std::pair<QAction*, const char*> items[] = {{N1, "OpenFileMenuLng"},
                                                      {AddFolderButton, "OpenDirMenuLng"},
                                                      {DeleteButton, "DeleteFileMenuLng"},
                                                      {ClearAllButton, "DeleteALLFileMenuLng"},
                                                      {OptionsButton, "OptionsMenuLng"},
                                                      {CloseButton, "ExitMenuLng"},
                                                      {N110, "SmallIconMenuLng"},
                                                      {N22, "ListMenuLng"},
                                                      {N31, "TableMenuLng"},
                                                      {G1, "RotateLeft90MenuLng"},
                                                      {N901, "RotateRight90MenuLng"},
                                                      {N5, "MirrorTBMenuLng"},
                                                      {N6, "MirrorLRMenuLng"},
                                                      {MainFilterItems[0], "NoFiltersMenuLng"},
                                                      {PopupFilterItems[0], "NoFiltersMenuLng"},
                                                      {N25, "ContentsMenuLng"},
                                                      {N14, "CheckNewVersionMenuLng"},
                                                      {Y1, "SendMessageMenuLng"},
                                                      {N8, "VisitWEBMenuLng"},
                                                      {N3, "AboutButton"}};
    for (const auto& [action, key] : items)
        action->setText(t(key));

    // Column titles of the table.
    static const char* const kColumnKeys[ImageListWidget::kColumns] = {
        "NameLVLng", "SizeLVLng",         "PathLVLng",      "ImagePropertiesLVLng",
        "TypeLVLng", "CreationDateLVLng", "AttributesLVLng"};
    QStandardItemModel* model = ImageListView->Model();
    for (int c = 0; c < ImageListWidget::kColumns && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, t(kColumnKeys[c]));

    // Group boxes, the orientation buttons' hints and the job controls.
    ImageGroupBox->setTitle(t("ImageLVLng"));
    InformationGroupBox->setTitle(t("InformationLVLng"));
    const std::pair<QWidget*, const char*> hints[] = {
        {LeftRotateSpeedButton, "RotateLeft90MenuLng"},
        {RightRotateSpeedButton, "RotateRight90MenuLng"},
        {Scale, "MirrorTBMenuLng"},
        {ReflectionButton, "MirrorLRMenuLng"}};
    for (const auto& [button, key] : hints)
        if (button) SetPictureHint(button, t(key));
    SetLabel(Label1, t("WidthLVLng"));
    SetLabel(Label2, t("HeightLVLng"));
    SetLabel(Label4, t("SetSizeLVLng"));
    SetButton(ProportionalCheckBox, t("RatioLVLng"));
    SetButton(FixedHeightCheckBox, t("PredefinedHeightLVLng"));
    SetLabel(Label3, t("OutPutLVLng"));
    SetLabel(SaveFolderLabel, t("SaveImageLVLng"));
    SaveFolderButton->setAccessibleName(AccessibleFromCaption(t("SaveImageLVLng")));
    // The button stops a run under way.
    ResizeButton->setText(t(RunningBatch() ? "StopConvertLng" : "StartConvertLVLng"));

    // Pop-up menu.
    const std::pair<QAction*, const char*> popup[] = {
        {N16, "DeleteFileMenuLng"},    {N17, "DeleteALLFileMenuLng"},
        {N902, "RotateLeft90MenuLng"}, {N903, "RotateRight90MenuLng"},
        {N19, "MirrorTBMenuLng"},      {N20, "MirrorLRMenuLng"}};
    N29->setTitle(t("FiltersMenuLng"));
    for (const auto& [action, key] : popup)
        action->setText(t(key));

    // The lists; the screen size is the one of this moment, in the screen's
    // own pixels, as choosing the item writes it.
    const QSize screenSize = ScreenPixels(QGuiApplication::primaryScreen());
    SetItems(ChangeImageComboBox,
             {{0, t("StandartSizeLng")},
              {1, t("OriginalSizeLng")},
              {2, t("ScreenSizeLng") +
                      QStringLiteral("[%1x%2]").arg(screenSize.width()).arg(screenSize.height())}});
    SetItems(OutputImageComboBox,
             {{OutputImageComboBox->findData(kSourceFormatIndex), t("KeepOrgSizeLng")}});

    // Status bar: the output format in the new language, no stale progress.
    StatusPanel(6)->setText(ChangeStBar(OutputImageComboBox->currentData().toInt(), lang));
    StatusPanel(5)->clear();

    N24->setText(t("PropertiesLng"));
    N37->setText(t("WatermarkLng"));
}

// The job group: each list starts 4 px after its caption and both end at the
// group's common right edge; the two size edits stand one above the other,
// 6 px after the height caption, or after the width caption where that is the
// wider one, so that it never runs into its edit.
void TPixoltForm::LayOutCaptions() {
    const int listsRight = ChangeImageComboBox->x() + ChangeImageComboBox->width();
    auto after = [](const QWidget* caption, int gap) {
        return caption->x() + caption->width() + gap;
    };
    OutputImageComboBox->move(after(Label3, 4), OutputImageComboBox->y());
    ChangeImageComboBox->move(after(Label4, 4), ChangeImageComboBox->y());
    HeightImage->move(std::max(after(Label2, 6), after(Label1, 6)), HeightImage->y());
    WidthImage->move(HeightImage->x(), WidthImage->y());
    for (QComboBox* list : {ChangeImageComboBox, OutputImageComboBox})
        list->setFixedWidth(std::max(listsRight - list->x(), 40));
}

} // namespace pixolt
