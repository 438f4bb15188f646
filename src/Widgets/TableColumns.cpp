#include "Widgets/TableColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Pelorin {

namespace {

class ColumnShare : public QObject
{
public:
    ColumnShare(QTableView *view, QList<int> stretching, int besidesText)
        : QObject(view)
        , m_view(view)
        , m_stretching(std::move(stretching))
        , m_besidesText(besidesText)
    {
        view->viewport()->installEventFilter(this);
        QHeaderView *header = view->horizontalHeader();
        for (int column : m_stretching)
            header->setSectionResizeMode(column, QHeaderView::Fixed);
        connect(header, &QHeaderView::sectionResized, this, [this](int column) {
            if (!m_stretching.contains(column))
                share();
        });
        connect(header, &QHeaderView::sectionCountChanged, this, &ColumnShare::share);
        share();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    void share()
    {
        QHeaderView *header = m_view->horizontalHeader();
        int left = m_view->viewport()->width();
        QList<int> shown;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            if (m_stretching.contains(column))
                shown.append(column);
            else
                left -= header->sectionSize(column);
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const int share = int(left / (shown.size() - i));
            const int width = std::max(share, readableColumnWidth(m_view, shown.at(i)) + m_besidesText);
            left -= width;
            if (header->sectionSize(shown.at(i)) != width)
                header->resizeSection(shown.at(i), width);
        }
    }

    QTableView *m_view;
    QList<int> m_stretching;
    int m_besidesText;
};

// Keeps a table's columns between their minimum and ideal widths as its viewport resizes: with
// room, each at its ideal and the stretch column taking the rest; short of room, the others give
// way in proportion before the stretch column (the row's name, mostly) goes under its minimum;
// past every minimum, the table scrolls. A width the user drags becomes that column's ideal. A
// column whose minimum is wholeCellsWidth is measured, as rows come and go, at the widest its title
// and cells paint whole.
class ColumnFit : public QObject
{
public:
    ColumnFit(QTableView *table, const QList<std::pair<int, int>> &widths, int stretch)
        : QObject(table->horizontalHeader())
        , m_table(table)
        , m_widths(widths)
        , m_stretch(stretch)
    {
        QHeaderView *header = table->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        int smallest = 1000;
        for (auto &[minimum, ideal] : m_widths) {
            m_measured.append(minimum == wholeCellsWidth);
            m_askedIdeal.append(ideal);
            if (minimum == wholeCellsWidth)
                minimum = 0;
            smallest = std::min(smallest, minimum);
        }
        header->setMinimumSectionSize(std::max(smallest, 1));
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (m_applying || column == m_stretch || column >= int(m_widths.size()))
                return;
            m_askedIdeal[column] = size;
            m_widths[column].second = std::max(m_widths[column].first, size);
        });
        if (m_measured.contains(true) && table->model()) {
            QAbstractItemModel *model = table->model();
            connect(model, &QAbstractItemModel::modelReset, this, &ColumnFit::measureSoon);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFit::measureSoon);
            connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFit::measureSoon);
            connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFit::measureSoon);
        }
        // The sorted column also holds its arrow.
        connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { apply(); });
        table->viewport()->installEventFilter(this);
        measure();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    // Once per turn, however many rows changed meanwhile.
    void measureSoon()
    {
        if (m_measurePending)
            return;
        m_measurePending = true;
        QTimer::singleShot(0, this, [this] {
            m_measurePending = false;
            measure();
        });
    }

    void measure()
    {
        for (int column = 0; column < int(m_widths.size()); ++column) {
            if (!m_measured[column])
                continue;
            // Public as QAbstractItemView's: the cells of the rows in view, through the delegate.
            const QAbstractItemView *view = m_table;
            const int whole = std::max(columnTitleWidth(m_table, column), view->sizeHintForColumn(column));
            m_widths[column] = { whole, std::max(m_askedIdeal[column], whole) };
        }
        apply();
    }

    // A column's minimum and ideal, neither narrower than its title: a minimum chosen for one
    // font cut "Active users" to "ctive users" in a wider one.
    std::pair<int, int> widthsOf(int column) const
    {
        const auto [minimum, ideal] = m_widths[column];
        const int title = columnTitleWidth(m_table, column);
        return { std::max(minimum, title), std::max(ideal, title) };
    }

    void apply()
    {
        QHeaderView *header = m_table->horizontalHeader();
        int others = 0;
        int slack = 0;
        for (int column = 0; column < int(m_widths.size()); ++column) {
            if (column == m_stretch || header->isSectionHidden(column))
                continue;
            const auto [minimum, ideal] = widthsOf(column);
            others += ideal;
            slack += ideal - minimum;
        }
        const int room = m_table->viewport()->width();
        const int stretchMinimum = m_stretch < int(m_widths.size()) ? widthsOf(m_stretch).first : 0;
        const int deficit = stretchMinimum + others - room;
        const double give = deficit <= 0 ? 0.0 : slack > 0 ? std::min(1.0, double(deficit) / slack) : 1.0;
        m_applying = true;
        int used = 0;
        for (int column = 0; column < int(m_widths.size()); ++column) {
            if (column == m_stretch)
                continue;
            const auto [minimum, ideal] = widthsOf(column);
            // Rounded up, so what they give covers the shortfall and nothing spills past the edge.
            const int width = std::max(minimum, ideal - int(std::ceil((ideal - minimum) * give)));
            header->resizeSection(column, width);
            if (!header->isSectionHidden(column))
                used += width;
        }
        if (deficit <= 0) {
            header->setSectionResizeMode(m_stretch, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(m_stretch, QHeaderView::Interactive);
            header->resizeSection(m_stretch, std::max(stretchMinimum, room - used));
        }
        m_applying = false;
    }

    QTableView *m_table;
    QList<std::pair<int, int>> m_widths;
    QList<bool> m_measured;
    QList<int> m_askedIdeal;
    int m_stretch;
    bool m_applying = false;
    bool m_measurePending = false;
};

} // namespace

int columnTitleWidth(const QTableView *view, int column)
{
    const QHeaderView *header = view->horizontalHeader();
    const QString title
        = view->model() ? view->model()->headerData(column, Qt::Horizontal).toString() : QString();
    if (title.isEmpty())
        return 0;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = header->fontMetrics().horizontalAdvance(title) + 2 * margin + 2;
    // The style keeps about half the header's height and two margins for the arrow of the sort.
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        width += header->height() / 2 + 2 * margin;
    return width;
}

int readableColumnWidth(const QTableView *view, int column)
{
    const QFontMetrics metrics(view->font());
    const QString title
        = view->model() ? view->model()->headerData(column, Qt::Horizontal).toString() : QString();
    return std::max(metrics.averageCharWidth() * 24, metrics.horizontalAdvance(title) + 24);
}

void shareTableColumns(QTableView *view, QList<int> stretching, int besidesText)
{
    new ColumnShare(view, std::move(stretching), besidesText);
}

void fitTableColumns(QTableView *view, const QList<std::pair<int, int>> &widths, int stretch)
{
    new ColumnFit(view, widths, stretch);
}

} // namespace Pelorin
