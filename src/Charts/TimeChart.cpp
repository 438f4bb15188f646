/*
 * Puts a legend, an empty-state line and a plot in one column and keeps them in step with the
 * model. A change in the model leads to updateState(), which swaps the plot and the empty line and
 * rebuilds the legend from scratch. Clicks and menu actions in the legend change the model and not
 * the widgets, so their effect comes back by the same path.
 */
#include "TimeChart.h"
#include "Shared/OutsideText.h"

#include "LegendEntry.h"
#include "TimeChartPlot.h"
#include "Widgets/ActionText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/FlowLayout.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

TimeChart::TimeChart(QWidget *parent)
    : QWidget(parent)
    , m_legend(new QWidget(this))
    , m_legendLayout(new FlowLayout(m_legend, { .spacing = 2 }))
    , m_empty(new EmptyLine({}, 1.0, this))
    , m_plot(new TimeChartPlot(m_model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_legend);
    layout->addWidget(m_empty);
    layout->addWidget(m_plot);
    m_empty->setAlignment(Qt::AlignCenter);
    connect(&m_model, &TimeChartModel::changed, this, &TimeChart::updateState);
    // Sets up the widgets before the model has reported a first change.
    updateState();
}

void TimeChart::updateState()
{
    const auto &inputs = m_model.inputs();
    m_empty->setText(inputs.emptyLabel);
    // Both get the same height, so swapping one for the other does not move the page around.
    m_empty->setFixedHeight(inputs.height);
    m_plot->setFixedHeight(inputs.height);
    m_empty->setVisible(m_model.isEmpty());
    m_plot->setVisible(!m_model.isEmpty());
    rebuildLegend();
}

void TimeChart::rebuildLegend()
{
    // Taking an item out of a layout hands it to the caller and leaves its widget alive, so both
    // are deleted here.
    while (auto *item = m_legendLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_legend->setVisible(m_model.legendShown());
    // Returns after the clearing above, so no old entries stay behind in a hidden legend.
    if (!m_model.legendShown())
        return;
    for (const auto &row : m_model.legendRows()) {
        // Copied, because the handlers below run later, when the model's series may have been
        // replaced.
        const QString key = row.series->key;
        auto *entry = new LegendEntry(row.series->label, row.series->color,
            row.value ? m_model.format(*row.value) : QString(), m_model.hidden().contains(key), m_legend);
        entry->setObjectName(QStringLiteral("legend:") + key);
        entry->setContextMenuPolicy(Qt::CustomContextMenu);
        // Queued: the click rebuilds the legend, which deletes the entry that was clicked.
        connect(
            entry, &LegendEntry::toggled, this, [this, key](bool solo) { m_model.toggle(key, solo); },
            Qt::QueuedConnection);
        connect(entry, &QWidget::customContextMenuRequested, this, [this, key, entry](const QPoint &pos) {
            // The menu's parent is the chart and not the entry, so a legend rebuild while the menu
            // is open does not delete it.
            auto *menu = legendMenu(key, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(entry->mapToGlobal(pos));
        });
        m_legendLayout->addWidget(entry);
    }
    if (!m_model.hidden().isEmpty()) {
        auto *showAll = new QToolButton(m_legend);
        showAll->setObjectName(QStringLiteral("legendShowAll"));
        showAll->setText(tr("Show all"));
        showAll->setAutoRaise(true);
        showAll->setCursor(Qt::PointingHandCursor);
        QFont caption = showAll->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        showAll->setFont(caption);
        showAll->setStyleSheet(QStringLiteral("color: palette(link); border: none"));
        // Queued for the same reason as the entries: showing all rebuilds the legend and deletes
        // this button.
        connect(
            showAll, &QToolButton::clicked, this, [this] { m_model.showAll(); }, Qt::QueuedConnection);
        m_legendLayout->addWidget(showAll);
    }
}

// Builds the menu for one series and gives it to the parent. A key that matches no series yields
// an empty menu, not null.
QMenu *TimeChart::legendMenu(const QString &key, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto &series = m_model.inputs().series;
    const auto it = std::find_if(series.begin(), series.end(), [&](const auto &s) { return s.key == key; });
    if (it == series.end())
        return menu;
    // The menu may belong to another parent and outlive the chart, so the actions check this
    // pointer first.
    const QPointer<TimeChart> self(this);
    if (it->appId && m_model.inputs().onDrill) {
        const QString appId = *it->appId;
        // The handler and the id are copied into the action, which then needs neither the chart
        // nor its model.
        auto drill = m_model.inputs().onDrill;
        menu->addAction(actionText(OutsideText::sentence(tr("Open %1"), it->label)), menu,
            [drill, appId] { drill(appId); });
    }
    // Passing true asks for this series alone, like a solo click on its legend entry.
    menu->addAction(actionText(OutsideText::sentence(tr("Show Only %1"), it->label)), menu, [self, key] {
        if (self)
            self->m_model.toggle(key, true);
    });
    if (!m_model.hidden().isEmpty())
        menu->addAction(tr("Show All"), menu, [self] {
            if (self)
                self->m_model.showAll();
        });
    return menu;
}

} // namespace Pelorin

#include "moc_TimeChart.cpp"
