#pragma once
// The item models of the scenario library: the table of the page model's visible scenarios, keyed
// by id (columns Scenario, Priority, Steps), and the steps of the draft, keyed by step id, with the
// step list's selection. Both read and write the page model: the steps model applies every edit to
// the page's draft, so the dirty test sees it at once. Widget-free; main thread.
#include "Shared/ShownText.h"
#include "TestingKit/AppTestScenarios.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QUuid>
#include <optional>

namespace Pelorin {

class AppTestScenariosModel;

class AppTestScenariosTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ScenarioColumn, PriorityColumn, StepsColumn, ColumnCount };
    // The cells carry TestingRoles: Id, Pinned, Detail ("/checkout · Smoke · Disabled"), Faint for
    // a disabled scenario, Capsule and Tint for the priority.
    explicit AppTestScenariosTableModel(AppTestScenariosModel &page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

    QString idAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown
    static bool isSortable(int column) { return column == ScenarioColumn || column == PriorityColumn; }

private:
    void reload();
    void makeShown();

    // What the Scenario column draws, made once when the rows are set.
    struct Shown
    {
        ShownText name;
        ShownText detail;
    };

    AppTestScenariosModel &m_page;
    QList<AppTestSavedScenario> m_rows;
    QList<Shown> m_shown;
};

class AppTestStepsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid
        PositionRole, // from 1
        SymbolRole,
        SummaryRole, // "click · #pay · 3"
    };

    explicit AppTestStepsModel(AppTestScenariosModel &page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
        const QModelIndex &destinationParent, int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    const QList<AppTestStepDraft> &steps() const { return m_steps; }
    int rowOf(const QUuid &id) const; // -1 when no step has it

    // The selected step's id; one that matches no step counts as none.
    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(std::optional<QUuid> id);
    std::optional<AppTestStepDraft> selectedStep() const;

    // A new step of `action` right after the selected one (else last), then selected.
    void add(const QString &action);
    // Removes the step; the selection moves to the step that took its place, else the last, else none.
    void remove(const QUuid &id);
    // A copy with a new id right after the step; the selection stays.
    void duplicate(int row);
    void moveUp(int row) { moveRows({}, row, 1, {}, row - 1); }
    void moveDown(int row) { moveRows({}, row + 1, 1, {}, row); }
    // The inspector's edits of one step.
    void setStep(const AppTestStepDraft &step);

    // "wait_for_navigation" → "Wait For Navigation".
    static QString title(const QString &action);
    static QString title(const Outside &action); // one of the runner's own: its bounded start
    static QString symbol(const QString &action);
    // The row's second line: the action, selector and value present, each isolated, bounded.
    static ShownText summary(const AppTestStepDraft &step);

Q_SIGNALS:
    void selectionChanged();

private:
    // What a step row draws, made once when the steps are set.
    struct Shown
    {
        QString title;
        ShownText summary;
    };
    static Shown shownOf(const AppTestStepDraft &step);
    void makeShown();
    void sync();
    void apply(QList<AppTestStepDraft> steps);

    AppTestScenariosModel &m_page;
    QList<AppTestStepDraft> m_steps;
    QList<Shown> m_shown;
    std::optional<QUuid> m_selection;
};

} // namespace Pelorin
