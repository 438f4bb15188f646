/*
 * Turns the state of a metric store into pickers and one of four stacked views: a message, a
 * spinner, a chart with its footer, or a failure banner. Data runs in a loop: a picker's choice
 * goes to the store or the panel model, the store's signals come back, and syncPickers and
 * syncContent redraw from what is stored. Two flags steer this: m_syncing keeps refills from being
 * taken for choices, and m_chartStale limits chart rebuilds. Show and hide events tell the model
 * whether the card is on screen.
 */
#include "Cloud/MetricExplorerPanel.h"

#include "Charts/ChartPalette.h"
#include "Charts/StaleFigures.h"
#include "Charts/TimeChart.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "PelorinKit/PLFormat.h"
#include "PelorinKit/SeriesFolding.h"
#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Pelorin {

namespace {

QComboBox *metricPickerBox(const QString &name)
{
    auto *box = new QComboBox;
    markNotAnEdit(box); // it asks the explorer for another chart; nothing of it is saved
    box->setAccessibleName(name);
    fitNamePicker(box, 20);
    return box;
}

QWidget *metricCentred(QWidget *child, int minHeight)
{
    auto *box = new QWidget;
    box->setMinimumHeight(minHeight);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

} // namespace

// Reads only the model and touches no widget, so it needs no panel. The lines come from
// displaySeries(), after folding, while bucket width and grouping come from the held result, which
// may be absent.
TimeChartInputs MetricExplorerPanel::chartInputs(
    const MetricExplorerPanelModel &model, std::function<void(const QString &)> onDrill)
{
    const MetricExplorerStore &store = model.store();
    const auto &result = store.result();
    const QList<MetricSeries> shown = store.displaySeries();
    TimeChartInputs inputs;
    // The first series supplies the time axis for all lines. Values are matched to it by position,
    // so the series are expected to share one list of bucket times.
    if (!shown.isEmpty()) {
        inputs.buckets.reserve(shown.first().points.size());
        for (const MetricPoint &point : shown.first().points)
            inputs.buckets.append(point.t);
    }
    inputs.bucketSeconds = result ? result->bucketSeconds : 3600;
    const bool byApp = result && result->groupBy == u"app";
    int palette = 0;
    for (const MetricSeries &series : shown) {
        ChartSeriesData data { .key = series.key.wire(), .label = series.label.shown() };
        // A series' own colour wins, and one that does not parse becomes the accent colour. Only
        // series without a colour advance the palette index, which wraps after 7: the ninth such
        // line takes entry 0 again.
        if (series.color) {
            const auto rgb = hexRGB(*series.color);
            data.color = rgb ? QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue))
                             : ChartPalette::accent();
        } else {
            const QColor color = ChartPalette::color(palette++ % 8);
            data.color = color.isValid() ? color : ChartPalette::accent();
        }
        // A missing, infinite or NaN value skips its slot instead of shortening the list. For 4,
        // none, 6 the 6 stays at index 2, under the third bucket, and index 1 is a gap.
        data.values.resize(series.points.size());
        for (qsizetype i = 0; i < series.points.size(); ++i) {
            const std::optional<double> &v = series.points.at(i).v;
            if (v && std::isfinite(*v))
                data.values[i] = v;
        }
        // Only a line that stands for one app gets a drill target; the folded Other line is no
        // single app.
        if (byApp && series.key != SeriesFolding::otherKey)
            data.appId = series.key.wire();
        inputs.series.append(std::move(data));
    }
    inputs.kind = ChartKind::Line;
    if (model.isLatencyMetric())
        inputs.format = [](double value) { return PLFormat::latency(value); };
    else
        inputs.format = [](double value) { return PLFormat::compact(value); };
    inputs.summary = store.agg() == MetricAggregation::Sum ? ChartSummaryMode::Sum : ChartSummaryMode::Avg;
    inputs.emptyLabel = QStringLiteral("No data for this query in the selected range.");
    inputs.height = 240;
    inputs.onDrill = std::move(onDrill);
    return inputs;
}

// m_model is declared before m_host, so host.appId is copied for the model before the host is
// moved from. Swapping the two members would break that.
MetricExplorerPanel::MetricExplorerPanel(AppModel &app, Host host, QWidget *parent)
    : QWidget(parent)
    , m_model(new MetricExplorerPanelModel(app, host.appId, this))
    , m_host(std::move(host))
{
    MetricExplorerStore &store = m_model->store();
    m_metric = metricPickerBox(tr("Metric"));
    // As wide as the chosen metric, not the longest one; its list is as wide as its names.
    m_metric->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_agg = metricPickerBox(tr("Aggregation"));
    // Items are added in allCases order without item data, so the row number is the position in
    // that list. The m_agg handler and syncPickers both rely on this.
    for (MetricAggregation agg : allCases<MetricAggregation>())
        m_agg->addItem(wireText(agg));
    m_by = cloudCaption(ShownText::ours(tr("by")));
    m_by->setWordWrap(false);
    m_group = metricPickerBox(tr("Group by"));
    m_top = metricPickerBox(tr("Top groups"));
    for (int n : MetricExplorerStore::topNChoices())
        m_top->addItem(QStringLiteral("top ") + QString::number(n), n);
    const QFont mono = cloudMono(font());
    for (QComboBox *box : { m_metric, m_agg, m_group, m_top })
        box->setFont(mono);
    // activated fires on the user's choice and not on setCurrentIndex. The handlers change only
    // the store or model; the signals that follow bring the pickers up to date.
    connect(m_metric, &QComboBox::activated, m_model, [this](int index) {
        if (!m_syncing)
            m_model->store().setMetric(m_metric->itemData(index).toString());
    });
    connect(m_agg, &QComboBox::activated, m_model, [this](int index) {
        if (!m_syncing)
            m_model->store().setAgg(allCases<MetricAggregation>().value(index, MetricAggregation::Sum));
    });
    // This one goes through the model because a single value such as "tag:region" sets both the
    // store's grouping and its tag key.
    connect(m_group, &QComboBox::activated, m_model, [this](int index) {
        if (!m_syncing)
            m_model->setGroupSelection(m_group->itemData(index).toString());
    });
    connect(m_top, &QComboBox::activated, m_model, [this](int index) {
        if (!m_syncing)
            m_model->store().setTopN(m_top->itemData(index).toInt());
    });
    // Pickers that do not fit on one row wrap, each keeping its width.
    auto *controls = new QWidget;
    auto *controlRow = new FlowLayout(controls, Flow::Style { .spacing = 8 });
    for (QWidget *item : std::initializer_list<QWidget *> { m_metric, m_agg, m_by, m_group, m_top })
        controlRow->addWidget(item);

    m_states = new QStackedWidget;
    m_message = cloudCallout(ShownText());
    m_message->setAlignment(Qt::AlignCenter);
    // Added first, the message box is page 0, which syncContent selects by number. A page added
    // ahead of it would be shown in its place.
    m_states->addWidget(metricCentred(m_message, 120));
    m_busy = metricCentred(new BusyIndicator(24), 200);
    m_states->addWidget(m_busy);
    m_result = new QWidget;
    auto *resultLayout = new QVBoxLayout(m_result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(8);
    m_banner = new ErrorBanner(QStringLiteral("Cloud/MetricExplorerPanel.cpp"));
    m_banner->setRetry([model = m_model] { model->retry(); });
    resultLayout->addWidget(m_banner);
    m_chart = new TimeChart;
    m_chart->setGraphicsEffect(new QGraphicsOpacityEffect(m_chart));
    resultLayout->addWidget(m_chart);
    m_footer = cloudCaption(ShownText());
    m_footer->setFont(cloudMono(font()));
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultLayout->addWidget(m_footer);
    m_states->addWidget(m_result);
    m_failure = new ErrorBanner(QStringLiteral("Cloud/MetricExplorerPanel.cpp"));
    m_failure->setRetry([model = m_model] { model->retry(); });
    auto *failureBox = new QWidget;
    failureBox->setMinimumHeight(120);
    (new QVBoxLayout(failureBox))->addWidget(m_failure, 0, Qt::AlignVCenter);
    m_states->addWidget(failureBox);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        cloudChartCard(m_host.title, tr("Query any metric your apps send"), controls, m_states));

    for (auto changed :
        std::initializer_list<void (MetricExplorerStore::*)()> { &MetricExplorerStore::namesChanged,
            &MetricExplorerStore::metricChanged, &MetricExplorerStore::aggChanged,
            &MetricExplorerStore::groupingChanged, &MetricExplorerStore::tagKeyChanged,
            &MetricExplorerStore::tagKeysChanged, &MetricExplorerStore::topNChanged })
        connect(&store, changed, this, &MetricExplorerPanel::syncPickers);
    // Only what the chart draws from rebuilds it: a year of points is a costly replot, and a
    // loading or error change alone only dims the chart or shows the banner.
    for (auto changed : std::initializer_list<void (MetricExplorerStore::*)()> {
             &MetricExplorerStore::resultChanged, &MetricExplorerStore::topNChanged,
             &MetricExplorerStore::metricChanged, &MetricExplorerStore::aggChanged,
             &MetricExplorerStore::groupingChanged, &MetricExplorerStore::tagKeyChanged })
        connect(&store, changed, this, [this] { m_chartStale = true; });
    // Slots run in the order they were connected, so the lambda above has set m_chartStale before
    // syncContent reads it for the same signal. Connected the other way round, the chart would lag
    // until the next signal.
    for (auto changed :
        std::initializer_list<void (MetricExplorerStore::*)()> { &MetricExplorerStore::namesChanged,
            &MetricExplorerStore::resultChanged, &MetricExplorerStore::errorChanged,
            &MetricExplorerStore::isLoadingChanged, &MetricExplorerStore::topNChanged,
            &MetricExplorerStore::metricChanged, &MetricExplorerStore::aggChanged,
            &MetricExplorerStore::groupingChanged, &MetricExplorerStore::tagKeyChanged })
        connect(&store, changed, this, &MetricExplorerPanel::syncContent);
    connect(&store, &MetricExplorerStore::isLoadingChanged, this, [this] {
        if (m_host.onLoading)
            m_host.onLoading(m_model->store().isLoading());
    });
    // These read the store's starting state once, without waiting for a first signal.
    syncPickers();
    syncContent();
}

void MetricExplorerPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appeared();
}

void MetricExplorerPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->disappeared();
}

QWidget *MetricExplorerPanel::currentState() const
{
    return m_states->currentWidget();
}

// Refills the metric and group pickers and points all four at the stored values. m_syncing is set
// throughout so the handlers ignore anything emitted on the way; an early return added here would
// have to clear it, or the pickers would stop responding.
void MetricExplorerPanel::syncPickers()
{
    const MetricExplorerStore &store = m_model->store();
    m_syncing = true;
    m_metric->clear();
    for (const MetricName &name : store.names().value_or(QList<MetricName>()))
        m_metric->addItem(name.name.row(), name.name.wire());
    m_metric->setCurrentIndex(m_metric->findData(store.metricText()));
    // Follows the name's length up to a limit: "http_latency_ms" asks for 15 characters, a
    // 60-character name for 48. A metric that is not listed leaves the picker blank and asks for
    // 0.
    m_metric->setMinimumContentsLength(int(std::min<qsizetype>(m_metric->currentText().size(), 48)));
    m_agg->setCurrentIndex(int(allCases<MetricAggregation>().indexOf(store.agg())));
    m_group->clear();
    for (const auto &option : m_model->groupOptions()) {
        // A separator takes a row of its own, so rows do not match positions in groupOptions().
        // The selection is therefore found by value.
        if (option.dividerBefore)
            m_group->insertSeparator(m_group->count());
        m_group->addItem(option.text, option.value);
    }
    m_group->setCurrentIndex(m_group->findData(m_model->groupSelection()));
    m_group->setToolTip(m_model->groupHelp());
    m_top->setVisible(store.grouping() != MetricExplorerStore::Grouping::None);
    m_top->setCurrentIndex(m_top->findData(store.topN()));
    m_syncing = false;
}

// Picks one view, and the order of the tests is the rule. A catalogue that was read and is empty
// wins over any error or result. An error takes the whole view only when there is no result;
// otherwise the old chart stays, with the error in a banner above it. The spinner covers the rest:
// no result and no error yet.
void MetricExplorerPanel::syncContent()
{
    const MetricExplorerStore &store = m_model->store();
    if (store.names() && store.names()->isEmpty()) {
        m_message->setText(tr("No metrics received in the last 30 days."));
        QPalette secondary = m_message->palette();
        secondary.setColor(QPalette::WindowText, Theme::secondaryLabel());
        m_message->setPalette(secondary);
        m_states->setCurrentIndex(0);
    } else if (store.error() && !store.result()) {
        m_failure->setMessage(store.errorText());
        m_states->setCurrentWidget(m_failure->parentWidget());
    } else if (store.result()) {
        m_banner->setMessage(store.error()
                ? OutsideText::lines({ *store.error(), ShownText::ours(StaleFigures::all()) })
                : ShownText());
        m_banner->setVisible(store.error().has_value());
        // The flag is cleared only in this branch, so a change that arrives while another view is
        // up is still pending when a result is next shown.
        if (m_chartStale)
            m_chart->setInputs(chartInputs(*m_model, m_host.onDrill));
        m_chartStale = false;
        // Dimmed only while loading: an effect on the chart routes every repaint of it, hover
        // included, through the effect.
        auto *dim = static_cast<QGraphicsOpacityEffect *>(m_chart->graphicsEffect());
        dim->setOpacity(0.6);
        dim->setEnabled(store.isLoading());
        // Broken inside a long name: a metric or tag key without spaces widened the page past the window.
        m_footer->setText(OutsideText::shownWrapped(m_model->footer()));
        m_states->setCurrentWidget(m_result);
    } else {
        m_states->setCurrentWidget(m_busy);
    }
}

} // namespace Pelorin

#include "moc_MetricExplorerPanel.cpp"
