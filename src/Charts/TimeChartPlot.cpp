#include "TimeChartPlot.h"

#include "BucketLabel.h"
#include "CardPlotStyle.h"

#include <QEvent>
#include <QGlyphRun>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStaticText>
#include <QVBoxLayout>
#include <cmath>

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
    std::optional<QRectF> plotFrame() const override { return QRectF(m_plot.xAxis->axisRect()->rect()); }
    std::optional<QString> categoryAt(double x) const override
    {
        const double key = m_plot.xAxis->pixelToCoord(m_plot.xAxis->axisRect()->left() + x);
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
        return m_plot.xAxis->coordToPixel(index) - m_plot.xAxis->axisRect()->left();
    }
    std::optional<double> valueAt(double y) const override
    {
        const double value = m_plot.yAxis->pixelToCoord(m_plot.xAxis->axisRect()->top() + y);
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

// The hover callout, painted over the plot beside the rule: a pointer move repaints the area it
// leaves and the area it takes, never lays out widgets. Its frame and shadow are drawn once per size.
class CalloutOverlay final
{
public:
    enum class Kind { Header, Total, Divider, Series, More, Hint };
    struct Line
    {
        Kind kind;
        QString text;
        QString value;
        QColor swatch;
    };
    struct Look
    {
        QFont font;
        QColor text;
        QColor secondary;
        QColor background;
    };
    static constexpr int margin = 8;
    static constexpr int spacing = 3;
    static constexpr int columnGap = 6;
    static constexpr int swatchWidth = 10;
    static constexpr int nameWidth = 120;
    static constexpr int shadowReach = 6;

    void setLook(const Look &look)
    {
        if (look.font != m_look.font || look.text != m_look.text || look.secondary != m_look.secondary
            || look.background != m_look.background) {
            m_look = look;
            m_bold = look.font;
            m_bold.setBold(true);
            m_small = look.font;
            m_small.setPointSizeF(look.font.pointSizeF() * 0.85);
            m_elided.clear();
            m_laidOut.clear();
            m_boldGlyphs = QRawFont::fromFont(m_bold);
            m_metrics = QFontMetrics(m_look.font);
            m_boldMetrics = QFontMetrics(m_bold);
            m_smallMetrics = QFontMetrics(m_small);
            m_frame = {};
        }
    }
    void show(QList<Line> lines, QPoint topLeft)
    {
        m_lines = std::move(lines);
        m_topLeft = topLeft;
        const int height = frameHeight();
        if (m_frame.isNull() || m_frameHeight != height)
            m_frame = {};
        m_frameHeight = height;
        m_visible = true;
    }
    void hide() { m_visible = false; }
    bool visible() const { return m_visible; }
    const QList<Line> &lines() const { return m_lines; }
    QRect rect() const { return QRect(m_topLeft, QSize(int(TimeChartModel::calloutWidth), m_frameHeight)); }
    // Everything its paint touches: the card and its shadow, and a pixel for the half-pixel shift.
    QRect paintedRect() const
    {
        constexpr int reach = shadowReach + 1;
        return rect().adjusted(-reach, -reach, reach, reach);
    }
    int lineHeight(Kind kind) const
    {
        switch (kind) {
        case Kind::Divider:
            return 3;
        case Kind::Hint:
            return m_smallMetrics.height();
        default:
            return std::max(m_metrics.height(), m_boldMetrics.height());
        }
    }
    // The elided series name, as wide as the name column allows.
    QString elidedName(const QString &name)
    {
        auto it = m_elided.constFind(name);
        if (it == m_elided.cend())
            it = m_elided.insert(name, m_metrics.elidedText(name, Qt::ElideRight, nameWidth));
        return *it;
    }

    void draw(QPainter *painter)
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (m_frame.isNull() || m_frame.devicePixelRatioF() != ratio)
            m_frame = frameImage(ratio);
        painter->drawImage(m_topLeft - QPoint(shadowReach, shadowReach), m_frame);
        const int width = int(TimeChartModel::calloutWidth);
        const int left = m_topLeft.x() + margin;
        const int right = m_topLeft.x() + width - margin;
        // Single-line texts by their baseline: the rectangle forms lay each text out as a paragraph.
        const auto text = [&](const QFont &font, const QFontMetrics &metrics, const QColor &color, int x,
                              int top, const QString &string) {
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(QPoint(x, top + metrics.ascent()), string);
        };
        // Names and captions repeat from move to move: shaped once.
        const auto laidOut = [&](const QColor &color, int x, int top, const QString &string) {
            auto it = m_laidOut.find(string);
            if (it == m_laidOut.end()) {
                it = m_laidOut.insert(string, QStaticText(string));
                it->setTextFormat(Qt::PlainText);
                it->prepare(QTransform(), m_look.font);
            }
            painter->setFont(m_look.font);
            painter->setPen(color);
            painter->drawStaticText(QPoint(x, top), *it);
        };
        QColor tertiary = m_look.secondary;
        tertiary.setAlphaF(0.6f);
        int y = m_topLeft.y() + margin;
        for (const Line &line : m_lines) {
            const int height = lineHeight(line.kind);
            switch (line.kind) {
            case Kind::Header:
            case Kind::More:
                text(m_look.font, m_metrics, m_look.secondary, left, y, line.text);
                break;
            case Kind::Total:
                laidOut(m_look.secondary, left, y, line.text);
                drawValue(painter, right, y, line.value);
                break;
            case Kind::Divider:
                painter->setPen(QPen(m_look.secondary, 1));
                painter->drawLine(QPointF(left, y + 1.5), QPointF(right, y + 1.5));
                break;
            case Kind::Series:
                painter->fillRect(QRectF(left, y + (height - 3) / 2.0, swatchWidth, 3), line.swatch);
                laidOut(m_look.text, left + swatchWidth + columnGap, y, line.text);
                drawValue(painter, right, y, line.value);
                break;
            case Kind::Hint:
                text(m_small, m_smallMetrics, tertiary, left, y, line.text);
                break;
            }
            y += height + spacing;
        }
    }

private:
    // A value in bold, right-aligned at `right`. Numbers are Latin digits, signs and letters: their
    // glyphs are set one after another without shaping; any other text is shaped.
    void drawValue(QPainter *painter, int right, int top, const QString &string)
    {
        painter->setPen(m_look.text);
        const int baseline = top + m_boldMetrics.ascent();
        QList<quint32> glyphs;
        if (m_boldGlyphs.isValid()
            && std::none_of(string.begin(), string.end(), [](QChar c) { return c.unicode() >= 0x300; }))
            glyphs = m_boldGlyphs.glyphIndexesForString(string);
        if (glyphs.isEmpty() || glyphs.contains(0u)) {
            painter->setFont(m_bold);
            painter->drawText(QPoint(right - m_boldMetrics.horizontalAdvance(string), baseline), string);
            return;
        }
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        qreal x = 0;
        for (const QPointF &advance : m_boldGlyphs.advancesForGlyphIndexes(glyphs)) {
            positions << QPointF(x, 0);
            x += advance.x();
        }
        QGlyphRun run;
        run.setRawFont(m_boldGlyphs);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter->drawGlyphRun(QPointF(right - std::round(x), baseline), run);
    }
    int frameHeight() const
    {
        int height = 2 * margin - spacing;
        for (const Line &line : m_lines)
            height += lineHeight(line.kind) + spacing;
        return height;
    }
    // The rounded card with its border and a soft shadow below it, `shadowReach` past each side.
    QImage frameImage(qreal ratio) const
    {
        const QSize size(int(TimeChartModel::calloutWidth), m_frameHeight);
        const QSize outer = size + QSize(2 * shadowReach, 2 * shadowReach);
        QImage image((QSizeF(outer) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF card(shadowReach, shadowReach, size.width(), size.height());
        for (int spread = shadowReach; spread >= 1; --spread) {
            p.setBrush(QColor(0, 0, 0, 6));
            p.drawRoundedRect(card.adjusted(-spread, 2 - spread, spread, 2 + spread), 8 + spread, 8 + spread);
        }
        p.setBrush(m_look.background);
        p.setPen(QPen(m_look.secondary, 0.5));
        p.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
        return image;
    }

    QList<Line> m_lines;
    bool m_visible = false;
    QPoint m_topLeft;
    Look m_look;
    QFont m_bold;
    QFont m_small;
    QHash<QString, QString> m_elided; // series names as the name column shows them
    QHash<QString, QStaticText> m_laidOut; // names and captions, shaped once per look
    QRawFont m_boldGlyphs; // the values' font
    QFontMetrics m_metrics { QFont() };
    QFontMetrics m_boldMetrics { QFont() };
    QFontMetrics m_smallMetrics { QFont() };
    int m_frameHeight = 0;
    QImage m_frame;
};

// The plot with the hover rule and callout painted over its buffers. A pointer move repaints only
// the area they leave and the area they take: the buffers stay as drawn and the rest of the plot
// is not composed again.
class HoverPlot final : public CardPlot
{
public:
    using CardPlot::CardPlot;
    CalloutOverlay callout;

    // The rule on bucket `key`, or none. Placed by the axis when painted, so a resize moves it.
    void setRule(std::optional<int> key) { m_ruleKey = key; }
    void setRuleColor(const QColor &color) { m_ruleColor = color; }
    // Schedules the repaint of what changed: where the rule and callout were last painted and where
    // they are now.
    void overlayChanged()
    {
        QRegion now;
        if (m_ruleKey)
            now += ruleRect(*m_ruleKey);
        if (callout.visible())
            now += callout.paintedRect();
        update(m_painted.united(now));
    }

protected:
    // The library's paint, one rectangle of the repainted area at a time, then the rule and callout
    // where they fall. Under a clip of one rectangle the raster engine copies the buffer line by
    // line; under a clip of several it blends span by span and hands the spans to its thread pool,
    // which costs a small repaint more than the whole plot.
    void paintEvent(QPaintEvent *event) override
    {
        const double ratio = devicePixelRatioF();
        if (!qFuzzyCompare(bufferDevicePixelRatio(), ratio)) {
            // Moved to a screen of another density: the buffers are redrawn first, as the library does.
            setBufferDevicePixelRatio(ratio);
            replot(rpQueuedRefresh);
            return;
        }
        QCPPainter painter(this);
        if (!painter.isActive())
            return;
        const QRect rule = m_ruleKey ? ruleRect(*m_ruleKey) : QRect();
        const QRect card = callout.visible() ? callout.paintedRect() : QRect();
        for (const QRect &rect : event->region()) {
            painter.setClipRect(rect);
            if (mBackgroundBrush.style() != Qt::NoBrush)
                painter.fillRect(mViewport, mBackgroundBrush);
            drawBackground(&painter);
            for (const auto &buffer : std::as_const(mPaintBuffers))
                buffer->draw(&painter);
            if (rule.intersects(rect))
                drawRule(painter);
            if (card.intersects(rect)) {
                painter.save();
                // The library's painter shifts antialiased drawing by half a pixel: the callout
                // sits on the pixels it took on a plot layer.
                painter.translate(0.5, 0.5);
                callout.draw(&painter);
                painter.restore();
            }
        }
        m_painted = QRegion(rule) + card;
    }

private:
    // As the library draws a straight line item: antialiased, clipped to the axis rect one pixel
    // up, shifted by half a pixel.
    void drawRule(QPainter &painter) const
    {
        const QRect frame = axisRect()->rect();
        const double x = xAxis->coordToPixel(*m_ruleKey);
        painter.save();
        painter.setClipRect(frame.translated(0, -1), Qt::IntersectClip);
        painter.translate(0.5, 0.5);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_ruleColor, 1));
        painter.drawLine(QPointF(x, frame.top() - 1), QPointF(x, frame.bottom() + 2));
        painter.restore();
    }
    // What the rule on the bucket touches, with a column to spare on each side. It reaches up as far
    // as the callout's shadow, so that the two share the bands of a repainted region and each is
    // drawn once.
    QRect ruleRect(int key) const
    {
        const QRect frame = axisRect()->rect();
        const double x = xAxis->coordToPixel(key);
        const int top = frame.top() - CalloutOverlay::shadowReach - 1;
        if (!std::isfinite(x))
            return frame.adjusted(0, top - frame.top(), 0, 0);
        return QRect(int(std::floor(x)) - 2, top, 5, frame.bottom() - top + 1);
    }

    std::optional<int> m_ruleKey;
    QColor m_ruleColor;
    QRegion m_painted; // what the overlay covered when last painted
};
} // namespace

class TimeChartPlot::Private
{
public:
    Private(TimeChartModel &model, TimeChartPlot *q)
        : model(model)
        , plot(new HoverPlot(q))
        , geometry(*plot, model)
    { }
    TimeChartModel &model;
    HoverPlot *plot;
    PlotGeometry geometry;
    CalloutOverlay &callout = plot->callout;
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
    // Lines drawn a segment at a time: joining a whole week of buckets into one stroke would cost
    // most of a dashboard's replot.
    plot.setPlottingHint(QCP::phFastPolylines, true);
    plot.setAttribute(Qt::WA_Hover);
    plot.setMouseTracking(true);
    plot.installEventFilter(this);
    // An opaque background covers the whole plot, so what lies below it is never painted for it.
    plot.setBackground(palette().color(QPalette::Window));
    plot.setAttribute(Qt::WA_OpaquePaintEvent);
    plot.axisRect()->setBackground(Qt::NoBrush);
    plot.legend->setVisible(false);
    plot.setAutoAddPlottableToLegend(false); // the chart's legend is its own
    // Nothing is drawn on the library's overlay layer (the hover is painted over the plot): one
    // buffer for every layer, composed once per paint.
    plot.layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    plot.yAxis->setTicker(QSharedPointer<FormatTicker>::create(model));
    for (auto *axis : { plot.xAxis, plot.yAxis }) {
        axis->setBasePen(Qt::NoPen);
        axis->setTickPen(Qt::NoPen);
        axis->setSubTickPen(Qt::NoPen);
    }
    connect(&model, &TimeChartModel::changed, this, &TimeChartPlot::rebuild);
    connect(&model, &TimeChartModel::hoverChanged, this, &TimeChartPlot::updateHover);
    rebuild();
}

TimeChartPlot::~TimeChartPlot() = default;

QRectF TimeChartPlot::plotRect() const
{
    return QRectF(d->plot->xAxis->axisRect()->rect()).translated(d->plot->pos());
}

const ChartGeometry &TimeChartPlot::geometry() const
{
    return d->geometry;
}

bool TimeChartPlot::calloutShown() const
{
    return d->callout.visible();
}

QStringList TimeChartPlot::calloutTexts() const
{
    QStringList texts;
    if (!d->callout.visible())
        return texts;
    for (const auto &line : d->callout.lines())
        for (const QString &text : { line.text, line.value })
            if (!text.isEmpty())
                texts << text;
    return texts;
}

QRect TimeChartPlot::calloutRect() const
{
    return d->callout.visible() ? d->callout.rect().translated(d->plot->pos()) : QRect();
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
    const int n = model.bucketCount();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor grid = secondaryColor(palette()).lighter(150);
    for (auto *axis : { plot.xAxis, plot.yAxis }) {
        axis->setTickLabelColor(secondaryColor(palette()));
        axis->grid()->setPen(QPen(grid, 0.5, Qt::SolidLine));
        axis->grid()->setZeroLinePen(QPen(grid, 0.5, Qt::SolidLine));
    }
    Q_UNUSED(text);

    auto ticker = QSharedPointer<FittingTickerText>::create(plot.xAxis);
    for (int tick : model.tickIndices())
        ticker->addTick(tick, model.tickLabel(tick));
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(-0.5, std::max(n, 1) - 0.5);

    // Bars first, so that lines sharing the axis are drawn over them. The plottables take their
    // data as built here: no copies, no sorting.
    const auto &visible = model.visible();
    QCPBars *below = nullptr;
    bool found = false;
    QCPRange range = QCPRange(0, 1);
    const auto widen = [&](double value) {
        if (!std::isfinite(value))
            return;
        range = found ? QCPRange(std::min(range.lower, value), std::max(range.upper, value))
                      : QCPRange(value, value);
        found = true;
    };
    const bool dense = n > denseLineBuckets;
    // Stacked bars reach the sum of their bucket's values.
    QList<double> stackTops(n, 0.0);
    QList<double> stackBottoms(n, 0.0);
    for (const auto *series : visible) {
        if (model.kindOf(*series) != ChartKind::StackedBar)
            continue;
        auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setPen(Qt::NoPen);
        bars->setBrush(series->color);
        bars->setStackingGap(0);
        // Bars narrower than a pixel have no gap between them to show, and antialiasing each one is
        // most of a replot: they are drawn whole, a hair wider than their bucket so that no pixel
        // column falls between two of them.
        bars->setWidth(dense ? 1.01 : 0.8);
        bars->setAntialiased(!dense);
        QVector<QCPBarsData> data;
        data.reserve(n);
        for (int k = 0; k < n; ++k) {
            const auto value = series->valueAt(k);
            if (!value || *value == 0 || !std::isfinite(*value))
                continue;
            data.append(QCPBarsData(k, *value));
            double &edge = *value > 0 ? stackTops[k] : stackBottoms[k];
            edge += *value;
            widen(edge);
        }
        bars->data()->set(data, true);
        if (below)
            bars->moveAbove(below);
        below = bars;
    }
    // Past a few thousand buckets the line folds over itself in every pixel column, and a wide
    // antialiased stroke of it takes the raster engine about a second per series; one pixel is
    // drawn in milliseconds and looks the same at that density.
    const double lineWidth = dense ? 1.0 : 1.6;
    for (const auto *series : visible) {
        if (model.kindOf(*series) != ChartKind::Line)
            continue;
        auto *graph = plot.addGraph();
        graph->setPen(QPen(series->color, lineWidth));
        graph->setLineStyle(QCPGraph::lsLine); // the kit's one interpolation: straight segments
        QVector<QCPGraphData> data(n);
        QVector<QCPGraphData> dots;
        for (int k = 0; k < n; ++k) {
            const double drawn = drawable(series->valueAt(k));
            data[k] = QCPGraphData(k, drawn);
            widen(drawn);
            if (std::isfinite(drawn) && TimeChartModel::isolatedAt(*series, k))
                dots.append(QCPGraphData(k, drawn));
        }
        graph->data()->set(data, true);
        if (visible.size() == 1) {
            QColor fill = visible.first()->color;
            fill.setAlphaF(0.12f);
            graph->setBrush(fill);
        }
        if (dots.isEmpty())
            continue;
        auto *dotGraph = plot.addGraph();
        dotGraph->setLineStyle(QCPGraph::lsNone);
        dotGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, series->color, series->color, 5));
        dotGraph->data()->set(dots, true);
    }
    range.lower = std::min(range.lower, 0.0);
    range.upper = std::max(range.upper, range.lower + 1e-9);
    plot.yAxis->setRange(range.lower, range.upper + (range.upper - range.lower) * 0.05);
    plot.yAxis->ticker()->setTickCount(4);

    QColor ruleColor = secondaryColor(palette());
    ruleColor.setAlphaF(0.35f);
    d->plot->setRuleColor(ruleColor);
    // Drawn into the layer buffers now, shown by the next paint: a repaint here would paint the
    // window once more for every rebuild of one event.
    plot.replot(QCustomPlot::rpQueuedRefresh);
    updateHover();
}

void TimeChartPlot::updateHover()
{
    auto &model = d->model;
    const auto hover = model.hover();
    const bool ruleShown = hover && *hover >= 0 && *hover < model.bucketCount();
    d->plot->setRule(ruleShown ? hover : std::nullopt);
    const QRectF plot(d->plot->xAxis->axisRect()->rect());
    const auto left = model.calloutLeftFor(plot, d->plot->width(), d->geometry);
    if (!left) {
        d->callout.hide();
        d->plot->overlayChanged();
        return;
    }
    using Line = CalloutOverlay::Line;
    using Kind = CalloutOverlay::Kind;
    const int index = *hover;
    const auto rows = model.calloutRows(index);
    QList<Line> lines;
    lines.reserve(rows.size() + 5);
    lines << Line { Kind::Header,
        BucketLabel::longLabel(model.inputs().buckets.at(index), model.inputs().bucketSeconds) };
    double total = 0;
    int barRows = 0;
    for (const auto &r : rows)
        if (model.kindOf(*r.series) == ChartKind::StackedBar) {
            total += r.value.value_or(0);
            ++barRows;
        }
    if (barRows >= 2) {
        lines << Line { Kind::Total, tr("Total"), model.format(total) };
        lines << Line { Kind::Divider };
    }
    const QPalette &colors = palette();
    // The look first: names are elided in its font.
    d->callout.setLook(
        { font(), colors.color(QPalette::WindowText), secondaryColor(colors), colors.color(QPalette::Base) });
    for (const auto &r : rows.mid(0, TimeChartModel::calloutMaxRows))
        lines << Line { Kind::Series, d->callout.elidedName(r.series->label),
            r.value ? model.format(*r.value) : QStringLiteral("—"), r.series->color };
    if (rows.size() > TimeChartModel::calloutMaxRows)
        lines << Line { Kind::More, tr("+%1 more").arg(rows.size() - TimeChartModel::calloutMaxRows) };
    if (model.drillOffered())
        lines << Line { Kind::Hint, tr("Click to open an app") };
    d->callout.show(std::move(lines), QPoint(int(*left), int(plot.top())));
    d->plot->overlayChanged();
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
    const QRectF plot(d->plot->xAxis->axisRect()->rect());
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        d->model.setHover(d->model.indexAtX(move->position().x() - plot.left(), d->geometry));
        break;
    }
    case QEvent::Leave:
    // The wheel scrolls the page, so the chart moves from under a pointer that stays put, and
    // no Leave follows: the callout goes, and the next move shows it where the pointer is.
    case QEvent::Wheel:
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
