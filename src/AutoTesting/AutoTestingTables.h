#pragma once
// The item models of the Auto Testing pages: the session table (ordered by the page model) and one
// session's activity lines, which follows the application's AutoTestLogStore line by line so the
// list view only appends (and drops its first row past the store's cap). Texts are plain; the roles
// are TestingRoles. Main thread.
#include "AutoTesting/AutoTestingModel.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingRowsTable.h"

#include <QAbstractListModel>

namespace Pelorin {

class AutoTestLogStore;
struct AutoTestLogEntry;

class AutoSessionsTable : public TestingRowsTable<AutoTestSession>
{
    Q_OBJECT
public:
    enum Column { Target, Status, Projects, Findings, Started, ColumnCount };

    AutoSessionsTable(AutoTestingModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    static QString findingsText(const AutoTestSession &session);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    void rebuild();

    AutoTestingModel &m_page;
    std::function<QDateTime()> m_now;
};

class AutoLogList : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { Level = Qt::UserRole + 100, Time };

    AutoLogList(AutoTestLogStore &store, QString sessionId, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void added(const QString &sessionId, bool droppedFirst);

    AutoTestLogStore &m_store;
    QString m_sessionId;
    qsizetype m_count = 0;
};

} // namespace Pelorin
