#pragma once
// One legend entry of a TimeChart: swatch, label and summary value, struck through while hidden.
// Emits toggled(solo) on click, solo when Ctrl or Alt was held at the click.
#include "Shared/ShownText.h"

#include <QAbstractButton>
#include <optional>

namespace Pelorin {

class LegendEntry : public QAbstractButton
{
    Q_OBJECT
public:
    LegendEntry(ShownText label, QColor color, QString value, bool hidden, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool isSeriesHidden() const { return m_hidden; }

Q_SIGNALS:
    void toggled(bool solo);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString elidedLabel() const;
    ShownText m_label;
    QColor m_color;
    QString m_value;
    bool m_hidden;
    bool m_solo = false;
};

} // namespace Pelorin
