#pragma once
// The rows of the step outline: the nested step tree of a document as one flat, indented list of
// step rows, a header row per child slot of a step and one end row under the top-level steps. Row
// ids are stable while a step keeps its path ("<key>", "slot|<parent>|<token>", "end|root|steps").
// Steps drag as their path key (text/plain) and every row takes drops; a drop whose text is no path
// key is refused. Main thread.
#include "Shared/JSONValue.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WFValidator.h"

#include <QAbstractListModel>
#include <QHash>
#include <functional>

namespace Pelorin {

class WFOutlineModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Row
    {
        enum class Kind { Step, Slot, End };
        Kind kind = Kind::Step;
        WFStepPath path; // Step: the step; Slot: the owning step
        JSONValue step; // Step only
        WFSlot slot = WFSlot::steps(); // Slot and End
        qsizetype count = 0; // Slot: steps in it
        int depth = 0; // Slot and End
        QString id;
        std::optional<WFIssue::Severity> worst; // Step: the worst of error and warning
        QString issueText; // Step: every message of its issues, one a line
    };
    enum Roles { IdRole = Qt::UserRole + 1, KindRole };

    // Called with (moved, before, parent, slot) for a drop.
    using MoveHandler = std::function<void(const WFStepPath &, const std::optional<WFStepPath> &,
        const std::optional<WFStepPath> &, const WFSlot &)>;

    explicit WFOutlineModel(QObject *parent = nullptr);

    // Rebuilds the rows (a model reset) from the document and the issues.
    void setDocument(const JSONValue &document, const QList<WFIssue> &issues);
    void setMoveHandler(MoveHandler handler) { m_onMove = std::move(handler); }

    static QList<Row> rowsOf(const JSONValue &document, const QList<WFIssue> &issues);
    static bool hasSteps(const JSONValue &document);
    const QList<Row> &rows() const { return m_rows; }
    const Row *row(int index) const;
    int rowOf(const QString &id) const { return m_index.value(id, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) override;
    // The drop of text `text` onto row `target`; false when refused.
    bool drop(const QString &text, int target);

private:
    QList<Row> m_rows;
    QHash<QString, int> m_index;
    bool m_hasSteps = false;
    MoveHandler m_onMove;
};

} // namespace Pelorin
