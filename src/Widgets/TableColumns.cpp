#include "Widgets/TableColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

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

} // namespace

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

} // namespace Pelorin
