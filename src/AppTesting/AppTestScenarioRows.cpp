/*
 * Turns the page model's scenarios and its open draft into rows, and carries sorting and step
 * edits back to the page. Both models keep a copy of the page's list and, at the same row numbers,
 * the prepared texts, so the two are rebuilt together. Sorting is handed to the page, whose signal
 * brings the new order back through reload. A step edit is written to the model's copy and then to
 * the draft; the draftChanged that follows finds no difference in sync, and the edit sends its own
 * row signals.
 */
#include "AppTesting/AppTestScenarioRows.h"

#include "AppTesting/AppTestScenariosModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "TestingKit/TestingRoles.h"

#include <algorithm>

namespace Pelorin {

// ---- the library table ----

AppTestScenariosTableModel::AppTestScenariosTableModel(AppTestScenariosModel &page, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_rows(page.visible())
{
    connect(&page, &AppTestScenariosModel::scenariosChanged, this, &AppTestScenariosTableModel::reload);
    connect(&page, &AppTestScenariosModel::filtersChanged, this, &AppTestScenariosTableModel::reload);
    makeShown();
}

// Keeps m_shown row for row with m_rows, as data() reads both by one index, so it must run after a
// change of m_rows and before views are told. A scenario on /checkout in the suite Smoke that is
// disabled and archived gets the detail "/checkout · Smoke · Disabled · Archived"; without a suite
// the route stands alone.
void AppTestScenariosTableModel::makeShown()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (const AppTestSavedScenario &s : m_rows) {
        ShownText detail = s.suiteName.isEmpty() ? s.route.row()
                                                 : OutsideText::rowText(OutsideText::sentence(
                                                     QStringLiteral("%1 \u00B7 %2"), s.route, s.suiteName));
        QString flags;
        if (!s.isEnabled)
            flags += QStringLiteral(" \u00B7 Disabled");
        if (s.isArchived)
            flags += QStringLiteral(" \u00B7 Archived");
        if (!flags.isEmpty())
            detail = OutsideText::sentence(QStringLiteral("%1%2"), detail, OutsideText::Ours { flags });
        m_shown.append(
            { s.name.isEmpty() ? ShownText::ours(QStringLiteral("Untitled")) : s.name.row(), detail });
    }
}

void AppTestScenariosTableModel::reload()
{
    QList<AppTestSavedScenario> rows = m_page.visible();
    // A signal that leaves the visible rows as they were ends here, because a reset would drop the
    // views' selection.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    makeShown();
    endResetModel();
}

int AppTestScenariosTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppTestScenariosTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString AppTestScenariosTableModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id.wire() : QString();
}

int AppTestScenariosTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id)
            return row;
    }
    return -1;
}

QVariant AppTestScenariosTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ScenarioColumn:
        return QStringLiteral("Scenario");
    case PriorityColumn:
        return QStringLiteral("Priority");
    case StepsColumn:
        return QStringLiteral("Steps");
    default:
        return {};
    }
}

// Moves no row itself: setSort stores the order in the page, filtersChanged comes back into
// reload, and the rows arrive already sorted by visible(). The test keeps the Steps column from
// being taken for Priority below.
void AppTestScenariosTableModel::sort(int column, Qt::SortOrder order)
{
    if (!isSortable(column))
        return;
    m_page.setSort({ column == ScenarioColumn ? AppTestScenariosModel::SortColumn::Name
                                              : AppTestScenariosModel::SortColumn::Priority,
        order });
}

QVariant AppTestScenariosTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AppTestSavedScenario &s = m_rows[index.row()];
    switch (role) {
    case TestingRoles::Id:
        return s.id.wire();
    case TestingRoles::Pinned:
        return index.column() == ScenarioColumn && s.isPinned;
    case TestingRoles::Faint:
        return index.column() == ScenarioColumn && !s.isEnabled;
    case TestingRoles::Detail: {
        if (index.column() != ScenarioColumn)
            return {};
        return m_shown[index.row()].detail;
    }
    case TestingRoles::Capsule:
        return index.column() == PriorityColumn;
    case TestingRoles::Tint:
        if (index.column() == PriorityColumn)
            return int(RunStatus::color(s.priority.wire()));
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case ScenarioColumn:
            return m_shown[index.row()].name;
        case PriorityColumn:
            // A priority of the runner's own shows its bounded start.
            return capitalised(s.priority.row());
        case StepsColumn:
            return QString::number(s.steps.size());
        }
        return {};
    default:
        return {};
    }
}

// ---- the draft's steps ----

AppTestStepsModel::AppTestStepsModel(AppTestScenariosModel &page, QObject *parent)
    : QAbstractListModel(parent)
    , m_page(page)
{
    // draftChanged tells only of later changes, so a draft that is already open is taken here.
    if (page.draft())
        m_steps = page.draft()->steps;
    makeShown();
    connect(&page, &AppTestScenariosModel::draftChanged, this, &AppTestStepsModel::sync);
}

AppTestStepsModel::Shown AppTestStepsModel::shownOf(const AppTestStepDraft &step)
{
    // A step without a description is titled by its action, so one made by add() shows its action
    // until it is described.
    return { step.description.isEmpty() ? title(step.action) : step.description.row(), summary(step) };
}

void AppTestStepsModel::makeShown()
{
    m_shown.clear();
    m_shown.reserve(m_steps.size());
    for (const AppTestStepDraft &step : m_steps)
        m_shown.append(shownOf(step));
}

// Brings in changes of the draft made outside this model. The same ids in the same order count as
// edits of single rows, so views keep their selection; anything else, such as another scenario
// being opened, resets the list.
void AppTestStepsModel::sync()
{
    QList<AppTestStepDraft> steps = m_page.draft() ? m_page.draft()->steps : QList<AppTestStepDraft> {};
    if (steps == m_steps)
        return;
    const bool sameRows = steps.size() == m_steps.size()
        && std::ranges::equal(steps, m_steps, [](const auto &a, const auto &b) { return a.id == b.id; });
    if (!sameRows) {
        // Taken before the list changes: m_selection keeps its id through a reset, but that id may
        // stop matching a step, or match one again.
        const bool hadSelection = selectedStep().has_value();
        beginResetModel();
        m_steps = std::move(steps);
        makeShown();
        endResetModel();
        if (hadSelection != selectedStep().has_value())
            Q_EMIT selectionChanged();
        return;
    }
    for (int row = 0; row < m_steps.size(); ++row) {
        if (m_steps[row] != steps[row]) {
            m_steps[row] = steps[row];
            m_shown[row] = shownOf(m_steps[row]);
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
}

// Hands an edit to the page. m_steps is set before setDraft because setDraft emits draftChanged at
// once; sync would otherwise see a difference and start a reset inside the caller's open insert,
// remove or move.
void AppTestStepsModel::apply(QList<AppTestStepDraft> steps)
{
    m_steps = std::move(steps);
    makeShown();
    if (!m_page.draft())
        return;
    AppTestSavedScenario draft = *m_page.draft();
    draft.steps = m_steps;
    m_page.setDraft(draft);
}

int AppTestStepsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

Qt::ItemFlags AppTestStepsModel::flags(const QModelIndex &index) const
{
    // The root takes drops and the steps do not, so a dragged step lands between rows and not on
    // another step.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QVariant AppTestStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_steps.size())
        return {};
    const AppTestStepDraft &step = m_steps[index.row()];
    switch (role) {
    case IdRole:
        return step.id;
    case PositionRole:
        return index.row() + 1;
    case SymbolRole:
        return symbol(step.action.wire());
    case SummaryRole:
        return m_shown[index.row()].summary;
    case Qt::DisplayRole:
        return m_shown[index.row()].title;
    default:
        return {};
    }
}

// destinationChild counts rows as they stand before the move, as Qt defines it. Moving row 0 of A
// B C D to 3 takes A out, lowers the target to 2 and gives B C A D; a move upwards needs no
// lowering. A target within the moved rows or at either edge would change nothing and is refused,
// as are moveUp on the first row (target -1) and moveDown on the last (source past the end).
bool AppTestStepsModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
    const QModelIndex &destinationParent, int destinationChild)
{
    const int size = int(m_steps.size());
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > size || destinationChild < 0 || destinationChild > size
        || (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    QList<AppTestStepDraft> steps = m_steps;
    const QList<AppTestStepDraft> moved = steps.mid(sourceRow, count);
    steps.remove(sourceRow, count);
    const int to = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        steps.insert(to + i, moved[i]);
    apply(std::move(steps));
    endMoveRows();
    // Positions are shown in every row.
    Q_EMIT dataChanged(index(0), index(size - 1), { PositionRole });
    return true;
}

bool AppTestStepsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > m_steps.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    QList<AppTestStepDraft> steps = m_steps;
    steps.remove(row, count);
    apply(std::move(steps));
    endRemoveRows();
    // When the last rows were removed, no later step changed its position and index(row) would be
    // invalid.
    if (row < m_steps.size())
        Q_EMIT dataChanged(index(row), index(int(m_steps.size()) - 1), { PositionRole });
    return true;
}

int AppTestStepsModel::rowOf(const QUuid &id) const
{
    for (int row = 0; row < m_steps.size(); ++row) {
        if (m_steps[row].id == id)
            return row;
    }
    return -1;
}

void AppTestStepsModel::setSelection(std::optional<QUuid> id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

std::optional<AppTestStepDraft> AppTestStepsModel::selectedStep() const
{
    const int row = m_selection ? rowOf(*m_selection) : -1;
    if (row < 0)
        return std::nullopt;
    return m_steps[row];
}

void AppTestStepsModel::add(const QString &action)
{
    AppTestStepDraft step;
    step.action = Outside(action);
    step.description = {};
    const int selected = m_selection ? rowOf(*m_selection) : -1;
    // With steps A B C and B selected the new step gets row 2, between B and C; with no step
    // selected it gets row 3, the end.
    const int row = selected >= 0 ? selected + 1 : int(m_steps.size());
    beginInsertRows({}, row, row);
    QList<AppTestStepDraft> steps = m_steps;
    steps.insert(row, step);
    apply(std::move(steps));
    endInsertRows();
    if (row + 1 < m_steps.size())
        Q_EMIT dataChanged(index(row + 1), index(int(m_steps.size()) - 1), { PositionRole });
    // Selected only after the insert has ended, so that a listener to selectionChanged finds the
    // step in the list.
    setSelection(step.id);
}

void AppTestStepsModel::remove(const QUuid &id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    removeRows(row, 1);
    // The row now names the step that moved up. Removing B from A B C leaves C at row 1, and C is
    // selected; removing C next leaves row 1 past the end, so A, the last, is selected.
    if (row < m_steps.size())
        setSelection(m_steps[row].id);
    else if (!m_steps.isEmpty())
        setSelection(m_steps.last().id);
    else
        setSelection(std::nullopt);
}

void AppTestStepsModel::duplicate(int row)
{
    if (row < 0 || row >= m_steps.size())
        return;
    AppTestStepDraft copy = m_steps[row];
    // Steps are found by id for selection, edits and removal; with a shared id rowOf would stop at
    // the original and never reach the copy.
    copy.id = QUuid::createUuid();
    beginInsertRows({}, row + 1, row + 1);
    QList<AppTestStepDraft> steps = m_steps;
    steps.insert(row + 1, copy);
    apply(std::move(steps));
    endInsertRows();
    Q_EMIT dataChanged(index(row + 1), index(int(m_steps.size()) - 1), { PositionRole });
}

// Finds the step by id and not by row, so an edit still lands on its step after a move, and one
// for a step that is gone is ignored. It sends dataChanged itself because sync sees no difference
// after apply.
void AppTestStepsModel::setStep(const AppTestStepDraft &step)
{
    const int row = rowOf(step.id);
    if (row < 0 || m_steps[row] == step)
        return;
    QList<AppTestStepDraft> steps = m_steps;
    steps[row] = step;
    apply(std::move(steps));
    Q_EMIT dataChanged(index(row), index(row));
}

QString AppTestStepsModel::title(const QString &action)
{
    return titleCased(action, u'_');
}

QString AppTestStepsModel::title(const Outside &action)
{
    return titleCased(action, u'_');
}

// Some tests want the whole name and others only its start: "wait" alone gets the hourglass, while
// any action starting with "assert" gets the checkmark. An action that no test knows gets the
// gear.
QString AppTestStepsModel::symbol(const QString &action)
{
    if (action == u"navigate" || action == u"open_tab" || action == u"wait_for_navigation")
        return QStringLiteral("arrow.right.circle");
    if (action == u"click" || action == u"hover")
        return QStringLiteral("cursorarrow.click");
    if (action == u"type")
        return QStringLiteral("keyboard");
    if (action == u"select_option")
        return QStringLiteral("list.bullet");
    if (action == u"upload_file")
        return QStringLiteral("arrow.up.doc");
    if (action == u"wait")
        return QStringLiteral("hourglass");
    if (action == u"scroll")
        return QStringLiteral("arrow.up.and.down");
    if (action.startsWith(u"verify") || action.startsWith(u"assert"))
        return QStringLiteral("checkmark.circle");
    if (action.startsWith(u"check"))
        return QStringLiteral("stethoscope");
    if (action == u"api_request" || action == u"mock_response")
        return QStringLiteral("network");
    if (action.startsWith(u"ai_"))
        return QStringLiteral("sparkles");
    return QStringLiteral("gearshape");
}

ShownText AppTestStepsModel::summary(const AppTestStepDraft &step)
{
    // Each part in its own isolate: a selector starting right to left would otherwise carry the
    // separators and the value after it into its own order.
    QList<Outside> parts;
    // Empty parts are skipped so that no separator stands alone: click without a selector but with
    // the value 3 reads "click · 3".
    for (const Outside &part : { step.action, step.selector, step.value }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return OutsideText::rowText(OutsideText::joined(parts, QStringLiteral(" \u00B7 ")));
}

} // namespace Pelorin
