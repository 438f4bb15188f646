#pragma once
// The supervisor's output ring as a list model, oldest line first: one row per line of the ring.
// The ring only says "changed", so the model works out what happened from the ids (which grow by
// one per stored line): lines dropped at the front, lines added at the end, or everything gone.
// Views and proxies get fine-grained row signals, never a reset for ordinary traffic.
//
// Main thread only. The ring must outlive the model.
#include "Runner/LogBuffer.h"

#include <QAbstractListModel>
#include <optional>

namespace Pelorin {

class RunnerLogModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TextRole = Qt::DisplayRole,
        IdRole = Qt::UserRole + 1,
        DateRole,
        StreamRole, // int(LogStream)
    };

    explicit RunnerLogModel(const LogBuffer &ring, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The line of `row`, or null for a row the ring no longer holds; valid until the ring changes.
    const LogLine *line(int row) const;
    // The id of the ring's newest line; none while it is empty.
    std::optional<qint64> newestId() const { return m_newest; }
    // The row count and the first row's id agree with the ring.
    bool isConsistent() const;

Q_SIGNALS:
    // The ring's newest line changed (a line arrived, or the ring was emptied), after the rows
    // were updated. Not emitted for what the ring held when the model was made.
    void newestChanged();

private:
    void sync();
    qsizetype ringIndex(int row) const;

    const LogBuffer &m_ring;
    int m_rows = 0;
    qint64 m_firstId = 0; // id of row 0 while m_rows > 0
    std::optional<qint64> m_newest;
};

} // namespace Pelorin
