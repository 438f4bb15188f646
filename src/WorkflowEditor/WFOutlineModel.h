#pragma once
// The rows of the step outline: the nested step tree of a document as one flat, indented list of
// step rows, a header row per child slot of a step and one end row under the top-level steps. Row
// ids are stable while a step keeps its path ("<key>", "slot|<parent>|<token>", "end|root|steps").
// A new document changes only the rows of the top-level steps that differ (rows inserted, removed or
// changed in place) and renumbers those after them; new issues change no rows, only the badges
// the view reads of them.
// Steps drag as their path key (text/plain) and every row takes drops; a drop whose text is no path
// key is refused. Main thread.
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WFValidator.h"

#include <QAbstractListModel>
#include <QHash>
#include <functional>
#include <optional>

namespace Pelorin {

struct WFStepKind;

class WFOutlineModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Row
    {
        enum class Kind { Step, Slot, End };
        Kind kind = Kind::Step;
        WFStepPath path; // Step: the step; Slot: the owning step
        WFSlot slot = WFSlot::steps(); // Slot and End
        qsizetype count = 0; // Slot: steps in it
        int depth = 0; // Slot and End
        // Step: what its row draws, made from the step's own texts (a loaded file's) each as a
        // row's bounded form: its kind's label or its unknown type, its one-line summary, and "#"
        // and its step id isolated (empty without one).
        struct Texts
        {
            ShownText title;
            ShownText summary;
            ShownText tag;
            const WFStepKind *kind = nullptr; // null for an unknown type
        };
        // Made the first time the row is asked for them (texts()), so a long document's rows
        // are laid out without describing every step; a new step gets a new row.
        mutable std::optional<Texts> texts;
        // "<key>", "slot|<parent key>|<token>", "end|root|steps".
        QString id() const;
        // The row itself: its texts follow from the step it names.
        friend bool operator==(const Row &a, const Row &b)
        {
            return a.kind == b.kind && a.path == b.path && a.slot == b.slot && a.count == b.count
                && a.depth == b.depth;
        }
    };
    // The issue mark of a step row, read from the issues when asked: new issues change no rows.
    struct Badge
    {
        std::optional<WFIssue::Severity> worst; // the worst of error and warning
        QString text; // every message of its issues, one a line
        friend bool operator==(const Badge &, const Badge &) = default;
    };
    // NumberRole: the place a step row shows, one-based in its list. Rows that only moved to
    // another place in the top-level list are announced with { IdRole, NumberRole }.
    enum Roles { IdRole = Qt::UserRole + 1, KindRole, NumberRole };
    // An issue as landed lists are compared: a digest of what it says and of its path below the
    // top-level step, and that step's index (-1 without a path). Lists of a few hundred issues are
    // compared without reading their texts (64 bits: equal digests are taken for the same issue).
    struct IssueKey
    {
        size_t digest = 0;
        qsizetype top = -1;
        friend bool operator==(const IssueKey &, const IssueKey &) = default;
    };
    // Pure; any thread.
    static QList<IssueKey> keysOf(const QList<WFIssue> &issues);

    // Called with (moved, before, parent, slot) for a drop.
    using MoveHandler = std::function<void(const WFStepPath &, const std::optional<WFStepPath> &,
        const std::optional<WFStepPath> &, const WFSlot &)>;

    explicit WFOutlineModel(QObject *parent = nullptr);

    // Follows a new document and its issues: the first document resets the model, later ones
    // change the rows that differ. `keys`, when given, are keysOf(issues).
    void setDocument(
        const JSONValue &document, const QList<WFIssue> &issues, const QList<IssueKey> &keys = {});
    // New issues: the badges that change.
    void setIssues(const QList<WFIssue> &issues, const QList<IssueKey> &keys = {});
    void setMoveHandler(MoveHandler handler) { m_onMove = std::move(handler); }

    static QList<Row> rowsOf(const JSONValue &document);
    static bool hasSteps(const JSONValue &document);
    const QList<Row> &rows() const { return m_rows; }
    const Row *row(int index) const;
    // Empty for a row that is not a step or has no issues.
    Badge badge(int index) const;
    // The step of a Step row in the current document; null for other rows.
    JSONValue stepAt(int index) const;
    // What a Step row draws, made once for the row; null for other rows.
    const Row::Texts *texts(int index) const;
    int rowOf(const QString &id) const;

    // Asked twice per row whenever the list lays its rows out: no virtual calls to check bounds.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override
    {
        return row >= 0 && row < m_rows.size() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                                   : QModelIndex();
    }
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
    // How the top-level steps moved in one change: those from `oldEnd` on by `by` places, those in
    // [same, oldEnd) from `newEnd` on were removed.
    struct Shift
    {
        qsizetype same = 0;
        qsizetype oldEnd = 0;
        qsizetype newEnd = 0;
        qsizetype by = 0;
    };

    void reset(const JSONValue &document, const QList<WFIssue> &issues, const QList<IssueKey> &keys);
    int stepRowOf(const WFStepPath &path) const;
    int slotRowOf(const WFStepPath &path, const WFSlot &slot) const;
    void indexTopRows();
    // Rows [first, first + count) now show the step list shifted by `by` top-level places.
    void renumber(int first, int count, qsizetype by);
    // Where the top-level step at `top` when m_placed was given is now; nothing when it was
    // removed since.
    std::optional<qsizetype> placedTop(qsizetype top) const;
    // Where the step a path of m_placed names is now; nothing when it was removed since.
    std::optional<WFStepPath> placedPath(const WFStepPath &path) const;
    // `placed` (of m_placedKeys) describes the same finding as `issue`, its step moved as it moved
    // since.
    bool samePlaced(const IssueKey &placed, const IssueKey &issue) const;
    void settleShifts();

    QList<Row> m_rows;
    QList<Badge> m_rowBadges; // of each row (empty for rows that are not steps); they move together
    QList<int> m_topRows; // the row of each top-level step
    JSONValue m_doc;
    QList<WFIssue> m_issues; // as given
    // The issues the badges were last computed from, as given then; m_shifts says how their steps
    // moved since (applied when the issues that land are compared with them, not on every edit).
    QList<WFIssue> m_placed;
    QList<IssueKey> m_placedKeys; // of m_placed, their tops as given then
    QList<Shift> m_shifts;
    bool m_started = false;
    bool m_hasSteps = false;
    MoveHandler m_onMove;
};

} // namespace Pelorin
