#pragma once
// Bars of several series side by side within each category (one group per category), coloured by
// series, with a titled value axis. An empty chart draws its axes only. Redrawn in the scheme's
// colours when the palette changes.
#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

namespace Pelorin {

class GroupedBarChart : public QWidget
{
    Q_OBJECT
public:
    struct Series
    {
        QString name;
        QColor color;
        QList<std::optional<double>> values; // one per category; nothing: no bar
    };

    explicit GroupedBarChart(QWidget *parent = nullptr);
    ~GroupedBarChart() override;

    void setData(const QStringList &categories, const QList<Series> &series, const QString &valueLabel);
    int barCount() const; // drawn bars, for tests

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Pelorin
