/*
 * Shows a workflow's versions in a table beside a line diff of the selected version against the
 * editor's document, and asks before reverting. The pane keeps little state of its own: table
 * clicks set the model's selection, the model's changed signal runs sync, and sync refills the
 * table and ends in syncDetail, which starts a new comparison. An edit of the document runs
 * syncDetail alone. Comparisons finish later and out of the caller's hands, so the diff view
 * numbers them and shows only the latest.
 */
#include "WFHistoryPane.h"

#include "Shared/OutsideText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"
#include "Workflows/WorkflowJSON.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace Pelorin {

WFLineDiffView::WFLineDiffView(QWidget *parent)
    : QWidget(parent)
    , m_same(new EmptyLine(ShownText::ours(QStringLiteral("No differences.")), 1.0, this))
    , m_text(new QPlainTextEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_same->setContentsMargins(10, 10, 10, 10);
    inScheme(m_same, [](QLabel *label) {
        label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    });
    m_same->hide();
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    m_text->setFont(mono);
    column->addWidget(m_same);
    column->addWidget(m_text, 1);
}

// Each call takes the next serial, which makes the results of earlier calls stale. With two calls
// in quick succession, the first carries 1 and finds m_serial at 2 when it resumes, so it shows
// nothing, whichever finishes first.
void WFLineDiffView::compare(const QString &oldText, const QString &newText)
{
    detach(run(oldText, newText, ++m_serial));
}

QCoro::Task<> WFLineDiffView::run(QString oldText, QString newText, quint64 serial)
{
    QPointer self(this);
    QList<WFLineDiffLine> lines = co_await WFLineDiffing::linesAsync(oldText, newText);
    if (!self || serial != m_serial)
        co_return;
    m_lines = lines;
    // A notice stands in for a diff, so it must not be read as two equal texts: the line shows
    // only for a real comparison without differences.
    m_same->setVisible(!WFLineDiffing::isNotice(lines) && !WFLineDiffing::hasDifferences(lines));
    // Each line's start, bounded: the view does not wrap, and a megabyte's line laid out whole held
    // the window; lines() keeps them whole.
    QStringList text;
    for (const WFLineDiffLine &line : lines)
        text.append(
            QString(line.kind) + u' ' + OutsideText::shownPart(line.text, OutsideText::shownLimit, 1));
    setShownText(m_text, text.join(u'\n'));
    QList<QTextEdit::ExtraSelection> marks;
    // Diff lines and text blocks are paired by position, so each diff line has to fill exactly one
    // block of the text; one that took two would shift the colours of all lines below it.
    // Unchanged lines get no mark but still step to the next block.
    QTextBlock block = m_text->document()->firstBlock();
    for (const WFLineDiffLine &line : lines) {
        if (!block.isValid())
            break;
        if (line.kind != u' ') {
            QTextEdit::ExtraSelection mark;
            const QColor color = line.kind == u'+' ? QColor(0x2E, 0xA0, 0x43) : QColor(0xE0, 0x3E, 0x3E);
            mark.format.setBackground(Theme::withAlpha(color, 0.08));
            mark.format.setForeground(color);
            // Carries the tint across the whole width of the view, not just behind the characters.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(block);
            marks.append(mark);
        }
        block = block.next();
    }
    m_text->setExtraSelections(marks);
}

WFHistoryPane::WFHistoryPane(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_sheets(sheets)
{
    // A revert holds its own copy of the callback below and can call it after this pane is gone,
    // so the callback captures neither the pane nor a plain reference to the editor, only this
    // guarded pointer.
    QPointer<WorkflowEditorModel> guard(&editor);
    m_model = new WFHistoryModel(
        editor.runner(), editor.editorKey(),
        [guard](const JSONValue &doc, qint64 version) -> std::optional<ShownText> {
            // With the editor gone there is nothing to restore into; the model takes the empty
            // answer as no refusal.
            if (!guard)
                return std::nullopt;
            return guard->restore(doc, version);
        },
        this);
    auto *split = new FitSplitter(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(split);

    // Both sides fit the editor of the smallest window (about 650 px): wider minimums would push
    // the detail side past the window's edge and cut its text.
    auto *left = new QWidget(split);
    // With the detail side's 320, the minimums add up to 600 px, which leaves about 50 of the
    // smallest editor's width for the splitter's handle and margins.
    left->setMinimumWidth(280);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 4, left);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Version"), QStringLiteral("Saved"),
        QStringLiteral("Label"), QStringLiteral("Steps") });
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    // Short of room (the editor of the smallest window), Saved gives way to its dates' width
    // before the label goes under a readable start; the label keeps to one line, ending in an
    // ellipsis.
    fitTableColumns(m_table, { { 70, 70 }, { wholeCellsWidth, 160 }, { 50, 120 }, { 50, 50 } }, 2);
    m_table->setWordWrap(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_empty = new EmptyState(QStringLiteral("clock.arrow.circlepath"),
        ShownText::ours(QStringLiteral("No Versions Yet")),
        ShownText::ours(
            QStringLiteral("Each save records a version in the runner, so you can compare and roll back.")));
    m_empty->setObjectName(QStringLiteral("noVersions"));
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { detach(m_model->load()); }, m_empty);
    leftColumn->addWidget(overlaid(m_table, m_overlay));

    auto *right = new QWidget(split);
    right->setMinimumWidth(320);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_detail = new QWidget(right);
    auto *detailColumn = new QVBoxLayout(m_detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *detailRow = new QHBoxLayout;
    detailRow->setContentsMargins(10, 10, 10, 10);
    m_detailTitle = new QLabel(m_detail);
    QFont f = m_detailTitle->font();
    f.setWeight(QFont::DemiBold);
    m_detailTitle->setFont(f);
    m_revert = new QPushButton(m_detail);
    detailRow->addWidget(m_detailTitle);
    detailRow->addStretch();
    detailRow->addWidget(m_revert);
    detailColumn->addLayout(detailRow);
    m_error = new ErrorBanner(QStringLiteral("WorkflowEditor/WFHistoryPane.cpp"), m_detail);
    m_error->hide();
    detailColumn->addWidget(m_error);
    m_diff = new WFLineDiffView(m_detail);
    detailColumn->addWidget(m_diff, 1);
    // Shares the column with m_detail; syncDetail shows exactly one of the two.
    m_placeholder = new EmptyState(QStringLiteral("arrow.left.arrow.right"),
        ShownText::ours(QStringLiteral("Select a Version")),
        ShownText::ours(QStringLiteral("See what changed between a saved version and the editor.")), right);
    m_placeholder->setObjectName(QStringLiteral("noSelection"));
    rightColumn->addWidget(m_detail);
    rightColumn->addWidget(m_placeholder);
    // Only the detail side has a stretch factor, so it takes the extra width when the window
    // grows.
    split->setStretchFactor(1, 1);
    split->setSizes({ 400, 600 });

    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_table->selectionModel()->selectedRows();
        const QList<WFVersion> versions = m_model->versions();
        // The row is an index into the model's sorted list, because sync fills the table in that
        // order. No selected row, or one past the list's end, clears the selection.
        m_model->setSelection(rows.isEmpty() || rows.first().row() >= versions.size()
                ? std::nullopt
                : std::optional(versions.at(rows.first().row()).id));
    });
    connect(m_table, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = m_table->rowAt(pos.y());
        const QList<WFVersion> versions = m_model->versions();
        if (row < 0 || row >= versions.size())
            return;
        // Copied, since popup returns at once and the list may be loaded again while the menu is
        // open: the actions then still act on the version that was clicked, not on whatever has
        // moved into its row.
        const WFVersion version = versions.at(row);
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Revert to v%1…").arg(version.version), this,
            [this, version] { confirmRevert(version); });
        menu->addAction(QStringLiteral("Copy JSON"), this, [version] {
            QApplication::clipboard()->clear();
            QApplication::clipboard()->setText(wfPrettyText(version.workflow));
        });
        // The position comes in the viewport's coordinates, which start below the header, so it is
        // mapped from the viewport and not from the table.
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    connect(m_revert, &QPushButton::clicked, this, [this] {
        // The selected version can have dropped out of the list, in which case there is nothing to
        // ask about.
        if (auto version = m_model->selected())
            confirmRevert(*version);
    });
    // Connected before the first load starts, so none of its changes are missed.
    connect(m_model, &WFHistoryModel::changed, this, &WFHistoryPane::sync);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFHistoryPane::syncDetail);
    detach(m_model->load());
    sync();
}

void WFHistoryPane::confirmRevert(const WFVersion &version)
{
    // The question is answered later, when the pane and its model may be gone: the closures hold
    // the model weakly and the version by value.
    QPointer<WFHistoryModel> model(m_model);
    m_sheets.ask(QStringLiteral("revert"), [model, version] {
        WFEditorSheets::Question question;
        question.icon = QMessageBox::Question;
        question.title = WFHistoryModel::confirmTitle(version);
        question.text = question.title;
        question.informative = ShownText::ours(QStringLiteral(
            "The runner records the revert as a new version. Unsaved edits in the editor are replaced."));
        // The first answer has no action, so turning the question down changes nothing.
        question.answers = { { QString(), QMessageBox::RejectRole, {} },
            { QStringLiteral("Revert"), QMessageBox::AcceptRole, [model, version] {
                 if (model)
                     detach(model->revert(version));
             } } };
        return question;
    });
}

void WFHistoryPane::sync()
{
    const QList<WFVersion> versions = m_model->versions();
    // Refilling and selecting rows would otherwise emit itemSelectionChanged and write the table's
    // passing state back into the model's selection.
    const QSignalBlocker block(m_table);
    m_table->setRowCount(int(versions.size()));
    const QLocale locale;
    for (int i = 0; i < versions.size(); ++i) {
        const WFVersion &v = versions.at(i);
        m_table->setItem(i, 0, new QTableWidgetItem(QStringLiteral("v%1").arg(v.version)));
        m_table->setItem(i, 1,
            new QTableWidgetItem(v.savedAt ? locale.toString(v.savedAt->toLocalTime(), QLocale::ShortFormat)
                                           : QStringLiteral("—")));
        m_table->setItem(i, 2, new QTableWidgetItem(v.label ? v.label->row() : QString()));
        m_table->setItem(i, 3, new QTableWidgetItem(QString::number(WFTree::allPaths(v.workflow).size())));
        // Matched by id, so the highlight follows the version and not the row: when a revert adds
        // a version on top, the one selected in row 0 is selected again in row 1.
        if (m_model->selection() == v.id)
            m_table->selectRow(i);
    }
    m_overlay->setListState(m_model->state(), versions.isEmpty());
    syncDetail();
}

void WFHistoryPane::syncDetail()
{
    const std::optional<WFVersion> version = m_model->selected();
    m_detail->setVisible(version.has_value());
    m_placeholder->setVisible(!version);
    // Without a version no comparison is started; the diff keeps its last text, hidden along with
    // the detail side.
    if (!version)
        return;
    m_detailTitle->setText(QStringLiteral("v%1 → editor").arg(version->version));
    m_revert->setText(m_model->reverting() ? QStringLiteral("Reverting…")
                                           : QStringLiteral("Revert to v%1…").arg(version->version));
    // Stays disabled until the list has been loaded again after the revert, or the request has
    // failed.
    m_revert->setEnabled(!m_model->reverting());
    m_error->setVisible(m_model->error().has_value());
    if (m_model->error())
        m_error->setMessage(*m_model->error());
    // The version is the old side and the editor's document the new one, matching the title's
    // arrow. Both go through the same formatter, so differences in how the JSON was laid out when
    // stored don't show as changes.
    m_diff->compare(wfPrettyText(version->workflow), wfPrettyText(m_editor.doc()));
}

} // namespace Pelorin
