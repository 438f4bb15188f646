#pragma once
// Pieces the billing, developers and projects pages share: their tables' look and heights, the
// scrolling column of a loaded page, and the full-page view of a first load that failed.
#include "Shared/ShownText.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class CloudUnavailable;
class ErrorBanner;

// A table of records in the order given, under fixed column titles; a subclass says what each
// cell shows.
template<class Record> class AccountRecordTable : public QAbstractTableModel
{
public:
    AccountRecordTable(QStringList titles, QObject *parent)
        : QAbstractTableModel(parent)
        , m_titles(std::move(titles))
    { }

    void setRecords(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    const QList<Record> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_records.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return m_titles.value(section);
    }

protected:
    // The record of a valid index of this model, else none.
    const Record *recordAt(const QModelIndex &index) const
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid) ? &m_records.at(index.row()) : nullptr;
    }

private:
    QStringList m_titles;
    QList<Record> m_records;
};

// Shows `menuAt(point)` on a secondary click, unless it has no items.
void attachAccountMenu(QTableView *table, std::function<QMenu *(const QPoint &)> menuAt);
// A plain-text label in the placeholder colour, wrapping, its font scaled by `scale`.
QLabel *accountSecondaryText(const ShownText &text, double scale = 1.0);

// No grid, no selection, no editing, left-aligned headers, rows `rowHeight` high; sideways
// scrolling when the columns are wider than the table.
void styleAccountTable(QTableView *table, int rowHeight);
// Up to `cap` rows the table is exactly as tall as its rows and the page scrolls instead; above
// that it keeps `cap` rows' height and scrolls itself. The header is 32 points; a sideways scroll
// bar comes on top while it shows.
void fitAccountTable(QTableView *table, qsizetype rows, int rowHeight, int cap);

// A page's body: a spinner until the first load, the failure view ("Couldn't load …", the error
// verbatim and "Try Again") while no load has succeeded and one failed, then the loaded view for
// good (a failing reload keeps it).
class AccountContent : public QWidget
{
    Q_OBJECT
public:
    AccountContent(const ShownText &failureTitle, std::function<void()> retry, QWidget *loaded,
        QWidget *parent = nullptr);
    void sync(bool loaded, const std::optional<ShownText> &error);
    CloudUnavailable *failureView() const { return m_failed; }

private:
    QStackedLayout *m_stack;
    QWidget *m_loading;
    CloudUnavailable *m_failed;
    QWidget *m_loaded;
};

// Shows `banner` with the error while there is one.
void syncAccountBanner(ErrorBanner *banner, const std::optional<ShownText> &error);

} // namespace Pelorin
