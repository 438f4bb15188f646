#pragma once
// Two layouts of the pages' dashboards: equal tiles in balanced columns, and a row that stacks its
// children below a width threshold. Their rules are public pure functions so they can be tested
// and reused.
#include <QLayout>
#include <QList>
#include <cmath>

namespace Pelorin {

// The item list both layouts keep: owned, in the order added, no margins of their own.
class ItemListLayout : public QLayout
{
public:
    explicit ItemListLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~ItemListLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    int count() const override { return int(m_items.size()); }

protected:
    QList<QLayoutItem *> m_items;
};

class TileGridLayout : public ItemListLayout
{
    Q_OBJECT
public:
    TileGridLayout(int minWidth, int spacing, QWidget *parent = nullptr);

    // Columns for `count` tiles in `width`: as many as fit, then balanced so rows differ by little
    // (five that fit four to a row go three and two). A width that is not finite gives one row.
    static int columns(int count, double width, double minWidth, double spacing);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Plan
    {
        int columns = 1;
        int rows = 0;
        double tileWidth = 0;
        int rowHeight = 0;
    };
    Plan plan(double width) const;

    int m_minWidth;
    int m_spacing;
};

class AdaptiveRowLayout : public ItemListLayout
{
    Q_OBJECT
public:
    AdaptiveRowLayout(int threshold, int spacing, QWidget *parent = nullptr);

    // The widths of a row of children with these ideal widths in `width`: a child whose ideal width
    // is below the equal share gets exactly its ideal width; the others split the rest equally.
    static QList<double> widths(const QList<double> &ideal, double width, double spacing);
    bool stacks(int width) const { return width < m_threshold; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    QList<double> childWidths(int width) const;
    int itemHeight(QLayoutItem *item, int width) const;

    int m_threshold;
    int m_spacing;
};

} // namespace Pelorin
