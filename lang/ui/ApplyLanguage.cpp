/*
 * Puts the main window and the options dialog into a chosen language, then repositions the
 * controls whose place depends on how wide the new captions are. Catalogue texts come through
 * LangText and reach the widgets through small helpers, which strip menu marks, resize a widget to
 * its text, or give picture-only buttons a hint and a name. ApplyLanguage runs the two text passes
 * first and the two layout passes after them, because the layout reads the label widths the text
 * passes have just set. Nothing is remembered here between calls: the widgets' own geometry and
 * selection are the only state, read and written in place.
 */
#include "lang/ui/ApplyLanguage.h"

#include "app/ui/MainModule.h"
#include "convert/SavingFormatText.h"
#include "dialogs/ui/OptionsModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imaging/Formats.h"
#include "lang/Language.h"

#include <QAbstractButton>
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
#include <QSlider>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace pixolt {

namespace {

// A menu text shown on a label: the accelerator marks go ("&&" stays a "&").
QString WithoutAccelerators(const QString& text) {
    // A single "&" is dropped and the character after it is kept: "&File" gives "File", "A && B"
    // gives "A & B", and "&&&File" gives "&File".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // The extra step over the second "&" keeps it from being read as a mark of its own.
            // The bounds test comes first, so a lone "&" at the end is simply dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// A caption names what follows it; its name for a screen reader is the text
// without the colon.
QString AccessibleFromCaption(const QString& caption) {
    // Trimming has to come before the colon test, otherwise "Width: " would end in a blank and
    // keep its colon.
    QString s = WithoutAccelerators(caption).trimmed();
    while (s.endsWith(u':')) s.chop(1);
    // The second trim takes the blank left by captions such as "Width :".
    return s.trimmed();
}

// The label is resized at once because the layout functions read its width right after the texts
// are set.
void SetLabel(QLabel* label, const QString& text) {
    label->setText(WithoutAccelerators(text));
    label->adjustSize();
}

// Unlike a label, a button understands "&" itself and turns it into a keyboard shortcut, so the
// text goes in with its marks.
void SetButton(QAbstractButton* button, const QString& text) {
    button->setText(text);
    button->adjustSize();
}

// Hints of the buttons that show only a picture: the hint is their name too.
void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
    w->setAccessibleName(hint);
}

// Replaces item texts of a list without changing which item is chosen.
void SetItems(QComboBox* list, std::initializer_list<std::pair<int, QString>> items) {
    // Entries are renamed in place instead of clearing and refilling the list, so the data
    // attached to them survives; the output format list is searched and read by that data. Callers
    // name only the entries they want changed, and an index past the end is skipped.
    const int selected = list->currentIndex();
    for (const auto& [index, text] : items)
        if (index < list->count()) list->setItemText(index, text);
    list->setCurrentIndex(selected);
}

void ApplyToMainWindow(TPixoltForm& m, int lang) {
    // An unknown key yields an empty text, so a mistyped key in the tables below compiles and
    // leaves its control blank.
    auto t = [lang](const char* key) { return LangText(key, lang); };

    // Main menu.
    const std::pair<QMenu*, const char*> menus[] = {{m.A1, "FileMenuLng"},
                                                    {m.N21, "ViewMenuLng"},
                                                    {m.N4, "EditMenuLng"},
                                                    {m.N27, "FiltersMenuLng"},
                                                    {m.N2, "HelpMenuLng"}};
    for (const auto& [menu, key] : menus) menu->setTitle(t(key));
    // Menu entries get the raw text, marks included, so their keyboard shortcuts follow the
    // language. Of the two filter lists only entry 0 is set here; the other entries keep their
    // texts.
    const std::pair<QAction*, const char*> items[] = {
        {m.N1, "OpenFileMenuLng"},          {m.AddFolderButton, "OpenDirMenuLng"},
        {m.DeleteButton, "DeleteFileMenuLng"}, {m.ClearAllButton, "DeleteALLFileMenuLng"},
        {m.OptionsButton, "OptionsMenuLng"}, {m.CloseButton, "ExitMenuLng"},
        {m.N110, "SmallIconMenuLng"},       {m.N22, "ListMenuLng"},
        {m.N31, "TableMenuLng"},            {m.G1, "RotateLeft90MenuLng"},
        {m.N901, "RotateRight90MenuLng"},   {m.N5, "MirrorTBMenuLng"},
        {m.N6, "MirrorLRMenuLng"},          {m.MainFilterItems[0], "NoFiltersMenuLng"},
        {m.PopupFilterItems[0], "NoFiltersMenuLng"}, {m.N25, "ContentsMenuLng"},
        {m.N14, "CheckNewVersionMenuLng"},  {m.Y1, "SendMessageMenuLng"},
        {m.N8, "VisitWEBMenuLng"},          {m.N3, "AboutButton"}};
    for (const auto& [action, key] : items) action->setText(t(key));

    // Column titles of the table.
    static const char* const kColumnKeys[ImageListWidget::kColumns] = {
        "NameLVLng",    "SizeLVLng",         "PathLVLng",      "ImagePropertiesLVLng",
        "TypeLVLng",    "CreationDateLVLng", "AttributesLVLng"};
    // A key's place in kColumnKeys is its column number, so the order must match the model's. With
    // fewer columns in the model, only that many titles are set.
    QStandardItemModel* model = m.ImageListView->Model();
    for (int c = 0; c < ImageListWidget::kColumns && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, t(kColumnKeys[c]));

    // Group boxes, the orientation buttons' hints and the job controls.
    m.ImageGroupBox->setTitle(t("ImageLVLng"));
    m.InformationGroupBox->setTitle(t("InformationLVLng"));
    // These buttons are found by object name, so the strings must match the names given to the
    // widgets. One that is not found is skipped.
    const std::pair<const char*, const char*> hints[] = {{"LeftRotateSpeedButton", "RotateLeft90MenuLng"},
                                                         {"RightRotateSpeedButton", "RotateRight90MenuLng"},
                                                         {"Scale", "MirrorTBMenuLng"},
                                                         {"ReflectionButton", "MirrorLRMenuLng"}};
    for (const auto& [name, key] : hints)
        if (auto* button = m.findChild<QWidget*>(QLatin1String(name)))
            SetHint(button, t(key));
    SetLabel(m.Label1, t("WidthLVLng"));
    SetLabel(m.Label2, t("HeightLVLng"));
    SetLabel(m.Label4, t("SetSizeLVLng"));
    SetButton(m.ProportionalCheckBox, t("RatioLVLng"));
    SetButton(m.FixedHeightCheckBox, t("PredefinedHeightLVLng"));
    SetLabel(m.Label3, t("OutPutLVLng"));
    SetLabel(m.SaveFolderLabel, t("SaveImageLVLng"));
    m.SaveFolderButton->setAccessibleName(AccessibleFromCaption(t("SaveImageLVLng")));
    // The text is set without SetButton, so this button keeps its size whatever the length of the
    // word.
    m.ResizeButton->setText(t("StartConvertLVLng"));

    // Pop-up menu.
    const std::pair<QAction*, const char*> popup[] = {
        {m.N16, "DeleteFileMenuLng"},    {m.N17, "DeleteALLFileMenuLng"},
        {m.N902, "RotateLeft90MenuLng"}, {m.N903, "RotateRight90MenuLng"},
        {m.N19, "MirrorTBMenuLng"},      {m.N20, "MirrorLRMenuLng"}};
    m.N29->setTitle(t("FiltersMenuLng"));
    for (const auto& [action, key] : popup) action->setText(t(key));

    // The lists; the screen size is the one of this moment.
    QSize screen;
    if (QScreen* s = m.screen() ? m.screen() : QGuiApplication::primaryScreen()) screen = s->size();
    // The numbers are filled into the bracket before it is joined to the translated text, so a "%"
    // in that text is left alone. A 1920 by 1080 screen gives an entry ending in "[1920x1080]".
    SetItems(m.ChangeImageComboBox,
             {{0, t("StandartSizeLng")},
              {1, t("OriginalSizeLng")},
              {2, t("ScreenSizeLng") + QStringLiteral("[%1x%2]").arg(screen.width()).arg(screen.height())}});
    // This entry is located by its data, not by a fixed position, so it may stand anywhere in the
    // list.
    SetItems(m.OutputImageComboBox,
             {{m.OutputImageComboBox->findData(kSourceFormatIndex), t("KeepOrgSizeLng")}});

    // Status bar: the output format in the new language, no stale progress.
    m.StatusPanel(6)->setText(ChangeStBar(m.OutputImageComboBox->currentData().toInt(), lang));
    m.StatusPanel(5)->clear();

    m.N24->setText(t("PropertiesLng"));
    m.N37->setText(t("WatermarkLng"));
}

void ApplyToOptions(TOptionsForm& o, int lang) {
    auto t = [lang](const char* key) { return LangText(key, lang); };
    // Some captions share their key with a page button or a menu, such as UpdateOptLng and
    // FiltersMenuLng. The colon is added here because one in the catalogue would show up there
    // too.
    const QString colon = QStringLiteral(":");

    SetLabel(o.Label20, t("NewsLng") + colon);
    SetButton(o.NewsCheckBox, t("NewsCheckLng"));
    SetLabel(o.Label2, t("GridLanguage"));
    SetButton(o.gridPositionCheckBox, t("LbGridLanguage"));
    static const char* const kPageKeys[5] = {"BasicOptLng", "ImageOptLng", "LanguageOptLng",
                                             "UpdateOptLng", "AdditionalOptLng"};
    // Key i belongs to PageButtons[i]. A further page needs a new key and a change to both the
    // array size and this limit.
    for (int i = 0; i < 5; ++i) {
        // The page buttons have one fixed size; the blanks that pad the
        // first one's text would only get it elided.
        o.PageButtons[i]->setText(t(kPageKeys[i]).trimmed());
        o.PageButtons[i]->setAccessibleName(t(kPageKeys[i]).trimmed());
    }
    SetLabel(o.Label10, t("FileNameOptLng"));
    SetLabel(o.Label12, t("TableMenuLng") + colon);
    SetButton(o.ShowGridCheckBox, t("GridTableOptLng"));
    SetLabel(o.Label16, t("TextOptLng"));
    SetLabel(o.Label15, t("NewFileNameOptLng"));
    SetButton(o.ChangeFileNameCheckBox, t("ChangeFileOptLng"));
    SetLabel(o.Label18, t("FileNameOptLng"));
    SetLabel(o.Label9, t("QualityJPEGOptLng"));
    // The caption is placed beside the quality slider, so this edit gets the same words as its own
    // name for screen readers.
    o.Edit1->setAccessibleName(AccessibleFromCaption(t("QualityJPEGOptLng")));
    SetLabel(o.Label14, t("TIFFQualityOptLng"));
    // Only the entry at index 4 is translated; the others stay as they are.
    SetItems(o.ComboBox1, {{4, t("NoneTIFFQualityOptLng")}});
    SetLabel(o.Label8, t("LanguageOptLng") + colon);
    SetLabel(o.Label6, t("UpdateOptLng") + colon);
    SetButton(o.AutoCheckUpdateCheckBox, t("CheckAutomaticallyOptLng"));
    SetButton(o.ShowCheckUpdateCheckBox, t("NotifyOptLng"));
    SetLabel(o.Label19, t("ShowTrayMesOptLng"));
    SetButton(o.DownloadArchiveCheckBox, t("DownloadUpdateOptLng"));
    SetLabel(o.Label7, t("DownloadArchiveUpdateOptLng"));
    SetLabel(o.Label17, t("ReversesOptLng"));
    SetLabel(o.Label1, t("FiltersMenuLng") + colon);
    SetButton(o.UseFilterCheckBox, t("UseFilterOptLng"));
    SetButton(o.NameUseFilterCheckBox, t("UseNameFilterOptLng"));
    SetLabel(o.Label11, t("WatermarkLng"));
    SetButton(o.UseWatermarkCheckBox, t("UseWatermarkOptLng"));
    SetLabel(o.Label3, t("MenuOptLng"));
    SetButton(o.EditFilterCheckBox, t("MarkFilterOptLng"));
    SetLabel(o.Label4, t("SizeTableOptLng"));
    SetItems(o.SizeTableComboBox,
             {{0, t("SmallTableOptLng")}, {1, t("MiddleTableOptLng")}, {2, t("LargeTableOptLng")}});
    SetLabel(o.Label5, t("WelcomeOptLng"));
    SetButton(o.CheckBox5, t("WelcomeNotShowOptLng"));
    o.BitBtn1->setText(t("CancelOptLng"));
    SetItems(o.ChangeFileNameComboBox,
             {{0, t("TextBeforeOptLng")}, {1, t("TextAfterOptLng")}, {2, t("TextNotChangeOptLng")}});

    // The picture links' hints, which are also their names.
    SetHint(o.documentationImage, t("ContentsMenuLng"));
    SetHint(o.supportImage, t("SendMessageMenuLng"));
}

// The main window's job group: each list starts 4 px after its caption and
// both end at the group's common right edge; the two size edits stand one
// above the other, 6 px after the height caption, or after the width caption
// where that is the wider one, so that it never runs into its edit.
void LayOutMainCaptions(TPixoltForm& m) {
    // The right edge must be taken before the list moves. With the list at x 100 and 150 px wide
    // it is 250; if a longer caption pushes the start to 120, the width becomes 130 and the end
    // stays at 250.
    const int listsRight = m.ChangeImageComboBox->x() + m.ChangeImageComboBox->width();
    auto after = [](const QWidget* caption, int gap) { return caption->x() + caption->width() + gap; };
    m.OutputImageComboBox->move(after(m.Label3, 4), m.OutputImageComboBox->y());
    m.ChangeImageComboBox->move(after(m.Label4, 4), m.ChangeImageComboBox->y());
    // With both captions at x 10, a height caption 40 px wide asks for 56 and a width caption 50
    // px wide for 66, so both edits go to 66.
    m.HeightImage->move(std::max(after(m.Label2, 6), after(m.Label1, 6)), m.HeightImage->y());
    m.WidthImage->move(m.HeightImage->x(), m.WidthImage->y());
    // This reads the new x of each list, so it must follow the moves. The 40 px floor keeps a list
    // usable when a caption leaves almost no room.
    for (QComboBox* list : {m.ChangeImageComboBox, m.OutputImageComboBox})
        list->setFixedWidth(std::max(listsRight - list->x(), 40));
}

// Each caption of the dialog ends 4 px before its control.
void LayOutOptionCaptions(TOptionsForm& o) {
    // The controls stay put and the labels move, so a longer caption grows to the left: for a
    // control at x 200, a 90 px label goes to 106 and ends at 196. Label7, Label17 and Label19 are
    // not in this table and keep their left edge.
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {o.Label10, o.ChangeFileNameComboBox}, {o.Label12, o.ShowGridCheckBox},
        {o.Label16, o.NameFileEdit},           {o.Label15, o.ChangeFileNameCheckBox},
        {o.Label18, o.ReplaceNameEdit},        {o.Label9, o.QualityJPEGTrackBar},
        {o.Label14, o.ComboBox1},              {o.Label8, o.ComboBox2},
        {o.Label6, o.AutoCheckUpdateCheckBox}, {o.Label1, o.UseFilterCheckBox},
        {o.Label11, o.UseWatermarkCheckBox},   {o.Label3, o.EditFilterCheckBox},
        {o.Label4, o.SizeTableComboBox},       {o.Label5, o.CheckBox5},
        {o.Label2, o.gridPositionCheckBox},    {o.Label20, o.NewsCheckBox}};
    for (const auto& [label, control] : pairs)
        label->move(control->x() - label->width() - 4, label->y());
}

} // namespace

// This can run again at each change of language, since texts are fetched afresh and positions are
// worked out from the current geometry. Both windows must already have their widgets built,
// whether or not they are visible.
void ApplyLanguage(TPixoltForm& main, TOptionsForm& options, int languageIndex) {
    ApplyToMainWindow(main, languageIndex);
    ApplyToOptions(options, languageIndex);
    LayOutMainCaptions(main);
    LayOutOptionCaptions(options);
}

} // namespace pixolt
