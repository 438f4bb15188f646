#pragma once
// The findings table the Triage and Knowledge Base panes share, with the inspector beside it: the
// owning pane's findings (a BetaFindingsModel the inspector edits by id), the selected finding's
// id, the table's own sort order, and the routes its menu and double click open.
//
// Rules:
// - The table's order starts at severity, most severe first, and is the browser's alone; a header
//   click makes its column the first key, a click on the same column again reverses it. Rows that
//   compare equal keep the owner's order. An edit that changes a key moves its row at once.
// - A finding's webapp is the first of the page's webapps with its id; there may be none.
// - The selection is the owner's: it stays when its finding leaves the list.
//
// Main thread only.
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaInsights.h"

#include <QObject>
#include <QSet>

namespace Pelorin {

class BetaTestingModel;

class BetaFindingBrowserModel : public QObject
{
    Q_OBJECT
public:
    enum Column { Severity, Finding, Webapp, Status, Found };

    explicit BetaFindingBrowserModel(BetaTestingModel &page, QObject *parent = nullptr);
    ~BetaFindingBrowserModel() override;

    BetaTestingModel &page() const { return m_page; }
    BetaFindingsModel &table() const { return *m_table; }
    const QList<BetaFinding> &findings() const { return m_table->findings(); }
    void setFindings(QList<BetaFinding> findings);
    // Every finding with `id` leaves the list.
    void remove(const QString &id);

    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(std::optional<QString> id);
    // The selected finding, when it is listed.
    const BetaFinding *selected() const;

    const QList<BetaInsights::SortRule> &sortOrder() const { return m_sortOrder; }
    int sortColumn() const; // the first rule's column

    const BetaProject *projectOf(const BetaFinding &finding) const;
    // The first finding of the owner's list whose id is among `ids`.
    std::optional<BetaFinding> actedOn(const QSet<QString> &ids) const;
    // Its run, with the webapp's name as title when `titled` and it has a webapp.
    void openRun(const BetaFinding &finding, bool titled);

Q_SIGNALS:
    void findingsChanged(); // reset, edited or removed
    void selectionChanged();
    void sortChanged();

private:
    BetaTestingModel &m_page;
    BetaFindingsModel *m_table;
    std::optional<QString> m_selection;
    QList<BetaInsights::SortRule> m_sortOrder { { BetaInsights::SortRule::Key::Severity,
        Qt::AscendingOrder } };
};

} // namespace Pelorin
