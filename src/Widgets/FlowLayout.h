#pragma once
// A wrapping row layout: children left to right at their size hints, a new row when the next one
// does not fit, placed in their rows as the style says. Height for width; keeps no cache.
#include "FlowArrange.h"

#include <QLayout>

namespace Pelorin {

class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, Flow::Style style = {});
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> sizes() const;
    QList<QLayoutItem *> m_items;
    Flow::Style m_style;
};

} // namespace Pelorin
