/*
 * Turns the page model's record into widgets and drives the question box beneath them. The
 * constructor builds the question card once, connects the signals and does the first fill through
 * rebuild() and syncAsk(). rebuild() replaces the whole upper body from m_page.data(), leaving
 * wording and point lists to AnalyticsOverviewText; syncAsk() copies the ask model's state into
 * the card. Neither touches the other's widgets, so a half-typed question and a shown answer
 * survive a rebuild.
 */
#include "Analytics/AnalyticsOverviewTab.h"

#include "Analytics/AnalyticsViewKit.h"
#include "Analytics/RunnerAnalyticsModel.h"
#include "Analytics/WFWeeklyHeatmap.h"
#include "AppModel/AppModel.h"
#include "Charts/StatsCharts.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The colour is painted into the pixmap here, so a row does not follow a later scheme change. The
// icon is pinned to the top to stay by the first line when the text wraps.
QWidget *overviewSymbolRow(const QString &symbol, NamedColor color, QWidget *content)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::get(symbol, Theme::color(color)).pixmap(16, 16));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(content, 1);
    return row;
}

QWidget *overviewInsights(const QList<AnalyticsOverviewText::Insight> &insights)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const AnalyticsOverviewText::Insight &insight : insights) {
        auto *text = new QWidget;
        auto *lines = new QVBoxLayout(text);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        QLabel *title = textLabel(insight.title, 1.0, QFont::Medium);
        title->setWordWrap(true);
        lines->addWidget(title);
        lines->addWidget(AnalyticsViewKit::secondaryText(insight.body));
        column->addWidget(overviewSymbolRow(insight.icon, insight.color, text));
    }
    return box;
}

QWidget *overviewAnomalies(const QList<AnalyticsOverviewText::Anomaly> &anomalies)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (const AnalyticsOverviewText::Anomaly &anomaly : anomalies) {
        QWidget *line
            = AnalyticsViewKit::entryLine(anomaly.workflowName, anomaly.figures, NamedColor::Secondary);
        column->addWidget(overviewSymbolRow(anomaly.below ? QStringLiteral("arrow.down.right.circle.fill")
                                                          : QStringLiteral("arrow.up.right.circle.fill"),
            anomaly.below ? NamedColor::Red : NamedColor::Green, line));
    }
    return box;
}

// Takes the record by value and clears `roi` in that copy, so the page's own record keeps it. Both
// sides of a comparison must pass through here, or the return on investment would count as a
// difference.
AnalyticsData shownPart(AnalyticsData data)
{
    data.roi.reset();
    return data;
}

// Ends at the app clock's current time and starts one period earlier: a period of 86400 seconds
// covers the last 24 hours. The window stays fixed until the next rebuild.
StatsChart::Window overviewWindow(const RunnerAnalyticsModel &page)
{
    const QDateTime now = page.app().clock().now();
    return { now.addSecs(-AnalyticsPeriods::seconds(page.period())), now, true };
}

} // namespace

AnalyticsOverviewTab::AnalyticsOverviewTab(RunnerAnalyticsModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_ask(new AnalyticsAskModel({ page.app().supervisor(), page.app().auth() }, this))
{
    m_sections = new QVBoxLayout(this);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(18);
    // The card goes in before the first rebuild(), which inserts the body at index 0 and so above
    // it. askCard() also creates the fields that syncAsk() writes to, so it has to run before that
    // call.
    m_sections->addWidget(askCard());
    // The return on investment comes after the rest, and this tab does not show it.
    connect(&page, &RunnerAnalyticsModel::dataChanged, this, [this] {
        if (shownPart(m_page.data()) != m_shown)
            rebuild();
    });
    // Colours are resolved when the sections are built.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AnalyticsOverviewTab::rebuild);
    // A new period moves the charts' window even while the record is still equal, so this rebuild
    // skips the comparison above.
    connect(&page, &RunnerAnalyticsModel::periodChanged, this, &AnalyticsOverviewTab::rebuild);
    connect(m_ask, &AnalyticsAskModel::answerChanged, this, &AnalyticsOverviewTab::syncAsk);
    connect(m_ask, &AnalyticsAskModel::askingChanged, this, &AnalyticsOverviewTab::syncAsk);
    connect(m_ask, &AnalyticsAskModel::questionChanged, this, &AnalyticsOverviewTab::syncAsk);
    rebuild();
    syncAsk();
}

// Charts and heatmap are created anew here, so a pointer from volumeChart() or its siblings must
// not be kept across a rebuild.
void AnalyticsOverviewTab::rebuild()
{
    using namespace AnalyticsOverviewText;
    const AnalyticsData &data = m_page.data();
    m_shown = shownPart(data);
    // Taking the widget out of the layout leaves it a visible child of the tab, so it is hidden at
    // once; deleteLater() puts its destruction off until control is back in the event loop.
    if (m_body) {
        m_sections->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(AnalyticsViewKit::tileGrid(tiles(data)));
    if (showsEmptyState(data))
        column->addWidget(AnalyticsViewKit::unavailable(ShownText::ours(tr("No Runs in This Period")),
            QStringLiteral("chart.bar.xaxis"),
            ShownText::ours(tr("Run a workflow and its results show up here."))));
    if (!data.proactive.isEmpty())
        column->addWidget(
            new SectionCard(ShownText::ours(tr("Insights")), overviewInsights(insights(data.proactive))));

    const StatsChart::Window window = overviewWindow(m_page);
    m_volume = new StatsChart;
    m_volume->setFixedHeight(190);
    // The positions are the contract with the index picked below: 0 completed, 1 failed, 2 other.
    QList<StatsChart::DaySeries> outcomes { { tr("Completed"), Theme::color(NamedColor::Green), {} },
        { tr("Failed"), Theme::color(NamedColor::Red), {} }, { tr("Other"), Theme::secondaryLabel(), {} } };
    for (const DayPoint &point : dayPoints(data.timeseries)) {
        // Matches the untranslated series names that dayPoints() sets, not the tr() legends above;
        // any other name lands in index 2.
        const int series = point.series == u"Completed" ? 0 : (point.series == u"Failed" ? 1 : 2);
        outcomes[series].points.append({ point.day, point.value });
    }
    m_volume->setDayBars(outcomes, window, tr("Runs"));
    m_success = new StatsChart;
    m_success->setFixedHeight(190);
    // The rates go in as the record has them, in percent: 87 is plotted as 87, whereas the tiles
    // divide by 100 before formatting.
    m_success->setDayLine({ tr("Success"), Theme::color(NamedColor::Green), successPoints(data.timeseries) },
        window, tr("Success %"), 100);
    column->addWidget(
        AnalyticsViewKit::adaptiveRow(new SectionCard(ShownText::ours(tr("Run volume")), m_volume),
            new SectionCard(ShownText::ours(tr("Success rate")), m_success)));

    m_histogram = new StatsChart;
    m_histogram->setFixedHeight(180);
    QStringList labels;
    QList<double> counts;
    for (const HistogramBar &bar : histogram(data.histogram)) {
        labels.append(bar.label);
        counts.append(bar.count);
    }
    m_histogram->setBars(labels, counts, Theme::accent(), tr("Bucket"), tr("Runs"));
    m_heatmap = new WFWeeklyHeatmap(data.heatmap);
    column->addWidget(
        AnalyticsViewKit::adaptiveRow(new SectionCard(ShownText::ours(tr("Duration histogram")), m_histogram),
            new SectionCard(ShownText::ours(tr("When runs happen")), m_heatmap)));

    if (!data.anomalies.isEmpty())
        column->addWidget(
            new SectionCard(ShownText::ours(tr("Anomalies")), overviewAnomalies(anomalies(data.anomalies))));
    m_sections->insertWidget(0, m_body);
}

QWidget *AnalyticsOverviewTab::askCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_question = new QLineEdit;
    m_question->setPlaceholderText(tr("e.g. Which workflow fails most on Mondays?"));
    m_askButton = new QPushButton(tr("Ask"));
    row->addWidget(m_question, 1);
    row->addWidget(m_askButton);
    column->addLayout(row);
    m_answer = textLabel(ShownText());
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_answer);
    m_caption = AnalyticsViewKit::secondaryText(ShownText(), true);
    column->addWidget(m_caption);
    // textEdited reports the user's typing and not setText(), so text written by syncAsk() does
    // not come back to the model as an edit.
    connect(m_question, &QLineEdit::textEdited, m_ask, &AnalyticsAskModel::setQuestion);
    // Return sends even while a question is pending: the newer one replaces it.
    connect(m_question, &QLineEdit::returnPressed, m_ask, [this] { detach(m_ask->ask()); });
    connect(m_askButton, &QPushButton::clicked, m_ask, [this] { detach(m_ask->ask()); });
    return new SectionCard(ShownText::ours(tr("Ask about your runs")), content);
}

void AnalyticsOverviewTab::syncAsk()
{
    // setText() moves the cursor to the end and clears the undo history, so it is called just when
    // the model's question differs from the field.
    if (m_question->text() != m_ask->question())
        m_question->setText(m_ask->question());
    m_askButton->setText(m_ask->asking() ? tr("Asking…") : tr("Ask"));
    m_askButton->setEnabled(m_ask->canAsk());
    const std::optional<AnalyticsAnswer> &answer = m_ask->answer();
    // Without an answer the labels are hidden with their old text still in them; the next answer
    // overwrites it.
    m_answer->setVisible(answer.has_value());
    m_caption->setVisible(answer.has_value());
    if (answer) {
        m_answer->setText(AnalyticsOverviewText::answerText(*answer));
        m_caption->setText(AnalyticsOverviewText::answerCaption(*answer));
    }
}

} // namespace Pelorin

#include "moc_AnalyticsOverviewTab.cpp"
