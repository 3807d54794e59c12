#include "dialogs/ui/OptionsModule.h"

#include "lang/Language.h"
#include "lang/ui/Retexting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <utility>

namespace pixolt {

void TOptionsForm::Retext(int languageIndex) {
    const int lang = languageIndex;
    auto t = [lang](const char* key) { return LangText(key, lang); };
    const QString colon = QStringLiteral(":");

    SetLabel(Label20, t("NewsLng") + colon);
    SetButton(NewsCheckBox, t("NewsCheckLng"));
    SetButton(AutoOrientCheckBox, t("AutoOrientLng"));
    SetButton(StripInfoCheckBox, t("StripInfoLng"));
    SetButton(StripLocationCheckBox, t("StripLocationLng"));
    SetButton(IncludeSubfoldersCheckBox, t("IncludeSubfoldersLng"));
    SetButton(ShrinkOnlyCheckBox, t("ShrinkOnlyLng"));
    SetButton(FirstFrameOnlyCheckBox, t("FirstFrameOnlyLng"));
    SetLabel(NameTemplateLabel, t("NameTemplateOptLng"));
    NameTemplateEdit->setToolTip(t("NameTemplateHintLng"));
    NameTemplateEdit->setAccessibleDescription(t("NameTemplateHintLng"));
    SetLabel(KeepDatesLabel, t("KeepDatesOptLng"));
    SetItems(
        KeepDatesComboBox,
        {{0, t("KeepDatesOffLng")}, {1, t("KeepDatesModifiedLng")}, {2, t("KeepDatesCaptureLng")}});
    exampleLanguage_ = lang;
    ShowNameExample();
    SetButton(UseThumbnailCacheCheckBox, t("UseThumbnailCacheLng"));
    SetLabel(Label2, t("GridLanguage"));
    SetButton(gridPositionCheckBox, t("LbGridLanguage"));
    static const char* const kPageKeys[5] = {"BasicOptLng", "ImageOptLng", "LanguageOptLng",
                                             "UpdateOptLng", "AdditionalOptLng"};
    for (int i = 0; i < 5; ++i) {
        // The page buttons have one fixed size; the blanks that pad the
        // first one's text would only get it elided.
        PageButtons[i]->setText(t(kPageKeys[i]).trimmed());
        PageButtons[i]->setAccessibleName(t(kPageKeys[i]).trimmed());
    }
    SetLabel(Label10, t("FileNameOptLng"));
    SetLabel(Label12, t("TableMenuLng") + colon);
    SetButton(ShowGridCheckBox, t("GridTableOptLng"));
    SetLabel(Label16, t("TextOptLng"));
    SetLabel(Label15, t("NewFileNameOptLng"));
    SetButton(ChangeFileNameCheckBox, t("ChangeFileOptLng"));
    SetLabel(Label18, t("FileNameOptLng"));
    SetLabel(Label9, t("QualityJPEGOptLng"));
    Edit1->setAccessibleName(AccessibleFromCaption(t("QualityJPEGOptLng")));
    SetLabel(QualityFormatsLabel, t("QualityFormatsLng"));
    QualityJPEGTrackBar->setAccessibleDescription(t("QualityFormatsLng"));
    SetLabel(Label14, t("TIFFQualityOptLng"));
    SetItems(ComboBox1, {{4, t("NoneTIFFQualityOptLng")}});
    SetLabel(Label8, t("LanguageOptLng") + colon);
    SetLabel(Label6, t("UpdateOptLng") + colon);
    SetButton(AutoCheckUpdateCheckBox, t("CheckAutomaticallyOptLng"));
    SetButton(ShowCheckUpdateCheckBox, t("NotifyOptLng"));
    SetLabel(Label19, t("ShowTrayMesOptLng"));
    SetButton(DownloadArchiveCheckBox, t("DownloadUpdateOptLng"));
    SetLabel(Label7, t("DownloadArchiveUpdateOptLng"));
    SetLabel(Label17, t("ReversesOptLng"));
    SetLabel(Label1, t("FiltersMenuLng") + colon);
    SetButton(UseFilterCheckBox, t("UseFilterOptLng"));
    SetButton(NameUseFilterCheckBox, t("UseNameFilterOptLng"));
    SetLabel(Label11, t("WatermarkLng"));
    SetButton(UseWatermarkCheckBox, t("UseWatermarkOptLng"));
    SetLabel(Label3, t("MenuOptLng"));
    SetButton(EditFilterCheckBox, t("MarkFilterOptLng"));
    SetLabel(Label4, t("SizeTableOptLng"));
    SetItems(SizeTableComboBox,
             {{0, t("SmallTableOptLng")}, {1, t("MiddleTableOptLng")}, {2, t("LargeTableOptLng")}});
    SetLabel(Label5, t("WelcomeOptLng"));
    SetButton(CheckBox5, t("WelcomeNotShowOptLng"));
    BitBtn1->setText(t("CancelOptLng"));
    SetItems(
        ChangeFileNameComboBox,
        {{0, t("TextBeforeOptLng")}, {1, t("TextAfterOptLng")}, {2, t("TextNotChangeOptLng")}});

    // The picture links' hints, which are also their names.
    SetPictureHint(documentationImage, t("ContentsMenuLng"));
    SetPictureHint(supportImage, t("SendMessageMenuLng"));
}

// Each caption ends 4 px before its control.
void TOptionsForm::LayOutCaptions() {
    const std::pair<QLabel*, QWidget*> pairs[] = {{Label10, ChangeFileNameComboBox},
                                                  {Label12, ShowGridCheckBox},
                                                  {Label16, NameFileEdit},
                                                  {Label15, ChangeFileNameCheckBox},
                                                  {Label18, ReplaceNameEdit},
                                                  {Label9, QualityJPEGTrackBar},
                                                  {Label14, ComboBox1},
                                                  {Label8, ComboBox2},
                                                  {Label6, AutoCheckUpdateCheckBox},
                                                  {Label1, UseFilterCheckBox},
                                                  {Label11, UseWatermarkCheckBox},
                                                  {Label3, EditFilterCheckBox},
                                                  {Label4, SizeTableComboBox},
                                                  {Label5, CheckBox5},
                                                  {Label2, gridPositionCheckBox},
                                                  {Label20, NewsCheckBox},
                                                  {NameTemplateLabel, NameTemplateEdit},
                                                  {KeepDatesLabel, KeepDatesComboBox}};
    for (const auto& [label, control] : pairs)
        label->move(control->x() - label->width() - 4, label->y());
}

} // namespace pixolt
