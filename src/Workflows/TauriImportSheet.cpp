/*
 * Builds the import dialog once in its constructor and from then on draws it from the model. User
 * actions go to the model, which emits changed(), and refresh() then sets the page, labels and
 * buttons from the model's state, so a slot needs no redrawing of its own. The first showing
 * starts the scan; picks and imports start from buttons, and these tasks are detached, so no slot
 * waits for them. The candidate list is rebuilt when its rows differ and otherwise has its ticks
 * updated in place.
 */
#include "TauriImportSheet.h"

#include "Shared/Outside.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The values are the indexes of m_middle's pages, so they must follow the order in which the
// constructor adds them; middleDisplay() keeps its names in the same order. With Choosing at 2,
// the third widget added has to be the candidate list.
enum Page { Scanning, Empty, Choosing, Results };

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1").arg(Theme::separator().name(QColor::HexArgb)));
    return line;
}

// Plain text, because some callers pass words that come from an imported file, and a label left to
// guess the format could read them as markup.
QLabel *small(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.8);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name(QColor::HexArgb)));
    return label;
}

// A cancelled dialog gives an empty list, which choose() takes as nothing to do. The filter names
// both letter cases because matching can be case-sensitive on some platforms.
QStringList pickWithDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose ZIP or JSON files"), QString(),
        QStringLiteral("Workflows (*.zip *.json *.ZIP *.JSON)"));
}

QWidget *emptyState(QWidget *parent, QPushButton *&choose)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    auto *icon = new QLabel(page);
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("tray"), 40, Theme::secondaryLabel(), icon->devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("No Workflows Found"), page);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    auto *description
        = new QLabel(QStringLiteral("The old app's storage has no workflows on this computer. If you "
                                    "exported a ZIP from it, choose that file instead."),
            page);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setStyleSheet(
        QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    choose = new QPushButton(QStringLiteral("Choose ZIP\u2026"), page);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(description);
    column->addWidget(choose, 0, Qt::AlignHCenter);
    column->addStretch();
    column->setContentsMargins(60, 0, 60, 0);
    return page;
}

} // namespace

// The model is a child of the sheet and goes with it. Without a picker passed in, pickWithDialog()
// is used.
TauriImportSheet::TauriImportSheet(WorkflowLibrary &library, WFRunnerLink runner, UserDefaults &defaults,
    TauriImportSheetModel::Inputs inputs, QWidget *parent, FilePicker pickFiles)
    : QDialog(parent)
    , m_model(new TauriImportSheetModel(library, runner, defaults, std::move(inputs), this))
    , m_pickFiles(pickFiles ? std::move(pickFiles) : FilePicker(pickWithDialog))
{
    setWindowTitle(QStringLiteral("Import Workflows"));
    setFixedSize(600, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 20, 20, 20);
    headerColumn->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Import workflows from the old Pelorin app"), header);
    title->setFont(pageTitleFont(title->font()));
    m_subtitle = new QLabel(header);
    m_subtitle->setWordWrap(true);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    auto *titleIcon = new QLabel(header);
    titleIcon->setPixmap(Icons::pixmap(QStringLiteral("square.and.arrow.down.on.square"),
        QFontMetrics(title->font()).height(), Theme::primaryLabel(), titleIcon->devicePixelRatioF()));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(titleIcon);
    titleRow->addWidget(title, 1);
    headerColumn->addLayout(titleRow);
    headerColumn->addWidget(m_subtitle);
    column->addWidget(header);
    column->addWidget(divider(this));

    m_middle = new QStackedWidget(this);
    m_middle->setMinimumHeight(260);
    auto *scanning = new QWidget(m_middle);
    auto *scanningColumn = new QVBoxLayout(scanning);
    auto *spinner = new QProgressBar(scanning);
    // Minimum and maximum both 0 make the bar show endless motion, as the length of the scan isn't
    // known.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    scanningColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_middle->addWidget(scanning);
    QPushButton *emptyChoose = nullptr;
    m_middle->addWidget(emptyState(m_middle, emptyChoose));
    m_list = new QListWidget(m_middle);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_middle->addWidget(m_list);
    m_results = new QListWidget(m_middle);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_middle->addWidget(m_results);
    column->addWidget(m_middle, 1);
    column->addWidget(divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    m_conflictLabel = new QLabel(QStringLiteral("Existing:"), this);
    m_conflict = new QComboBox(this);
    // Each entry carries its enum value as data, so the choice is read and set by value and not by
    // the entry's position.
    for (auto conflict : { TauriImportSheetModel::Conflict::Skip, TauriImportSheetModel::Conflict::Replace,
             TauriImportSheetModel::Conflict::Copy })
        m_conflict->addItem(TauriImportSheetModel::conflictTitle(conflict), int(conflict));
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setMaximumSize(60, 10);
    m_busy->setTextVisible(false);
    m_choose = new QPushButton(QStringLiteral("Choose ZIP\u2026"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_import = new QPushButton(this);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    footer->addWidget(m_conflictLabel);
    footer->addWidget(m_conflict);
    footer->addWidget(m_busy);
    footer->addStretch();
    footer->addWidget(m_choose);
    footer->addWidget(m_cancel);
    footer->addWidget(m_import);
    footer->addWidget(m_done);
    column->addLayout(footer);

    connect(emptyChoose, &QPushButton::clicked, this, &TauriImportSheet::choose);
    connect(m_choose, &QPushButton::clicked, this, &TauriImportSheet::choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // runImport() marks the model as importing and emits changed() before its first save, so the
    // button is already disabled when this slot returns and a second click can't start another
    // run.
    connect(m_import, &QPushButton::clicked, this, [this] { detach(m_model->runImport()); });
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // refresh() can set the shown entry without calling back into the model.
    connect(m_conflict, &QComboBox::activated, this, [this](int index) {
        m_model->setConflict(TauriImportSheetModel::Conflict(m_conflict->itemData(index).toInt()));
    });
    connect(m_model, &TauriImportSheetModel::changed, this, &TauriImportSheet::refresh);
    // The model has emitted nothing yet, so the first state has to be drawn by hand: not scanned,
    // hence the spinner page.
    refresh();
}

void TauriImportSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event; a second scan would replace
    // the candidates and lose the user's ticks.
    if (!m_scanStarted) {
        m_scanStarted = true;
        detach(m_model->scan());
    }
}

void TauriImportSheet::choose()
{
    const QStringList paths = m_pickFiles(this);
    if (!paths.isEmpty())
        detach(m_model->pickFiles(paths));
}

QString TauriImportSheet::middleDisplay() const
{
    static const char *const names[] = { "scanning", "empty", "choosing", "results" };
    return QString::fromLatin1(names[m_middle->currentIndex()]);
}

void TauriImportSheet::refresh()
{
    const TauriImportSheetModel &model = *m_model;
    m_subtitle->setText(model.source() ? OutsideText::shownWrapped(
                            OutsideText::sentence(QStringLiteral("Found in %1"), Outside(*model.source())))
                                       : QStringLiteral("Workflows the previous desktop app kept in its own "
                                                        "storage, or in a ZIP from its Export All."));
    // The order of the checks matters. Before the first scan the candidate list is empty too, so
    // Scanning must be tested ahead of Empty, or the sheet would open with "No Workflows Found". A
    // finished run leaves the candidates in place, so with 3 candidates and the finished flag set,
    // the last test gives Results.
    Page page = Choosing;
    if (!model.scanned())
        page = Scanning;
    else if (model.candidates().isEmpty())
        page = Empty;
    else if (model.finished())
        page = Results;
    m_middle->setCurrentIndex(page);
    if (page == Results) {
        m_results->clear();
        m_results->addItems(model.results());
    } else if (page == Choosing) {
        fillCandidates();
    }
    // Unticked candidates count as conflicts too, so the picker doesn't come and go as rows are
    // ticked.
    const bool showPicker = !model.finished() && model.anyConflict();
    m_conflictLabel->setVisible(showPicker);
    m_conflict->setVisible(showPicker);
    m_conflict->setCurrentIndex(m_conflict->findData(int(model.conflict())));
    m_busy->setVisible(model.importing());
    m_done->setVisible(model.finished());
    m_done->setDefault(model.finished());
    for (QPushButton *button : { m_choose, m_cancel, m_import })
        button->setVisible(!model.finished());
    // The run works on its own copy of the candidates, so files picked now would change the list
    // without being imported. Cancel stays enabled: it closes the sheet and the run goes on.
    m_choose->setEnabled(!model.importing());
    m_import->setText(QStringLiteral("Import ") + QString::number(model.includedCount()));
    m_import->setEnabled(!model.importing() && model.includedCount() > 0);
    m_import->setDefault(!model.finished());
}

// Rows are matched by their UUIDs, which setCandidates() makes anew for each list, so a new scan
// or pick leads to a rebuild even for the same files. A tick comes back here through changed()
// with the ids unchanged; rebuilding then would take away the very box the user is clicking, and
// its focus.
void TauriImportSheet::fillCandidates()
{
    const QList<TauriImportSheetModel::Candidate> candidates = m_model->candidates();
    QList<QUuid> ids;
    for (const auto &candidate : candidates)
        ids.append(candidate.id);
    if (ids == m_shownRows) {
        // Same rows: only the ticks may have changed.
        for (int i = 0; i < m_list->count(); ++i) {
            if (auto *box = m_list->itemWidget(m_list->item(i))->findChild<QCheckBox *>()) {
                // The model already holds this value, so toggled is kept from sending it back.
                const QSignalBlocker block(box);
                box->setChecked(candidates[i].include);
            }
        }
        return;
    }
    m_shownRows = ids;
    m_list->clear();
    for (const auto &candidate : candidates) {
        auto *item = new QListWidgetItem(m_list);
        QWidget *row = candidateRow(candidate);
        // An item doesn't take its size from its widget; without the hint the row would be laid
        // out at the height of an item with no text.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

QWidget *TauriImportSheet::candidateRow(const TauriImportSheetModel::Candidate &candidate)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 12, 4);
    auto *box = new QCheckBox(row);
    // Set before the connection below, so that filling the list doesn't report the first tick as a
    // change.
    box->setChecked(candidate.include);
    // Copied, since the slot outlives the candidate passed in. It is the row's id and not the
    // workflow's, which a document may lack.
    const QUuid id = candidate.id;
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { m_model->setIncluded(id, on); });
    layout->addWidget(box);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    // The name is the file's: one bounded line, elided to the row's width.
    auto *name = new ElidedLabel(Outside(TauriImportSheetModel::displayName(candidate.json)).row(), row);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    text->addWidget(name);
    text->addWidget(small(TauriImportSheetModel::detailLine(candidate.json), Theme::secondaryLabel(), row));
    layout->addLayout(text);
    layout->addStretch();
    if (candidate.isSample)
        layout->addWidget(small(QStringLiteral("Sample"), Theme::secondaryLabel(), row));
    if (candidate.renamedFrom)
        layout->addWidget(small(OutsideText::sentence(QStringLiteral("Duplicate of %1 \u00b7 new id"),
                                    Outside(*candidate.renamedFrom)),
            Theme::secondaryLabel(), row));
    // At most one orange badge: the model sets registryOnly just for ids that no file holds, so
    // the two cases don't overlap.
    if (candidate.exists) {
        layout->addWidget(small(QStringLiteral("Already in library"), Theme::color(NamedColor::Orange), row));
    } else if (candidate.registryOnly) {
        QLabel *label = small(QStringLiteral("Already on the runner"), Theme::color(NamedColor::Orange), row);
        label->setToolTip(QStringLiteral("The runner has a workflow with this id but the library has no file "
                                         "for it. Importing adds a version to that workflow."));
        layout->addWidget(label);
    }
    return row;
}

} // namespace Pelorin

#include "moc_TauriImportSheet.cpp"
