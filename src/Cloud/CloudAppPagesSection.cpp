/*
 * Shows one store's page statistics and follows that store's signals. New data runs rebuild(),
 * which replaces the tiles and the chart, refills the table model and ends in sync(); a changed
 * error runs sync() alone, which only picks the visible state and leaves the figures as they are.
 * The helpers before the class turn the statistics into widgets without a parent, which the
 * section's layouts then take over. The delegate draws the table's cells from the roles of the
 * model. The store is held by reference, so it has to outlive the section.
 */
#include "Cloud/CloudAppPagesSection.h"

#include "Charts/ChartCard.h"
#include "Charts/StaleFigures.h"
#include "Charts/TimeChart.h"
#include "Charts/TrendViews.h"
#include "Cloud/AppPagesText.h"
#include "Cloud/AppTable.h"
#include "Cloud/CloudViewKit.h"
#include "PelorinKit/PLFormat.h"
#include "PelorinKit/PageStatsStore.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/TableColumns.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace Pelorin {

namespace {

const QString pagesSource = QStringLiteral("Cloud/CloudAppPagesSection.cpp");

// Page paths in the fixed font, the views with their change badge, and secondary or tertiary text
// where a row has no path or no share.
class TopPagesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base paint() calls this as well, so the fonts and colours chosen here reach every column
    // without drawing code of their own. The base call comes first because it fills the option
    // from the model and would overwrite changes made before it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        switch (index.column()) {
        case TopPagesModel::Page:
            option->font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            // Cutting in the middle keeps both the start and the end of a long path readable.
            option->textElideMode = Qt::ElideMiddle;
            if (!index.data(TopPagesModel::HasPathRole).toBool())
                option->palette.setColor(QPalette::Text, Theme::secondaryLabel());
            break;
        case TopPagesModel::SignedIn:
            // The model's tooltip wording decides this colour: if the text no longer starts with
            // "No tracked", the cell falls back to the normal text colour without any error.
            if (index.data(Qt::ToolTipRole).toString().startsWith(u"No tracked"))
                option->palette.setColor(QPalette::Text, Theme::tertiaryLabel());
            break;
        case TopPagesModel::Platforms:
            option->palette.setColor(QPalette::Text, Theme::secondaryLabel());
            break;
        default:
            break;
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the views cell holds two texts in different sizes and colours, which the default
        // painting cannot do; the other columns take the normal route.
        if (index.column() != TopPagesModel::Views) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const QString text = base.text;
        // The style draws the cell with its text emptied, so the background and selection still
        // look native and the number is not painted twice. This needs the widget in the option,
        // which the table view fills in.
        base.text.clear();
        base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const GrowthBadgeStyle badge = growthBadgeText(index.data(TopPagesModel::ViewsRole).toDouble(),
            index.data(TopPagesModel::PrevViewsRole).toDouble());
        painter->save();
        const QRect cell = option.rect.adjusted(6, 0, -6, 0);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.8);
        small.setWeight(QFont::Medium);
        painter->setFont(small);
        painter->setPen(Theme::color(badge.color));
        // The badge starts 6 px after the number, measured in the cell's normal font and not in
        // the smaller badge font. With a cell starting at x = 100 and a number 40 px wide, the
        // number begins at 106 and the badge at 106 + 40 + 6 = 152.
        painter->drawText(cell.adjusted(option.fontMetrics.horizontalAdvance(text) + 6, 0, 0, 0),
            Qt::AlignLeft | Qt::AlignVCenter, badge.text);
        painter->restore();
    }

private:
    struct GrowthBadgeStyle
    {
        QString text;
        NamedColor color;
    };
    static GrowthBadgeStyle growthBadgeText(double views, double previous)
    {
        const GrowthLabel label(views, previous);
        // Green and red are kept for a real change between the two periods; the other kinds of
        // label stay in the secondary colour, whatever isUp() says.
        const bool coloured = label.kind() == GrowthLabel::Kind::Change;
        return { label.text(),
            coloured ? (label.isUp() ? NamedColor::Green : NamedColor::Red) : NamedColor::Secondary };
    }
};

QWidget *pagesTiles(const PageTotals &totals)
{
    auto *box = new QWidget;
    auto *grid = new TileGridLayout(170, 12, box);
    for (const PageTile &tile : pageTiles(totals)) {
        // The tile gets a function that looks the named colour up when called, not a fixed colour,
        // so the tone is copied into the lambda and does not depend on the loop's tile.
        const NamedColor tone = tile.detail.color;
        // A tile holds our labels and our figures only.
        grid->addWidget(new StatTile({ ShownText::ours(tile.title), ShownText::ours(tile.value),
            ShownText::ours(tile.detail.text), [tone] { return Theme::color(tone); }, tile.symbol, {} }));
    }
    return box;
}

QWidget *pagesChart(const PageStats &stats)
{
    auto *chart = new TimeChart;
    TimeChartInputs inputs;
    inputs.buckets = stats.chartDates();
    // The width of a bar's bucket in seconds: a week is 7 × 86400 = 604800, a day 86400.
    inputs.bucketSeconds = stats.isWeekly() ? 604800 : 86400;
    for (const AppDailySeries &segment : stats.chartViewsBySegment()) {
        ChartSeriesData series;
        series.key = segment.appId.wire();
        series.label = segment.name.shown();
        const QColor color = appColor(segment.color);
        // A segment whose colour does not resolve to a valid one is drawn in the accent colour.
        series.color = color.isValid() ? color : Theme::accent();
        // A value that is NaN or infinite becomes an empty entry instead of being skipped.
        // Skipping it would move the later values one bucket to the left: 5, NaN, 7 must stay
        // three entries so that 7 remains in the third bucket.
        for (double value : segment.values)
            series.values.append(std::isfinite(value) ? std::optional(value) : std::nullopt);
        inputs.series.append(std::move(series));
    }
    inputs.kind = ChartKind::StackedBar;
    inputs.format = [](double value) { return PLFormat::compact(value); };
    inputs.emptyLabel = QStringLiteral("No page views in this range");
    inputs.height = 200;
    chart->setInputs(std::move(inputs));
    return new ChartCard(QStringLiteral("Page views"), pageViewsSubtitle(stats), nullptr, chart);
}

} // namespace

CloudAppPagesSection::CloudAppPagesSection(
    PageStatsStore &store, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_states(new QStackedWidget)
    , m_model(new TopPagesModel(this))
    , m_proxy(new TopPagesSortProxy(this))
{
    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new BusyIndicator(24), 0, Qt::AlignCenter);
    spinnerBox->setFixedHeight(120);
    m_spinner = new ChartCard(QStringLiteral("Pages"), QString(), nullptr, spinnerBox);
    m_failure = new ErrorBanner(pagesSource);
    // Two banners need the same callback: this one takes a copy, and the one over the loaded
    // figures moves it later. Moving it here would leave the second Retry with nothing to call.
    m_failure->setRetry(retry);

    m_loaded = new QWidget;
    auto *column = new QVBoxLayout(m_loaded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Pages"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_heading = calloutLabel(QString());
    m_heading->setObjectName(QStringLiteral("pagesHeading"));
    m_heading->setWordWrap(false);
    auto *heading = new QHBoxLayout;
    heading->addWidget(title, 0, Qt::AlignBaseline);
    heading->addWidget(m_heading, 0, Qt::AlignBaseline);
    heading->addStretch();
    column->addLayout(heading);
    m_banner = new ErrorBanner(pagesSource);
    m_banner->setRetry(std::move(retry));
    column->addWidget(m_banner);
    // A layout of its own for the tiles and the chart, so that rebuild() can replace them without
    // disturbing the heading above or the table below.
    m_figures = new QVBoxLayout;
    m_figures->setSpacing(12);
    column->addLayout(m_figures);

    // The top pages table stays, so its sort survives reloads.
    m_proxy->setSourceModel(m_model);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("topPages"));
    m_table->setModel(m_proxy);
    m_table->setItemDelegate(new TopPagesDelegate(m_table));
    // Enabling sorting makes the view follow the header's sort indicator, so it has to come before
    // the starting indicator is set below. It also means that the view's own handler runs ahead of
    // the one connected after it.
    m_table->setSortingEnabled(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(30);
    m_table->horizontalHeader()->setFixedHeight(34);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The platforms ("Web · iOS · macOS") are never cut: the page's path gives way first.
    fitTableColumns(m_table, { { 200, 320 }, { 90, 110 }, { 70, 70 }, { 80, 80 }, { wholeCellsWidth, 140 } },
        TopPagesModel::Page);
    m_table->horizontalHeader()->setSortIndicator(TopPagesModel::Views, Qt::DescendingOrder);
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column) {
        // "Signed in" and "Platforms" do not sort: their click keeps the indicator where it was.
        if (column != m_proxy->sortColumn()) {
            // By now the view has passed the click to the proxy, whose sort column shows whether
            // it was accepted. With views sorted and a click on "Platforms", the proxy still
            // reports views and the arrow goes back there. The blocker keeps this correction from
            // being signalled as another sort.
            QSignalBlocker block(m_table->horizontalHeader());
            m_table->horizontalHeader()->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
        }
    });
    keepTableHeight(m_table, rowCap);
    m_noPages = new EmptyLine(ShownText::ours(QStringLiteral("No page views in this range")));
    m_noPages->setFont(Theme::callout(m_noPages->font()));
    m_noPages->setAlignment(Qt::AlignCenter);
    m_noPages->setContentsMargins(0, 16, 0, 16);
    // The table and the empty line share one card; rebuild() shows exactly one of them, depending
    // on whether the reply has pages.
    auto *topPagesBox = new QWidget;
    auto *topPagesColumn = new QVBoxLayout(topPagesBox);
    topPagesColumn->setContentsMargins(0, 0, 0, 0);
    topPagesColumn->addWidget(m_table);
    topPagesColumn->addWidget(m_noPages);
    // The subtitle changes with every reply; a space makes the card keep its subtitle line.
    m_topPages = new ChartCard(QStringLiteral("Top pages"), QStringLiteral(" "), nullptr, topPagesBox);
    column->addWidget(m_topPages);

    m_states->addWidget(m_spinner);
    m_states->addWidget(m_failure);
    m_states->addWidget(m_loaded);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    connect(&store, &RangeStore::dataChanged, this, &CloudAppPagesSection::rebuild);
    connect(&store, &LoadableStore::errorChanged, this, &CloudAppPagesSection::sync);
    // The store may already hold statistics or an error before these connections exist, so the
    // first state is read directly instead of waiting for a signal.
    rebuild();
}

// Without statistics the widgets are left alone and only the state is chosen.
void CloudAppPagesSection::rebuild()
{
    const auto &stats = m_store.stats();
    if (stats) {
        m_heading->setText(pagesHeading(*stats));
        // Both pointers are null on the first run. Later the old widgets leave the layout at once,
        // so the new ones take their place, and are deleted when control returns to the event
        // loop.
        for (QWidget *old : { m_tiles, m_chart }) {
            if (old) {
                m_figures->removeWidget(old);
                old->deleteLater();
            }
        }
        m_tiles = pagesTiles(stats->totals);
        m_chart = pagesChart(*stats);
        m_figures->addWidget(m_tiles);
        m_figures->addWidget(m_chart);
        m_model->setStats(*stats);
        m_table->setVisible(!stats->pages.isEmpty());
        m_noPages->setVisible(stats->pages.isEmpty());
        // The label is found by its object name inside the card, so renaming it there would leave
        // the subtitle unchanged without an error.
        if (auto *subtitle = m_topPages->findChild<QLabel *>(QStringLiteral("cardSubtitle")))
            subtitle->setText(topPagesSubtitle(*stats));
    }
    sync();
}

// Statistics win over an error: with both, the figures stay and the banner explains that they are
// stale. An error alone shows the failure state, and neither shows the spinner.
void CloudAppPagesSection::sync()
{
    const auto &error = m_store.error();
    if (m_store.stats()) {
        m_states->setCurrentWidget(m_loaded);
        m_banner->setVisible(error.has_value());
        if (error)
            m_banner->setMessage(OutsideText::lines({ *error, ShownText::ours(StaleFigures::all()) }));
    } else if (error) {
        m_states->setCurrentWidget(m_failure);
        m_failure->setMessage(
            OutsideText::sentence(QStringLiteral("Couldn't load page analytics: %1"), *error));
    } else {
        m_states->setCurrentWidget(m_spinner);
    }
    // The stack takes the height of the page it shows.
    for (int i = 0; i < m_states->count(); ++i)
        m_states->widget(i)->setSizePolicy(QSizePolicy::Preferred,
            m_states->widget(i) == m_states->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // A stacked widget otherwise asks for the height of its tallest page. With the hidden pages'
    // height ignored, the 120 px spinner box is not stretched to the size of the loaded section.
    m_states->adjustSize();
}

} // namespace Pelorin

#include "moc_CloudAppPagesSection.cpp"
