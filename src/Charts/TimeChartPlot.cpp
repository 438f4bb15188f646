/*
 * Shows the model's chart on a plot made by the plots' library, or an empty widget when no factory
 * is available. The model's changed signal leads to rebuild(), which hands the plot its series,
 * ticks and colours and then refreshes the hover; hoverChanged refreshes just the rule and the
 * callout. In the other direction, an event filter on the plot's surface turns pointer events into
 * model.setHover() and model.drill(), using PlotGeometry to translate pixels. The callout is an
 * overlay the plot paints, so each change to it is followed by overlayChanged().
 */
#include "TimeChartPlot.h"

#include "BucketLabel.h"
#include "PlotBackends.h"
#include "PlotLibrary.h"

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

QColor secondaryColor(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// The hover and drill maths over the plot's axes; nothing while there is no plot.
class PlotGeometry final : public ChartGeometry
{
public:
    PlotGeometry(const TimePlot *plot, const TimeChartModel &model)
        : m_plot(plot)
        , m_model(model)
    { }
    std::optional<QRectF> plotFrame() const override
    {
        return m_plot ? std::optional(QRectF(m_plot->plotFrame())) : std::nullopt;
    }
    std::optional<QString> categoryAt(double x) const override
    {
        if (!m_plot)
            return std::nullopt;
        // The caller measures x from the plot area's left edge and the axis works in surface
        // pixels, so the frame's left is added here and taken off again in positionOf().
        const double key = m_plot->pixelToKey(m_plot->plotFrame().left() + x);
        // Bucket k sits at key k and owns half a step on either side: 2.4 gives bucket 2 and 2.6
        // gives 3. The rounded number counts only if the key is finite, which the next test
        // checks.
        const int index = int(std::lround(key));
        if (!std::isfinite(key) || index < 0 || index >= m_model.bucketCount())
            return std::nullopt;
        return QString::number(index);
    }
    std::optional<double> positionOf(const QString &category) const override
    {
        bool ok = false;
        // A category is the bucket's index written as a number, the form categoryAt() returns and
        // the model passes in.
        const int index = category.toInt(&ok);
        if (!m_plot || !ok || index < 0 || index >= m_model.bucketCount())
            return std::nullopt;
        return m_plot->keyToPixel(index) - m_plot->plotFrame().left();
    }
    std::optional<double> valueAt(double y) const override
    {
        if (!m_plot)
            return std::nullopt;
        const double value = m_plot->pixelToValue(m_plot->plotFrame().top() + y);
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    }

private:
    const TimePlot *m_plot;
    const TimeChartModel &m_model;
};

// Absent and infinite values both become NaN, so the plot's value list keeps one entry per bucket
// and positions still match bucket indexes.
double drawable(std::optional<double> value)
{
    return value && std::isfinite(*value) ? *value : std::numeric_limits<double>::quiet_NaN();
}

// The hover callout, painted over the plot beside the rule: a pointer move repaints the area it
// leaves and the area it takes, never lays out widgets. Its frame and shadow are drawn once per size.
class CalloutOverlay final : public PlotOverlay
{
public:
    // The kind decides a line's height and which of the other fields are painted: value for Total
    // and Series, swatch for Series.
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
    // Margin, swatch, gap and name end at 8 + 10 + 6 + 120 = 144. The value is right-aligned at
    // 220 - 8 = 212, which leaves it 68 pixels before it meets a name of full width.
    static constexpr int nameWidth = 120;

    void setLook(const Look &look)
    {
        // Runs on each hover refresh, so an unchanged look must cost nothing. A changed one drops
        // everything made with the old fonts or colours: elided names, shaped texts, metrics and
        // the card image.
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
        // Measured after the lines are stored, since the height is summed from them.
        const int height = frameHeight();
        // The card's width is fixed, so height is the one dimension that can make the image stale.
        // Moving between buckets with the same kinds of lines reuses it.
        if (m_frame.isNull() || m_frameHeight != height)
            m_frame = {};
        m_frameHeight = height;
        m_visible = true;
    }
    // Lines and card image stay in place, so readers of the lines must ask visible() first.
    void hide() { m_visible = false; }
    bool visible() const override { return m_visible; }
    const QList<Line> &lines() const { return m_lines; }
    // In the coordinates of the plot's surface; TimeChartPlot::calloutRect() moves it into the
    // widget's own.
    QRect rect() const { return QRect(m_topLeft, QSize(int(TimeChartModel::calloutWidth), m_frameHeight)); }
    // Everything its paint touches: the card and its shadow, and a pixel for the half-pixel shift.
    QRect paintedRect() const override
    {
        constexpr int reach = shadowReach + 1;
        return rect().adjusted(-reach, -reach, reach, reach);
    }
    // Used both to size the card and to step through the lines while painting, so the two cannot
    // drift apart.
    int lineHeight(Kind kind) const
    {
        switch (kind) {
        case Kind::Divider:
            return 3;
        case Kind::Hint:
            return m_smallMetrics.height();
        default:
            // Names are in the normal font and values in bold on the same line, so the taller of
            // the two sets the height.
            return std::max(m_metrics.height(), m_boldMetrics.height());
        }
    }
    // The elided series name, as wide as the name column allows.
    QString elidedName(const QString &name)
    {
        // Keyed by the full name and valid for the current font alone, which is why setLook() must
        // come before the lines are built.
        auto it = m_elided.constFind(name);
        if (it == m_elided.cend())
            it = m_elided.insert(name, m_metrics.elidedText(name, Qt::ElideRight, nameWidth));
        return *it;
    }

    void draw(QPainter *painter) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The image is made for one pixel ratio, so a device with another one, such as a second
        // screen, gets a new image.
        if (m_frame.isNull() || m_frame.devicePixelRatioF() != ratio)
            m_frame = frameImage(ratio);
        // The image has a border of shadowReach on each side for the shadow; the shift puts the
        // card itself at m_topLeft.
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
            // The text alone is enough as a key: these texts share one font, and the colour comes
            // from the painter's pen at each draw.
            auto it = m_laidOut.find(string);
            if (it == m_laidOut.end()) {
                it = m_laidOut.insert(string, QStaticText(string));
                // Without this, Qt may take a name that looks like markup for rich text.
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
                // The middle of the divider's 3 pixel height.
                painter->drawLine(QPointF(left, y + 1.5), QPointF(right, y + 1.5));
                break;
            case Kind::Series:
                // A 3 pixel bar centred on the line: with a height of 15 it starts 6 below the
                // top.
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
        // Glyph 0 means the font lacks the character; drawText can then find it in another font.
        // An empty list means the quick path was not taken or gave nothing.
        if (glyphs.isEmpty() || glyphs.contains(0u)) {
            painter->setFont(m_bold);
            painter->drawText(QPoint(right - m_boldMetrics.horizontalAdvance(string), baseline), string);
            return;
        }
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        qreal x = 0;
        // Each glyph starts where the advances before it end, so x finishes as the width of the
        // whole text, which the right alignment below needs.
        for (const QPointF &advance : m_boldGlyphs.advancesForGlyphIndexes(glyphs)) {
            positions << QPointF(x, 0);
            x += advance.x();
        }
        QGlyphRun run;
        run.setRawFont(m_boldGlyphs);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // Rounding the width keeps the start on a whole pixel: right edge 212 and width 35.4 start
        // the text at 177.
        painter->drawGlyphRun(QPointF(right - std::round(x), baseline), run);
    }
    int frameHeight() const
    {
        // Every line adds a spacing, one more than there are gaps, so one is taken off first.
        // Three lines of 16 give 13 + 3 × 19 = 70: two margins of 8, 48 of text and two gaps of 3.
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
        // Set before painting starts, so the code below works in logical pixels while the image
        // holds device pixels.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF card(shadowReach, shadowReach, size.width(), size.height());
        // The shadow is a stack of faint rounded rectangles, widest first. They overlap more
        // towards the card, so it darkens there and fades outwards; the 2 in the vertical offsets
        // moves it down.
        for (int spread = shadowReach; spread >= 1; --spread) {
            p.setBrush(QColor(0, 0, 0, 6));
            p.drawRoundedRect(card.adjusted(-spread, 2 - spread, spread, 2 + spread), 8 + spread, 8 + spread);
        }
        p.setBrush(m_look.background);
        p.setPen(QPen(m_look.secondary, 0.5));
        // Inset by half the pen's width, so the 0.5 border lies within the card's edge.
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

} // namespace

class TimeChartPlot::Private
{
public:
    explicit Private(TimeChartModel &model)
        : model(model)
    { }
    TimeChartModel &model;
    CalloutOverlay callout; // outlives the plot, which paints it
    std::unique_ptr<TimePlot> plot; // none without the plots' library
    QWidget *surface = nullptr; // the plot's, else an empty one
    // Filled once the plot has been made, because it keeps a plain pointer to it. Without a plot
    // it still exists and answers nothing.
    std::optional<PlotGeometry> geometry;
    int rebuilds = 0;
};

TimeChartPlot::TimeChartPlot(TimeChartModel &model, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>(model))
{
    // The format callback refers to the model rather than copying it, so the model must live as
    // long as the plot may format a value.
    if (const PlotFactory *plots = PlotLibrary::shared().factory())
        d->plot = plots->time(
            d->callout, [&model](double value) { return model.format(value); }, this);
    d->geometry.emplace(d->plot.get(), model);
    // Either way there is a surface to lay out, so surface() and the layout need no special case
    // for a missing plot.
    d->surface = d->plot ? d->plot->surface() : new QWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->surface);
    if (d->plot) {
        d->surface->installEventFilter(this);
        d->plot->setBackground(palette().color(QPalette::Window));
    }
    connect(&model, &TimeChartModel::changed, this, &TimeChartPlot::rebuild);
    connect(&model, &TimeChartModel::hoverChanged, this, &TimeChartPlot::updateHover);
    // The model may already hold inputs, and their changed signal was sent before this widget
    // connected.
    rebuild();
}

TimeChartPlot::~TimeChartPlot()
{
    // The plot goes with its maker, while this still filters its events.
    if (d->plot)
        d->surface->removeEventFilter(this);
}

QRectF TimeChartPlot::plotRect() const
{
    // The plot reports its frame in surface coordinates; the shift gives this widget's
    // coordinates. Without a plot the rectangle is null.
    return d->plot ? QRectF(d->plot->plotFrame()).translated(d->surface->pos()) : QRectF();
}

const ChartGeometry &TimeChartPlot::geometry() const
{
    return *d->geometry;
}

bool TimeChartPlot::calloutShown() const
{
    return d->callout.visible();
}

QStringList TimeChartPlot::calloutTexts() const
{
    QStringList texts;
    // A hidden callout still holds its last lines, so they must not be reported.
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
    return d->callout.visible() ? d->callout.rect().translated(d->surface->pos()) : QRect();
}

QWidget *TimeChartPlot::surface() const
{
    return d->surface;
}

int TimeChartPlot::rebuildCount() const
{
    return d->rebuilds;
}

void TimeChartPlot::rebuild()
{
    // Counted before the check for a plot, so the count also rises when there is nothing to draw
    // on.
    ++d->rebuilds;
    if (!d->plot)
        return;
    const auto &model = d->model;
    const int n = model.bucketCount();
    TimePlotData data;
    data.buckets = n;
    data.labelColor = secondaryColor(palette());
    data.gridColor = secondaryColor(palette()).lighter(150);
    data.ruleColor = secondaryColor(palette());
    data.ruleColor.setAlphaF(0.35f);
    for (int tick : model.tickIndices())
        data.ticks.append({ tick, model.tickLabel(tick) });
    const auto &visible = model.visible();
    data.series.reserve(visible.size());
    // Passed in the model's visible order, which is also the order drillTarget() sums bars in; the
    // two must agree for a click to find the bar under it.
    for (const auto *series : visible) {
        TimePlotSeries drawn { model.kindOf(*series), series->color, QList<double>(n), {} };
        for (int k = 0; k < n; ++k)
            drawn.values[k] = drawable(series->valueAt(k));
        if (drawn.kind == ChartKind::Line) {
            drawn.isolated.resize(n);
            // Dots matter for lines alone. An infinite value became NaN above, so it must not be
            // marked as a dot although the model counts it as present.
            for (int k = 0; k < n; ++k)
                drawn.isolated[k] = std::isfinite(drawn.values[k]) && TimeChartModel::isolatedAt(*series, k);
        }
        data.series.append(std::move(drawn));
    }
    d->plot->draw(data);
    // Has to follow the draw: new data may move the axes the callout is placed by. It also picks
    // up a hover that the model cleared together with the change, for which no hoverChanged is
    // sent.
    updateHover();
}

void TimeChartPlot::updateHover()
{
    if (!d->plot)
        return;
    auto &model = d->model;
    const auto hover = model.hover();
    // The model stores whatever index it is given, so the range is checked before the rule is
    // placed.
    const bool ruleShown = hover && *hover >= 0 && *hover < model.bucketCount();
    d->plot->setRule(ruleShown ? hover : std::nullopt);
    const QRectF plot(d->plot->plotFrame());
    const auto left = model.calloutLeftFor(plot, d->surface->width(), *d->geometry);
    if (!left) {
        d->callout.hide();
        // The plot has to be told after hiding too, so that the area the callout covered is
        // painted again.
        d->plot->overlayChanged();
        return;
    }
    using Line = CalloutOverlay::Line;
    using Kind = CalloutOverlay::Kind;
    // calloutLeftFor() gave a position, so the hover is set and within the buckets; the lookup of
    // the bucket's start below relies on that.
    const int index = *hover;
    const auto rows = model.calloutRows(index);
    QList<Line> lines;
    // Five lines can join the series rows: header, total, divider, the count of further rows and
    // the hint.
    lines.reserve(rows.size() + 5);
    lines << Line { Kind::Header,
        BucketLabel::longLabel(model.inputs().buckets.at(index), model.inputs().bucketSeconds) };
    double total = 0;
    int barRows = 0;
    // The total covers every visible bar series, including those past the row limit. Lines are
    // left out: bars of 3 and 4 with a line at 9 give 7.
    for (const auto &r : rows)
        if (model.kindOf(*r.series) == ChartKind::StackedBar) {
            total += r.value.value_or(0);
            ++barRows;
        }
    // With a single bar series the total would repeat that row's value.
    if (barRows >= 2) {
        lines << Line { Kind::Total, tr("Total"), model.format(total) };
        lines << Line { Kind::Divider };
    }
    const QPalette &colors = palette();
    // The look first: names are elided in its font.
    d->callout.setLook(
        { font(), colors.color(QPalette::WindowText), secondaryColor(colors), colors.color(QPalette::Base) });
    // Rows come largest first, so the cut keeps the ten largest; with 12 rows the line after them
    // reads +2 more.
    for (const auto &r : rows.mid(0, TimeChartModel::calloutMaxRows))
        lines << Line { Kind::Series, d->callout.elidedName(r.series->label),
            r.value ? model.format(*r.value) : QStringLiteral("—"), r.series->color };
    if (rows.size() > TimeChartModel::calloutMaxRows)
        lines << Line { Kind::More, tr("+%1 more").arg(rows.size() - TimeChartModel::calloutMaxRows) };
    if (model.drillOffered())
        lines << Line { Kind::Hint, tr("Click to open an app") };
    // The top stays at the plot's top edge whatever the pointer's height, so moving up and down
    // within a bucket changes nothing.
    d->callout.show(std::move(lines), QPoint(int(*left), int(plot.top())));
    d->plot->overlayChanged();
}

void TimeChartPlot::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // Light and dark switch at run time: the buffered background and the axis colours follow.
    if (d->plot)
        d->plot->setBackground(palette().color(QPalette::Window));
    // The label, grid and rule colours are read from the palette during a rebuild, and the
    // callout's look during the hover refresh that ends it.
    rebuild();
}

bool TimeChartPlot::eventFilter(QObject *watched, QEvent *event)
{
    if (!d->plot || watched != d->surface)
        return QWidget::eventFilter(watched, event);
    // Pointer positions arrive in surface coordinates, and the model expects x measured from this
    // frame's left edge.
    const QRectF plot(d->plot->plotFrame());
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        // Over the axis margins beside the plot the nearest bucket is still found, so the callout
        // stays up there.
        d->model.setHover(d->model.indexAtX(move->position().x() - plot.left(), *d->geometry));
        break;
    }
    case QEvent::Leave:
    // The wheel scrolls the page, so the chart moves from under a pointer that stays put, and
    // no Leave follows: the callout goes, and the next move shows it where the pointer is.
    case QEvent::Wheel:
        d->model.setHover(std::nullopt);
        break;
    // Drilling happens on release of the left button. The model resolves the click and calls
    // onDrill itself, or does nothing when no series with an app id is hit.
    case QEvent::MouseButtonRelease: {
        const auto *click = static_cast<QMouseEvent *>(event);
        if (click->button() == Qt::LeftButton)
            d->model.drill(click->position(), plot, *d->geometry);
        break;
    }
    default:
        break;
    }
    // The events are observed, not consumed: the surface still handles them, and the wheel can go
    // on to scroll the page.
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_TimeChartPlot.cpp"
