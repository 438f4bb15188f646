#include "TimeChartPlot.h"

#include "BucketLabel.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
// The library's header uses Qt's lower-case keywords, which this project turns off.
#define signals Q_SIGNALS
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef foreach
#undef signals

namespace Pelorin {

namespace {

// More buckets than any plot is wide: drawn with a thin pen.
constexpr int denseLineBuckets = 2000;

QColor secondaryColor(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

class FormatTicker final : public QCPAxisTicker
{
public:
    explicit FormatTicker(const TimeChartModel &model)
        : m_model(model)
    { }

protected:
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return m_model.format(std::isnan(tick) ? 0 : tick);
    }

private:
    const TimeChartModel &m_model;
};

class PlotGeometry final : public ChartGeometry
{
public:
    explicit PlotGeometry(QCustomPlot &plot, const TimeChartModel &model)
        : m_plot(plot)
        , m_model(model)
    { }
    std::optional<QRectF> plotFrame() const override { return QRectF(m_plot.axisRect()->rect()); }
    std::optional<QString> categoryAt(double x) const override
    {
        const double key = m_plot.xAxis->pixelToCoord(m_plot.axisRect()->left() + x);
        const int index = int(std::lround(key));
        if (!std::isfinite(key) || index < 0 || index >= m_model.bucketCount())
            return std::nullopt;
        return QString::number(index);
    }
    std::optional<double> positionOf(const QString &category) const override
    {
        bool ok = false;
        const int index = category.toInt(&ok);
        if (!ok || index < 0 || index >= m_model.bucketCount())
            return std::nullopt;
        return m_plot.xAxis->coordToPixel(index) - m_plot.axisRect()->left();
    }
    std::optional<double> valueAt(double y) const override
    {
        const double value = m_plot.yAxis->pixelToCoord(m_plot.axisRect()->top() + y);
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

private:
    QCustomPlot &m_plot;
    const TimeChartModel &m_model;
};

double drawable(std::optional<double> value)
{
    return value && std::isfinite(*value) ? *value : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

class TimeChartPlot::Private
{
public:
    Private(TimeChartModel &model, TimeChartPlot *q)
        : model(model)
        , plot(new QCustomPlot(q))
        , geometry(*plot, model)
        , callout(new QFrame(q))
    { }
    TimeChartModel &model;
    QCustomPlot *plot;
    PlotGeometry geometry;
    QFrame *callout;
    QCPItemStraightLine *rule = nullptr;
    int rebuilds = 0;
};

TimeChartPlot::TimeChartPlot(TimeChartModel &model, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>(model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->plot);
    auto &plot = *d->plot;
    plot.setNoAntialiasingOnDrag(true);
    plot.setAttribute(Qt::WA_Hover);
    plot.setMouseTracking(true);
    plot.installEventFilter(this);
    // Buffered layers need an opaque background.
    plot.setBackground(palette().color(QPalette::Window));
    plot.axisRect()->setBackground(Qt::NoBrush);
    plot.legend->setVisible(false);
    plot.addLayer(QStringLiteral("hover"), plot.layer(QStringLiteral("main")), QCustomPlot::limAbove);
    plot.layer(QStringLiteral("hover"))->setMode(QCPLayer::lmBuffered);
    plot.yAxis->setTicker(QSharedPointer<FormatTicker>::create(model));
    for (auto *axis : { plot.xAxis, plot.yAxis }) {
        axis->setBasePen(Qt::NoPen);
        axis->setTickPen(Qt::NoPen);
        axis->setSubTickPen(Qt::NoPen);
    }
    d->callout->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->callout->hide();
    connect(&model, &TimeChartModel::changed, this, &TimeChartPlot::rebuild);
    connect(&model, &TimeChartModel::hoverChanged, this, &TimeChartPlot::updateHover);
    rebuild();
}

TimeChartPlot::~TimeChartPlot() = default;

QRectF TimeChartPlot::plotRect() const
{
    return QRectF(d->plot->axisRect()->rect()).translated(d->plot->pos());
}

const ChartGeometry &TimeChartPlot::geometry() const
{
    return d->geometry;
}

QWidget *TimeChartPlot::callout() const
{
    return d->callout;
}

QWidget *TimeChartPlot::surface() const
{
    return d->plot;
}

int TimeChartPlot::rebuildCount() const
{
    return d->rebuilds;
}

void TimeChartPlot::rebuild()
{
    ++d->rebuilds;
    auto &plot = *d->plot;
    const auto &model = d->model;
    plot.clearPlottables();
    plot.clearItems();
    const int n = model.bucketCount();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor grid = secondaryColor(palette()).lighter(150);
    for (auto *axis : { plot.xAxis, plot.yAxis }) {
        axis->setTickLabelColor(secondaryColor(palette()));
        axis->grid()->setPen(QPen(grid, 0.5, Qt::SolidLine));
        axis->grid()->setZeroLinePen(QPen(grid, 0.5, Qt::SolidLine));
    }
    Q_UNUSED(text);

    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int tick : model.tickIndices())
        ticker->addTick(tick, model.tickLabel(tick));
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(-0.5, std::max(n, 1) - 0.5);

    // Bars first, so that lines sharing the axis are drawn over them.
    const auto &visible = model.visible();
    QCPBars *below = nullptr;
    for (const auto *series : visible) {
        if (model.kindOf(*series) != ChartKind::StackedBar)
            continue;
        auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setWidth(0.8);
        bars->setPen(Qt::NoPen);
        bars->setBrush(series->color);
        bars->setStackingGap(0);
        QList<double> keys, values;
        for (const auto &point : model.points())
            if (point.key == series->key && std::isfinite(point.value)) {
                keys << point.index;
                values << point.value;
            }
        bars->setData(keys, values, true);
        if (below)
            bars->moveAbove(below);
        below = bars;
    }
    // Past a few thousand buckets the line folds over itself in every pixel column, and a wide
    // antialiased stroke of it takes the raster engine about a second per series; one pixel is
    // drawn in milliseconds and looks the same at that density.
    const double lineWidth = n > denseLineBuckets ? 1.0 : 1.6;
    for (const auto *series : visible) {
        if (model.kindOf(*series) != ChartKind::Line)
            continue;
        auto *graph = plot.addGraph();
        graph->setPen(QPen(series->color, lineWidth));
        graph->setLineStyle(QCPGraph::lsLine); // the kit's one interpolation: straight segments
        QList<double> keys, values, dotKeys, dotValues;
        for (int k = 0; k < n; ++k) {
            keys << k;
            values << drawable(series->valueAt(k));
        }
        for (const auto &point : model.points())
            if (point.key == series->key && point.isolated && std::isfinite(point.value)) {
                dotKeys << point.index;
                dotValues << point.value;
            }
        graph->setData(keys, values, true);
        if (visible.size() == 1) {
            QColor fill = visible.first()->color;
            fill.setAlphaF(0.12f);
            graph->setBrush(fill);
        }
        auto *dots = plot.addGraph();
        dots->setLineStyle(QCPGraph::lsNone);
        dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, series->color, series->color, 5));
        dots->setData(dotKeys, dotValues, true);
    }
    bool found = false;
    QCPRange range = QCPRange(0, 1);
    for (int i = 0; i < plot.plottableCount(); ++i) {
        bool ok = false;
        const QCPRange r = plot.plottable(i)->getValueRange(ok);
        if (ok) {
            range = found ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
            found = true;
        }
    }
    range.lower = std::min(range.lower, 0.0);
    range.upper = std::max(range.upper, range.lower + 1e-9);
    plot.yAxis->setRange(range.lower, range.upper + (range.upper - range.lower) * 0.05);
    plot.yAxis->ticker()->setTickCount(4);

    d->rule = new QCPItemStraightLine(&plot);
    d->rule->setLayer(QStringLiteral("hover"));
    QColor ruleColor = secondaryColor(palette());
    ruleColor.setAlphaF(0.35f);
    d->rule->setPen(QPen(ruleColor, 1));
    d->rule->setSelectable(false);
    plot.replot();
    updateHover();
}

void TimeChartPlot::updateHover()
{
    auto &model = d->model;
    const auto hover = model.hover();
    const bool ruleShown = hover && *hover >= 0 && *hover < model.bucketCount();
    if (d->rule) {
        d->rule->setVisible(ruleShown);
        if (ruleShown) {
            d->rule->point1->setCoords(*hover, 0);
            d->rule->point2->setCoords(*hover, 1);
        }
    }
    d->plot->layer(QStringLiteral("hover"))->replot();

    const QRectF plot(d->plot->axisRect()->rect());
    const auto left = model.calloutLeftFor(plot, d->plot->width(), d->geometry);
    delete d->callout->layout();
    qDeleteAll(d->callout->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    if (!left) {
        d->callout->hide();
        return;
    }
    const int index = *hover;
    const auto rows = model.calloutRows(index);
    const QColor secondary = secondaryColor(palette());
    auto *grid = new QGridLayout(d->callout);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(6);
    const auto label = [&](const QString &text, const QColor &color = {}, bool bold = false) {
        auto *l = new QLabel(text, d->callout);
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
        if (color.isValid())
            l->setStyleSheet(QStringLiteral("color: %1").arg(color.name(QColor::HexArgb)));
        return l;
    };
    int row = 0;
    grid->addWidget(
        label(BucketLabel::longLabel(model.inputs().buckets.at(index), model.inputs().bucketSeconds),
            secondary),
        row++, 0, 1, 3);
    double total = 0;
    int barRows = 0;
    for (const auto &r : rows)
        if (model.kindOf(*r.series) == ChartKind::StackedBar) {
            total += r.value.value_or(0);
            ++barRows;
        }
    if (barRows >= 2) {
        grid->addWidget(label(tr("Total"), secondary), row, 0, 1, 2);
        grid->addWidget(label(model.format(total), {}, true), row++, 2, Qt::AlignRight);
        auto *divider = new QFrame(d->callout);
        divider->setFrameShape(QFrame::HLine);
        grid->addWidget(divider, row++, 0, 1, 3);
    }
    for (const auto &r : rows.mid(0, TimeChartModel::calloutMaxRows)) {
        auto *swatch = new QLabel(d->callout);
        swatch->setFixedSize(10, 3);
        swatch->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 1px").arg(r.series->color.name()));
        grid->addWidget(swatch, row, 0, Qt::AlignVCenter);
        auto *name = label(r.series->label);
        name->setMinimumWidth(0);
        name->setText(name->fontMetrics().elidedText(r.series->label, Qt::ElideRight, 120));
        grid->addWidget(name, row, 1);
        grid->addWidget(label(r.value ? model.format(*r.value) : QStringLiteral("—"), {}, true), row++, 2,
            Qt::AlignRight);
    }
    if (rows.size() > TimeChartModel::calloutMaxRows)
        grid->addWidget(label(tr("+%1 more").arg(rows.size() - TimeChartModel::calloutMaxRows), secondary),
            row++, 0, 1, 3);
    if (model.drillOffered()) {
        QColor tertiary = secondary;
        tertiary.setAlphaF(0.6f);
        auto *hint = label(tr("Click to open an app"), tertiary);
        QFont f = hint->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        hint->setFont(f);
        grid->addWidget(hint, row++, 0, 1, 3);
    }
    grid->setColumnStretch(1, 1);
    d->callout->setObjectName(QStringLiteral("chartCallout"));
    d->callout->setStyleSheet(
        QStringLiteral("#chartCallout { background: %1; border: 0.5px solid %2; border-radius: 8px }")
            .arg(palette().color(QPalette::Base).name(), secondary.name()));
    if (!d->callout->graphicsEffect()) {
        auto *shadow = new QGraphicsDropShadowEffect(d->callout);
        shadow->setColor(QColor(0, 0, 0, 31));
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
        d->callout->setGraphicsEffect(shadow);
    }
    d->callout->setFixedWidth(int(TimeChartModel::calloutWidth));
    d->callout->adjustSize();
    d->callout->move(d->plot->pos() + QPoint(int(*left), int(plot.top())));
    d->callout->raise();
    d->callout->show();
}

void TimeChartPlot::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Light and dark switch at run time: the buffered background and the axis colours follow.
    d->plot->setBackground(palette().color(QPalette::Window));
    rebuild();
}

bool TimeChartPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != d->plot)
        return QWidget::eventFilter(watched, event);
    const QRectF plot(d->plot->axisRect()->rect());
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        d->model.setHover(d->model.indexAtX(move->position().x() - plot.left(), d->geometry));
        break;
    }
    case QEvent::Leave:
        d->model.setHover(std::nullopt);
        break;
    case QEvent::MouseButtonRelease: {
        const auto *click = static_cast<QMouseEvent *>(event);
        if (click->button() == Qt::LeftButton)
            d->model.drill(click->position(), plot, d->geometry);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_TimeChartPlot.cpp"
