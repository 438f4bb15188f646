/*
 * Shows the record's productivity part as tiles, two side-by-side cards and a list of insights, or
 * a single notice when that part is missing. All of it hangs under one body widget, which
 * rebuild() discards and builds again on every change of the record or the colour scheme. The
 * texts come ready-made from AnalyticsProductivityText, and this code just lays them out.
 */
#include "Analytics/AnalyticsProductivityTab.h"

#include "Analytics/AnalyticsProductivityText.h"
#include "Analytics/AnalyticsViewKit.h"
#include "Analytics/RunnerAnalyticsModel.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Pelorin {

// The page is held by reference and must outlive the tab. No earlier record is kept for
// comparison, so each dataChanged rebuilds, whichever part of the record changed.
AnalyticsProductivityTab::AnalyticsProductivityTab(RunnerAnalyticsModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&page, &RunnerAnalyticsModel::dataChanged, this, &AnalyticsProductivityTab::rebuild);
    // Colours are resolved when the sections are built.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AnalyticsProductivityTab::rebuild);
    rebuild();
}

void AnalyticsProductivityTab::rebuild()
{
    using namespace AnalyticsProductivityText;
    // The old body is still a child of the tab after removeWidget(), so it would go on being
    // painted over the new one if it were not hidden before its deferred deletion.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // A reference into the page's record, good for this call alone; the widgets below are built
    // from it and do not hold on to it.
    const std::optional<AnalyticsProductivity> &productivity = m_page.data().productivity;
    if (!productivity) {
        m_body = AnalyticsViewKit::unavailable(ShownText::ours(tr("Productivity Unavailable")),
            QStringLiteral("person.badge.clock"),
            ShownText::ours(tr("The runner didn't return productivity data.")));
        // The notice becomes m_body as well, so the next rebuild clears it away like a full body.
        m_column->addWidget(m_body);
        return;
    }
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    auto *tileBox = new QWidget;
    auto *grid = new TileGridLayout(170, 12, tileBox);
    for (const auto &tile : tiles(*productivity))
        grid->addWidget(new StatTile(AnalyticsViewKit::tile(tile)));
    column->addWidget(tileBox);

    auto *apps = new QWidget;
    auto *appRows = new QVBoxLayout(apps);
    appRows->setContentsMargins(0, 0, 0, 0);
    const QList<Row> appList = topApps(*productivity);
    // An empty list keeps its card and shows a hint in it, here and for the patterns, so the
    // two-card row stays whole. The insights card further down is left out instead.
    if (appList.isEmpty())
        appRows->addWidget(AnalyticsViewKit::secondaryText(
            ShownText::ours(tr("Start a recording session to see where time goes."))));
    for (const Row &row : appList)
        appRows->addWidget(AnalyticsViewKit::entryLine(row.text, row.detail, NamedColor::Secondary));

    auto *found = new QWidget;
    auto *patternRows = new QVBoxLayout(found);
    patternRows->setContentsMargins(0, 0, 0, 0);
    const QList<Row> patternList = patterns(*productivity);
    if (patternList.isEmpty())
        patternRows->addWidget(new EmptyLine(ShownText::ours(tr("No repeated patterns detected yet."))));
    for (const Row &row : patternList) {
        QLabel *title = textLabel(row.text, 1.0, QFont::Medium);
        title->setWordWrap(true);
        patternRows->addWidget(title);
        // A pattern without a description comes with an empty detail, and a label for it would
        // leave a blank line.
        if (!row.detail.isEmpty())
            patternRows->addWidget(AnalyticsViewKit::secondaryText(row.detail, true));
    }
    column->addWidget(AnalyticsViewKit::adaptiveRow(new SectionCard(ShownText::ours(tr("Top apps")), apps),
        new SectionCard(ShownText::ours(tr("Patterns")), found)));

    const QList<ShownText> recent = insights(*productivity);
    if (!recent.isEmpty()) {
        auto *box = new QWidget;
        auto *rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const ShownText &text : recent) {
            auto *line = new QWidget;
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto *icon = new QLabel;
            icon->setPixmap(Icons::get(QStringLiteral("lightbulb"), Theme::secondaryLabel()).pixmap(14, 14));
            row->addWidget(icon, 0, Qt::AlignTop);
            QLabel *label = textLabel(text);
            label->setWordWrap(true);
            // The stretch gives the text all the width beside the icon, and the wrapping works
            // within that.
            row->addWidget(label, 1);
            rows->addWidget(line);
        }
        column->addWidget(new SectionCard(ShownText::ours(tr("Recent insights")), box));
    }
    m_column->addWidget(m_body);
}

} // namespace Pelorin

#include "moc_AnalyticsProductivityTab.cpp"
