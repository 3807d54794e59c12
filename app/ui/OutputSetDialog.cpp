#include "app/ui/OutputSetDialog.h"

#include "imaging/Formats.h"
#include "lang/Language.h"
#include "lang/ui/Retexting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pixolt {

namespace {

enum Column { kSizeColumn, kFormatColumn, kQualityColumn, kNameColumn, kColumns };

// The mode list's texts in SizeMode's order (as the job group's list).
constexpr const char* kModeKeys[] = {
    "SizeModeRulesLng",   "SizeModeFitLng",      "SizeModeFillLng",      "SizeModePadLng",
    "SizeModePercentLng", "SizeModeLongEdgeLng", "SizeModeShortEdgeLng", "SizeModeMegapixelsLng"};

constexpr qint64 kKiB = 1024;

QString ModeName(SizeMode mode, int lang) {
    const int i = int(mode);
    return i >= 0 && i < int(std::size(kModeKeys)) ? LangText(kModeKeys[i], lang) : QString();
}

QString Number(double v) {
    return QString::number(v, 'g', 12);
}

// The quality is the encoder's for JPEG, WebP and AVIF (and a source's own
// format, which may be one of them).
bool TakesQuality(int formatIndex) {
    if (formatIndex == kSourceFormatIndex) return true;
    const EncoderParameters jpeg, tiff;
    return ParametersFor(formatIndex, jpeg, tiff) == &jpeg;
}

QString FormatText(int formatIndex, int lang) {
    if (formatIndex == kSourceFormatIndex) return LangText("KeepOrgSizeLng", lang);
    const OutputFormat* f = FindOutput(formatIndex);
    return f ? QString::fromLatin1(f->itemText) : QString();
}

// The first row can be chosen (to see that it is the job group's) but reads
// greyed, as its editors are disabled.
QTableWidgetItem* Cell(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (!editable) item->setForeground(QPalette().brush(QPalette::Disabled, QPalette::Text));
    return item;
}

} // namespace

QString SetSizeText(const SizeRules& size, const SizeRules& jobSize, int lang) {
    const QString box = QStringLiteral("%1x%2").arg(size.width).arg(size.height);
    switch (size.mode) {
    case SizeMode::Rules:
        if (size.originalSize) return LangText("OriginalSizeLng", lang);
        if (size.keepProportions && !size.fixedHeight) return QString::number(size.width);
        return box;
    case SizeMode::Fit:
    case SizeMode::Fill:
    case SizeMode::Pad:
        return size.mode == jobSize.mode
                   ? box
                   : box + QStringLiteral(" (%1)").arg(ModeName(size.mode, lang));
    case SizeMode::Percent:
        return ModeName(size.mode, lang) + QStringLiteral(" ") +
               (size.percentX == size.percentY
                    ? Number(size.percentX)
                    : Number(size.percentX) + QStringLiteral("×") + Number(size.percentY)) +
               QStringLiteral("%");
    case SizeMode::LongEdge:
    case SizeMode::ShortEdge:
        return ModeName(size.mode, lang) + QStringLiteral(" ") + QString::number(size.edge);
    case SizeMode::Megapixels:
        return ModeName(size.mode, lang) + QStringLiteral(" ") + Number(size.megapixels);
    }
    return box;
}

std::optional<SizeRules> ParseSetSize(const QString& text, const SizeRules& jobSize) {
    const QStringList sides = text.trimmed().toLower().split(QLatin1Char('x'));
    if (sides.size() > 2) return std::nullopt;
    auto side = [](const QString& t) -> std::optional<qint32> {
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        if (!ok || v < 1 || v > kMaxJobSide) return std::nullopt;
        return v;
    };
    const auto w = side(sides[0]);
    if (!w) return std::nullopt;
    if (sides.size() == 1) return WidthWide(jobSize, *w);
    const auto h = side(sides[1]);
    if (!h) return std::nullopt;
    return BoxInJobMode(jobSize, *w, *h);
}

OutputSetDialog::OutputSetDialog(QWidget* parent, const Job& job, int languageIndex)
    : QDialog(parent), job_(job), result_(job), lang_(languageIndex) {
    setObjectName(QStringLiteral("OutputSetDialog"));
    auto t = [this](const char* key) { return LangText(key, lang_); };
    setWindowTitle(t("OutputsTitleLng"));

    for (const SetOutput& o : job.outputs)
        rows_.push_back({o, {}, false, false});
    shownLimit_ = job.encoder.maxBytes;

    OutputsTable = new QTableWidget(0, kColumns, this);
    OutputsTable->setObjectName(QStringLiteral("OutputsTable"));
    OutputsTable->setHorizontalHeaderLabels(
        {t("OutputsSizeLng"), t("OutputsFormatLng"), t("OutputsQualityLng"), t("OutputsNameLng")});
    OutputsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    OutputsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    OutputsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OutputsTable->verticalHeader()->setVisible(false);
    OutputsTable->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    OutputsTable->setMinimumSize(520, 150);

    const auto caption = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    OutputSizeLabel = caption("OutputSizeLabel", t("OutputsSizeEditLng"));
    OutputSizeEdit = new QLineEdit(this);
    OutputSizeEdit->setObjectName(QStringLiteral("OutputSizeEdit"));
    OutputSizeEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}([xX][0-9]{0,5})?")), OutputSizeEdit));
    OutputSizeEdit->setPlaceholderText(QStringLiteral("640 / 640x480"));
    OutputSizeLabel->setBuddy(OutputSizeEdit);

    OutputFormatLabel = caption("OutputFormatLabel", t("OutputsFormatLng") + QStringLiteral(":"));
    OutputFormatComboBox = new QComboBox(this);
    OutputFormatComboBox->setObjectName(QStringLiteral("OutputFormatComboBox"));
    // In the order of the job group's list: "same as the source" between ICO
    // and the later formats.
    const auto addSource = [this, t] {
        OutputFormatComboBox->addItem(t("KeepOrgSizeLng"), kSourceFormatIndex);
    };
    for (const OutputFormat& f : OutputFormats()) {
        if (f.number > kSourceFormatIndex && OutputFormatComboBox->findData(kSourceFormatIndex) < 0)
            addSource();
        OutputFormatComboBox->addItem(QString::fromLatin1(f.itemText), f.number);
    }
    if (OutputFormatComboBox->findData(kSourceFormatIndex) < 0) addSource();
    OutputFormatLabel->setBuddy(OutputFormatComboBox);

    OutputQualityLabel =
        caption("OutputQualityLabel", t("OutputsQualityLng") + QStringLiteral(":"));
    OutputQualitySpinBox = new QSpinBox(this);
    OutputQualitySpinBox->setObjectName(QStringLiteral("OutputQualitySpinBox"));
    OutputQualitySpinBox->setRange(1, 100);
    OutputQualityLabel->setBuddy(OutputQualitySpinBox);

    OutputNameLabel = caption("OutputNameLabel", t("OutputsNameLng") + QStringLiteral(":"));
    OutputNameEdit = new QLineEdit(this);
    OutputNameEdit->setObjectName(QStringLiteral("OutputNameEdit"));
    OutputNameEdit->setToolTip(t("OutputsNameHintLng"));
    OutputNameLabel->setBuddy(OutputNameEdit);

    AddOutputButton = new QPushButton(t("OutputsAddLng"), this);
    AddOutputButton->setObjectName(QStringLiteral("AddOutputButton"));
    RemoveOutputButton = new QPushButton(t("OutputsRemoveLng"), this);
    RemoveOutputButton->setObjectName(QStringLiteral("RemoveOutputButton"));

    MaxSizeLabel = caption("MaxSizeLabel", t("OutputsMaxSizeLng"));
    MaxSizeSpinBox = new QSpinBox(this);
    MaxSizeSpinBox->setObjectName(QStringLiteral("MaxSizeSpinBox"));
    MaxSizeSpinBox->setRange(0, int(kMaxJobBytes / kKiB));
    MaxSizeSpinBox->setValue(int(std::min(job.encoder.maxBytes / kKiB, kMaxJobBytes / kKiB)));
    MaxSizeSpinBox->setAccessibleName(WithoutAccelerators(t("OutputsMaxSizeLng")));
    MaxSizeLabel->setBuddy(MaxSizeSpinBox);
    MaxSizeFormatsLabel = caption("MaxSizeFormatsLabel", t("OutputsMaxSizeFormatsLng"));
    KeepIfSmallerCheckBox = new QCheckBox(t("OutputsKeepSmallerLng"), this);
    KeepIfSmallerCheckBox->setObjectName(QStringLiteral("KeepIfSmallerCheckBox"));
    KeepIfSmallerCheckBox->setChecked(job.encoder.keepIfSmaller);

    ProblemLabel = caption("ProblemLabel", {});
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    ProblemLabel->hide();

    OkButton = new QPushButton(t("OutputsOkLng"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(t("CancelOptLng"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    // Laid out: the list and its two buttons, the row's editors, the byte
    // limit, then why OK refused and the two answers.
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(AddOutputButton);
    listButtons->addWidget(RemoveOutputButton);
    listButtons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(OutputsTable, 1);
    top->addLayout(listButtons);

    auto* editors = new QGridLayout;
    editors->addWidget(OutputSizeLabel, 0, 0);
    editors->addWidget(OutputSizeEdit, 0, 1);
    editors->addWidget(OutputFormatLabel, 0, 2);
    editors->addWidget(OutputFormatComboBox, 0, 3);
    editors->addWidget(OutputQualityLabel, 1, 0);
    editors->addWidget(OutputQualitySpinBox, 1, 1);
    editors->addWidget(OutputNameLabel, 1, 2);
    editors->addWidget(OutputNameEdit, 1, 3);
    editors->setColumnStretch(3, 1);

    auto* limit = new QHBoxLayout;
    limit->addWidget(MaxSizeLabel);
    limit->addWidget(MaxSizeSpinBox);
    limit->addWidget(MaxSizeFormatsLabel, 1);

    auto* answers = new QHBoxLayout;
    answers->addStretch();
    answers->addWidget(OkButton);
    answers->addWidget(CancelButton);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(editors);
    all->addSpacing(6);
    all->addLayout(limit);
    all->addWidget(KeepIfSmallerCheckBox);
    all->addWidget(ProblemLabel);
    all->addLayout(answers);

    ShowRows();
    Select(rows_.empty() ? 0 : 1);

    connect(OutputsTable, &QTableWidget::currentCellChanged, this,
            [this](int row) { Select(row); });
    connect(OutputSizeEdit, &QLineEdit::textEdited, this, [this] {
        if (CurrentRow() < 0) return;
        Row& row = rows_[size_t(CurrentRow())];
        row.sizeText = OutputSizeEdit->text();
        row.sizeTyped = true;
        TakeEditors();
    });
    connect(OutputFormatComboBox, &QComboBox::currentIndexChanged, this, [this] {
        FollowFormat();
        TakeEditors();
    });
    connect(OutputQualitySpinBox, &QSpinBox::valueChanged, this, [this] { TakeEditors(); });
    connect(OutputNameEdit, &QLineEdit::textEdited, this, [this] { TakeEditors(); });
    connect(AddOutputButton, &QPushButton::clicked, this, [this] {
        if (int(rows_.size()) >= kMaxSetOutputs) return;
        Row row;
        row.added = true;
        row.output.formatIndex = job_.formatIndex;
        row.output.encoder = job_.encoder;
        // Half the width of the last output: a set is mostly smaller sizes.
        const SizeRules& last = rows_.empty() ? job_.size : rows_.back().output.size;
        const int width = std::max(1, (last.width > 1 ? last.width : 1280) / 2);
        row.output.size = WidthWide(job_.size, width);
        rows_.push_back(row);
        ShowRows();
        Select(int(rows_.size()));
        OutputSizeEdit->setFocus();
        OutputSizeEdit->selectAll();
    });
    connect(RemoveOutputButton, &QPushButton::clicked, this, [this] {
        const int at = CurrentRow();
        if (at < 0) return;
        rows_.erase(rows_.begin() + at);
        ShowRows();
        Select(std::min(at + 1, int(rows_.size())));
    });
    connect(OkButton, &QPushButton::clicked, this, &OutputSetDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &OutputSetDialog::reject);
}

int OutputSetDialog::CurrentRow() const {
    const int table = OutputsTable->currentRow();
    return table >= 1 && table <= int(rows_.size()) ? table - 1 : -1;
}

void OutputSetDialog::ShowRow(int table, const Row& row) {
    const SetOutput& o = row.output;
    OutputsTable->setItem(
        table, kSizeColumn,
        Cell(row.sizeTyped ? row.sizeText : SetSizeText(o.size, job_.size, lang_), true));
    OutputsTable->setItem(table, kFormatColumn, Cell(FormatText(o.formatIndex, lang_), true));
    OutputsTable->setItem(table, kQualityColumn,
                          Cell(TakesQuality(o.formatIndex) ? QString::number(o.encoder.jpegQuality)
                                                           : QStringLiteral("—"),
                               true));
    OutputsTable->setItem(table, kNameColumn, Cell(o.name, true));
}

void OutputSetDialog::ShowRows() {
    OutputsTable->setRowCount(int(rows_.size()) + 1);
    // The job's own output, as the job group states it: read here, not edited.
    const QString first = job_.size.mode == SizeMode::Rules && !job_.size.originalSize
                              ? QStringLiteral("%1x%2").arg(job_.size.width).arg(job_.size.height)
                              : SetSizeText(job_.size, SizeRules{}, lang_);
    OutputsTable->setItem(0, kSizeColumn, Cell(first, false));
    OutputsTable->setItem(0, kFormatColumn, Cell(FormatText(job_.formatIndex, lang_), false));
    OutputsTable->setItem(0, kQualityColumn,
                          Cell(TakesQuality(job_.formatIndex)
                                   ? QString::number(job_.encoder.jpegQuality)
                                   : QStringLiteral("—"),
                               false));
    OutputsTable->setItem(0, kNameColumn, Cell(LangText("OutputsFirstNameLng", lang_), false));
    for (int i = 0; i < int(rows_.size()); ++i)
        ShowRow(i + 1, rows_[size_t(i)]);
    for (int c = kSizeColumn; c < kNameColumn; ++c)
        OutputsTable->resizeColumnToContents(c);
    AddOutputButton->setEnabled(int(rows_.size()) < kMaxSetOutputs);
}

void OutputSetDialog::Select(int table) {
    loading_ = true;
    OutputsTable->setCurrentCell(table, 0);
    const int at = CurrentRow();
    const bool editable = at >= 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{OutputSizeEdit, OutputFormatComboBox, OutputQualitySpinBox,
                                         OutputNameEdit, RemoveOutputButton, OutputSizeLabel,
                                         OutputFormatLabel, OutputQualityLabel, OutputNameLabel})
        w->setEnabled(editable);
    if (editable) {
        const Row& row = rows_[size_t(at)];
        OutputSizeEdit->setText(row.sizeTyped ? row.sizeText
                                              : SetSizeText(row.output.size, job_.size, lang_));
        const int item = OutputFormatComboBox->findData(row.output.formatIndex);
        if (item >= 0) OutputFormatComboBox->setCurrentIndex(item);
        OutputQualitySpinBox->setValue(row.output.encoder.jpegQuality);
        OutputNameEdit->setText(row.output.name);
    } else {
        OutputSizeEdit->clear();
        OutputNameEdit->clear();
    }
    FollowFormat();
    loading_ = false;
}

void OutputSetDialog::FollowFormat() {
    OutputQualitySpinBox->setEnabled(CurrentRow() >= 0 &&
                                     TakesQuality(OutputFormatComboBox->currentData().toInt()));
}

void OutputSetDialog::TakeEditors() {
    const int at = CurrentRow();
    if (loading_ || at < 0) return;
    Row& row = rows_[size_t(at)];
    row.output.formatIndex = OutputFormatComboBox->currentData().toInt();
    row.output.encoder.jpegQuality = OutputQualitySpinBox->value();
    row.output.name = OutputNameEdit->text();
    ShowRow(at + 1, row);
}

bool OutputSetDialog::TakeInto(Job& job) {
    const auto refuse = [this](const QString& why) {
        ProblemLabel->setText(why);
        ProblemLabel->show();
        return false;
    };
    const qint64 limit = qint64(MaxSizeSpinBox->value()) * kKiB;
    // A limit left as it was shown keeps its bytes (a job file may state
    // them to the byte); the rows then keep theirs.
    const bool limitChanged = MaxSizeSpinBox->value() != int(shownLimit_ / kKiB);
    const bool keepChanged = KeepIfSmallerCheckBox->isChecked() != job_.encoder.keepIfSmaller;
    std::vector<SetOutput> outputs;
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row& row = rows_[size_t(i)];
        SetOutput o = row.output;
        if (row.sizeTyped) {
            const auto size = ParseSetSize(row.sizeText, job_.size);
            if (!size) return refuse(LangText("OutputsBadSizeLng", lang_).arg(i + 2));
            o.size = *size;
        }
        if (!SetNameTemplate::Parse(o.name, nullptr))
            return refuse(LangText("OutputsBadNameLng", lang_).arg(i + 2).arg(o.name));
        if (limitChanged || row.added) o.encoder.maxBytes = limitChanged ? limit : shownLimit_;
        if (keepChanged || row.added) o.encoder.keepIfSmaller = KeepIfSmallerCheckBox->isChecked();
        outputs.push_back(o);
    }
    if (const auto clash =
            FindSetClash(job_.size, job_.formatIndex, job_.naming, job_.edits.Angle, outputs))
        return refuse(LangText("OutputsClashLng", lang_)
                          .arg(clash->first + 1)
                          .arg(clash->second + 1)
                          .arg(clash->name));
    job.outputs = std::move(outputs);
    if (limitChanged) job.encoder.maxBytes = limit;
    job.encoder.keepIfSmaller = KeepIfSmallerCheckBox->isChecked();
    ProblemLabel->hide();
    return true;
}

void OutputSetDialog::accept() {
    Job job = job_;
    if (!TakeInto(job)) return;
    result_ = job;
    QDialog::accept();
}

} // namespace pixolt
