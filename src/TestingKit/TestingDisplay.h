#pragma once
// The testing pages' small painted pieces: a pass-rate sparkline, a pass-rate gauge (both also as
// table-cell delegates), and the calendar heatmap of daily runs. They keep no state beyond their
// inputs and compute everything at paint.
#include "TestingKit/TestingCharts.h"

#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

namespace Pelorin {

// A tiny trend of rates (0 to 1) left to right, plotted from -0.05 to 1.05 so full and empty
// rates are not clipped: a line and a 12 % area in `tint`; "—" for fewer than two values.
class TestingSparkline : public QWidget
{
    Q_OBJECT
public:
    TestingSparkline(QList<double> values, int height, QColor tint, QWidget *parent = nullptr);

    void setValues(QList<double> values);
    const QList<double> &values() const { return m_values; }
    static void paint(QPainter &painter, const QRectF &box, const QList<double> &values, const QColor &tint,
        const QColor &dash, const QFont &font);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
    int m_height;
    QColor m_tint;
};

// A ring filled to a fraction (0 to 1) in `tint`, with a text in its middle (a grade letter, a
// percent); an empty ring without a fraction.
class TestingGauge : public QWidget
{
    Q_OBJECT
public:
    TestingGauge(int diameter, QWidget *parent = nullptr);

    void setValue(std::optional<double> fraction, const QString &text, const QColor &tint);
    static void paint(QPainter &painter, const QRectF &box, std::optional<double> fraction,
        const QString &text, const QColor &tint, const QFont &font);
    // The text's font in a ring `side` pixels across: as large as fits inside it, down to
    // minTextPixels.
    static constexpr int minTextPixels = 6;
    static QFont textFont(double side, const QString &text, const QFont &font);

    QSize sizeHint() const override { return { m_diameter, m_diameter }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    std::optional<double> m_fraction;
    QString m_text;
    QColor m_tint;
};

// Table cells: a sparkline from a QList<double> under `role`, in the tint under `tintRole` (a
// QColor or a NamedColor's integer; the accent without one).
class TestingSparklineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TestingSparklineDelegate(int role, int tintRole, QObject *parent = nullptr);
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_role;
    int m_tintRole;
};

// Table cells: a gauge of the double under `role` with the display text in the middle, tinted by
// the colour under `tintRole`.
class TestingGaugeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TestingGaugeDelegate(int role, int tintRole, QObject *parent = nullptr);
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_role;
    int m_tintRole;
};

// Daily runs over `weeks` week columns, Sunday at the top, the current week last; each 11-point
// square coloured by the day's pass rate, with the day's tooltip.
class TestingHeatmap : public QWidget
{
    Q_OBJECT
public:
    using ValueLabel = std::function<QString(const TestingHeatmapDay &)>;

    TestingHeatmap(
        QList<TestingHeatmapDay> days, int weeks, ValueLabel valueLabel, QWidget *parent = nullptr,
        std::function<QDate()> today = [] { return QDate::currentDate(); });

    void setDays(QList<TestingHeatmapDay> days);
    QList<TestingHeatmapGrid::Cell> cells() const;
    static QColor fillColor(TestingHeatmapGrid::Fill fill);
    int cellAt(const QPoint &point) const; // index into cells(), or -1
    QRectF cellRect(int index) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TestingHeatmapDay> m_days;
    int m_weeks;
    ValueLabel m_valueLabel;
    std::function<QDate()> m_today;
};

} // namespace Pelorin
