#pragma once
// Pieces the billing, developers and projects pages share: their tables' look and heights, the
// scrolling column of a loaded page, and the full-page view of a first load that failed.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

// No grid, no selection, no editing, left-aligned headers, rows `rowHeight` high.
void styleAccountTable(QTableView *table, int rowHeight);
void fixAccountColumn(QTableView *table, int column, int width);
// Up to `cap` rows the table is exactly as tall as its rows and the page scrolls instead; above
// that it keeps `cap` rows' height and scrolls itself. The header is 32 points.
void fitAccountTable(QTableView *table, qsizetype rows, int rowHeight, int cap);

// The loaded page: a scroll area over a column with 20 points of margin and 16 between children.
QScrollArea *accountScrollColumn(QVBoxLayout *&column);

// "Couldn't load …": the warning symbol, the title, the error verbatim and "Try Again".
class AccountUnavailableView : public QWidget
{
    Q_OBJECT
public:
    AccountUnavailableView(const QString &title, std::function<void()> retry, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    QPushButton *tryAgainButton() const { return m_tryAgain; }

private:
    QLabel *m_message;
    QPushButton *m_tryAgain;
};

} // namespace Pelorin
