/*
 * Shows log entries in a modal dialog: a five-column table with a loading overlay on top of it.
 * The constructor builds both, connects the model's changed signal to refresh and draws the
 * starting state. The first show event starts the load through m_load, while the overlay's retry
 * handler calls the model's load directly, detached from the sheet. Either way the result comes
 * back as a changed signal, and refresh rebuilds the table from the model's rows.
 */
#include "Settings/Connect/ConnSecretAuditSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/Connect/ConnAuditModel.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Pelorin {

ConnSecretAuditSheet::ConnSecretAuditSheet(AppModel &app, const ConnAuditTarget &target, QWidget *parent)
    : QDialog(parent)
    , m_model(new ConnAuditModel(app, target, this))
    , m_title(textLabel(ShownText(), 1.25, QFont::DemiBold))
    , m_table(new QTreeWidget)
    , m_overlay(nullptr)
    , m_done(new QPushButton(tr("Done")))
{
    setModal(true);
    setFixedSize(720, 440);
    m_title->setText(m_model->title());
    m_table->setColumnCount(5);
    m_table->setHeaderLabels({ tr("When"), tr("Secret"), tr("Action"), tr("By"), tr("Workflow") });
    m_table->setRootIsDecorated(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->header()->setStretchLastSection(false);
    m_table->header()->resizeSection(0, 150);
    m_table->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->header()->resizeSection(2, 80);
    m_table->header()->resizeSection(3, 100);
    m_table->header()->resizeSection(4, 110);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    emptyColumn->addWidget(new EmptyState(QStringLiteral("clock"), ShownText::ours(tr("No activity"))));
    emptyColumn->addStretch();
    ConnAuditModel *model = m_model;
    // A retry runs to its end even when the sheet closes meanwhile; the model's guard ends it quietly.
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model] { detach(model->load()); }, empty);

    auto *stack = new QWidget;
    auto *grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    // Table and overlay share cell 0,0 of the grid, so the overlay lies over the table instead of
    // taking room beside it.
    grid->addWidget(m_table, 0, 0);
    grid->addWidget(m_overlay, 0, 0, Qt::AlignCenter);

    m_done->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_done);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(m_title);
    column->addWidget(stack, 1);
    column->addLayout(buttons);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(model, &ConnAuditModel::changed, this, &ConnSecretAuditSheet::refresh);
    // Gives the overlay the model's starting phase before the first show event has begun the load.
    refresh();
}

void ConnSecretAuditSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time a hidden dialog is shown again; the flag keeps a second one
    // from starting another load.
    if (m_started)
        return;
    m_started = true;
    ConnAuditModel *model = m_model;
    detach(m_load.start([model](CancellationToken cancel) { return model->load(cancel); }));
}

void ConnSecretAuditSheet::refresh()
{
    // Rows are rebuilt from nothing on each change, so entries from an earlier load never stay
    // beside the new ones. clear() deletes the items and leaves the column headers in place.
    m_table->clear();
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (const ConnAuditEntry &entry : m_model->rows()) {
        auto *item = new QTreeWidgetItem(m_table, ConnAuditModel::cells(entry));
        item->setFont(0, mono);
        item->setFont(1, mono);
        item->setForeground(3, secondary);
        item->setForeground(4, secondary);
    }
    m_overlay->setState(m_model->phase(), m_model->rows().isEmpty());
}

} // namespace Pelorin

#include "moc_ConnSecretAuditSheet.cpp"
