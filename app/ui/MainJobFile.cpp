#include "app/ui/MainModule.h"

#include "app/ui/MainDesktop.h"
#include "app/ui/PresetBox.h"
#include "job/Job.h"
#include "job/JobFile.h"
#include "job/Presets.h"
#include "lang/Language.h"
#include "lang/ui/Retexting.h"
#include "platform/Desktop.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace pixolt {

namespace {

// A menu or button text as a window's title: without its accelerator marks
// and the ellipsis that says a window follows.
QString TitleOf(const QString& text) {
    QString title = WithoutAccelerators(text);
    if (title.endsWith(QChar(0x2026))) title.chop(1);
    return title;
}

const char* NameProblemKey(PresetNameProblem problem) {
    switch (problem) {
    case PresetNameProblem::Empty:
        return "PresetNameEmptyLng";
    case PresetNameProblem::Separator:
        return "PresetNameSeparatorLng";
    case PresetNameProblem::LeadingDot:
        return "PresetNameDotLng";
    case PresetNameProblem::Control:
        return "PresetNameControlLng";
    case PresetNameProblem::TooLong:
        return "PresetNameLongLng";
    case PresetNameProblem::None:
        break;
    }
    return "PresetNameEmptyLng";
}

} // namespace

void TPixoltForm::ConnectJobFiles() {
    AskSaveFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, QString(), filter);
    };
    AskText = [this](const QString& title, const QString& label,
                     const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(this, title, label, QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        return answer;
    };

    PresetBox* box = InformationGroupBox->Presets;
    connect(box, &PresetBox::presetChosen, this, &TPixoltForm::PresetChosen);
    connect(box, &PresetBox::saveClicked, this, &TPixoltForm::PresetSaveClick);
    connect(box, &PresetBox::renameClicked, this, &TPixoltForm::PresetRenameClick);
    connect(box, &PresetBox::deleteClicked, this, &TPixoltForm::PresetDeleteClick);
    ShowPresets();

    // The outputs dialog starts from the job as the window states it: its
    // first row is the job group's own output, its quality the settings'.
    connect(InformationGroupBox, &JobPanel::outputsClicked, this,
            [this] { InformationGroupBox->EditOutputs(ReadJob()); });

    // The preview shows the crop and the border of the job's size as it is.
    ImageGroupBox->SetJobSize([this] { return ReadJob().size; });
    connect(InformationGroupBox, &JobPanel::sizeChanged, ImageGroupBox,
            &PreviewPanel::JobSizeChanged);
    connect(live_, &LiveSettings::changed, ImageGroupBox, [this](const QString& name) {
        if (name == QLatin1String(key::ShrinkOnly)) ImageGroupBox->JobSizeChanged();
    });
}

void TPixoltForm::ShowJob(const Job& job) {
    // What the window has no control for (the converter's rule for existing
    // outputs, its edits for every source, threads...) stays in the job, so
    // that saving it again keeps it.
    jobBase_ = job;
    InformationGroupBox->Show(job);
    // The settings a job holds, held as the settings dialog holds them:
    // published now, and stored, which the dialog shows when it opens.
    SettingsStore store;
    const auto truth = [&](const TruthSetting& k, bool v) {
        store.WriteBool(k, v);
        live_->Set(k, v);
    };
    const auto number = [&](const NumberSetting& k, int v) {
        store.WriteInt(k, v);
        live_->Set(k, v);
    };
    const auto text = [&](const TextSetting& k, const QString& v) {
        store.WriteText(k, v);
        live_->Set(k, v);
    };
    truth(key::ShrinkOnly, job.size.shrinkOnly);
    number(key::JPEG_Quality, job.encoder.jpegQuality);
    number(key::Compression_TIFF, job.encoder.tiffCompression);
    number(key::FileName, job.naming.fileNameMode);
    text(key::NameFile, job.naming.nameText);
    truth(key::ChangeFileName, job.naming.changeFileName);
    text(key::ReplaceName, job.naming.replaceName);
    text(key::NameTemplate, job.naming.nameTemplate);
    number(key::KeepDates, int(job.keepDates));
    truth(key::AutoOrient, job.autoOrient);
    truth(key::StripInfo, job.stripInfo);
    truth(key::StripLocation, job.stripLocation);
    store.Sync();
    // The rows keep their own edits; a job's edits for every source are
    // the converter's, and the user hears so rather than finding out.
    if (!(job.edits == RowSettings{}) || job.referenceFromSource) {
        const int lang = LanguageIndex();
        CurrentDesktop().ShowMessage(this, Desktop::Icon::Information,
                                     LangText("InformationLVLng", lang),
                                     LangText("JobEditsKeptLng", lang), true);
    }
}

bool TPixoltForm::OpenJobFile(const QString& path) {
    QString error;
    // A field the file leaves out keeps what the window shows.
    const std::optional<Job> job = ReadJobFile(path, ReadJob(), &error);
    if (!job) {
        const int lang = LanguageIndex();
        ShowError(this, LangText("ErrorMesLng", lang),
                  LangText("JobFileRefusedLng", lang).arg(QDir::toNativeSeparators(error)));
        return false;
    }
    ShowJob(*job);
    return true;
}

bool TPixoltForm::SaveJobFile(const QString& path) {
    const int lang = LanguageIndex();
    std::string_view problem;
    const Job job = ReadJob(&problem);
    QString error = problem.empty() ? QString() : LangText(problem, lang);
    if (error.isEmpty() && WriteJobFile(path, job, &error)) return true;
    ShowError(this, LangText("ErrorMesLng", lang),
              LangText("JobFileNotWrittenLng", lang).arg(QDir::toNativeSeparators(error)));
    return false;
}

void TPixoltForm::OpenJobClick() {
    const int lang = LanguageIndex();
    const QString path = CurrentDesktop().ChooseFile(
        this, {QStringLiteral("OpenJobDialog"), TitleOf(LangText("OpenJobMenuLng", lang)),
               LangText("JobFilesLng", lang) + QStringLiteral(" (*.json)")});
    if (!path.isEmpty()) OpenJobFile(path);
}

void TPixoltForm::SaveJobClick() {
    const int lang = LanguageIndex();
    QString path = AskSaveFile(TitleOf(LangText("SaveJobMenuLng", lang)),
                               LangText("JobFilesLng", lang) + QStringLiteral(" (*.json)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
    SaveJobFile(path);
}

void TPixoltForm::ShowPresets() {
    InformationGroupBox->Presets->ShowNames(PresetStore().Names(), currentPreset_);
}

void TPixoltForm::ShowPresetError(const PresetError& error, const QString& name,
                                  const char* failedKey) {
    const int lang = LanguageIndex();
    QString text;
    switch (error.kind) {
    case PresetError::None:
        return;
    case PresetError::BadName:
        text = LangText("PresetNameBadLng", lang).arg(LangText(NameProblemKey(error.name), lang));
        break;
    case PresetError::Exists:
        text = LangText("PresetExistsLng", lang).arg(name);
        break;
    case PresetError::Missing:
        text = LangText("PresetMissingLng", lang)
                   .arg(name, QDir::toNativeSeparators(PresetStore().Folder()));
        break;
    case PresetError::Failed:
        text = LangText(failedKey, lang).arg(QDir::toNativeSeparators(error.detail));
        break;
    }
    ShowError(this, LangText("ErrorMesLng", lang), text);
}

void TPixoltForm::PresetChosen(const QString& name) {
    PresetError error;
    const std::optional<Job> job = PresetStore().Read(name, ReadJob(), &error);
    if (!job) {
        ShowPresetError(error, name, "JobFileRefusedLng");
        // The box goes back to the preset the job still is.
        if (error.kind == PresetError::Missing && currentPreset_ == name) currentPreset_.clear();
        ShowPresets();
        return;
    }
    currentPreset_ = name;
    ShowJob(*job);
}

std::optional<QString> TPixoltForm::AskPresetName(const char* titleKey, const QString& shown) {
    const int lang = LanguageIndex();
    const std::optional<QString> answer =
        AskText(TitleOf(LangText(titleKey, lang)), LangText("PresetNameAskLng", lang), shown);
    if (!answer) return std::nullopt;
    const QString name = answer->trimmed();
    if (const PresetNameProblem problem = CheckPresetName(name);
        problem != PresetNameProblem::None) {
        ShowPresetError({PresetError::BadName, problem, {}}, name, nullptr);
        return std::nullopt;
    }
    return name;
}

void TPixoltForm::PresetSaveClick() {
    const int lang = LanguageIndex();
    std::string_view problem;
    const Job job = ReadJob(&problem);
    if (!problem.empty()) {
        ShowError(this, LangText("ErrorMesLng", lang),
                  LangText("JobFileNotWrittenLng", lang).arg(LangText(problem, lang)));
        return;
    }
    const std::optional<QString> name = AskPresetName("PresetSaveLng", currentPreset_);
    if (!name) return;
    const PresetStore store;
    if (store.Exists(*name) &&
        !CurrentDesktop().AskYesNo(this, TitleOf(LangText("PresetSaveLng", lang)),
                                   LangText("PresetReplaceLng", lang).arg(*name)))
        return;
    PresetError error;
    if (!store.Save(*name, job, &error)) {
        ShowPresetError(error, *name, "JobFileNotWrittenLng");
        return;
    }
    // The job is the preset's now, with what the window has no control for.
    jobBase_ = job;
    currentPreset_ = *name;
    ShowPresets();
}

void TPixoltForm::PresetRenameClick() {
    const QString from = InformationGroupBox->Presets->Current();
    if (from.isEmpty()) return;
    const std::optional<QString> to = AskPresetName("PresetRenameLng", from);
    if (!to || *to == from) return;
    PresetError error;
    if (!PresetStore().Rename(from, *to, &error)) {
        ShowPresetError(error, error.kind == PresetError::Missing ? from : *to,
                        "JobFileNotWrittenLng");
        ShowPresets();
        return;
    }
    if (currentPreset_ == from) currentPreset_ = *to;
    ShowPresets();
}

void TPixoltForm::PresetDeleteClick() {
    const QString name = InformationGroupBox->Presets->Current();
    if (name.isEmpty()) return;
    const int lang = LanguageIndex();
    if (!CurrentDesktop().AskYesNo(this, LangText("DeleteFileMenuLng", lang),
                                   LangText("PresetDeleteAskLng", lang).arg(name)))
        return;
    PresetError error;
    if (!PresetStore().Remove(name, &error)) ShowPresetError(error, name, "JobFileNotWrittenLng");
    if (currentPreset_ == name) currentPreset_.clear();
    ShowPresets();
}

} // namespace pixolt
