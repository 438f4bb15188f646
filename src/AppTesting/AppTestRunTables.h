#pragma once
// The run page's two lists and the runs page's table as item models over its state: the results table (the
// filtered and sorted results, kept in place as live results arrive: an appended result is inserted at its
// place, a replaced one moves to its new place, only a load resets) and the live steps, most
// advanced first. Main thread.
#include "AppTesting/AppTestRunDetailModel.h"
#include "Shared/ShownText.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

namespace Pelorin {

class AppTestRunsModel;

class AppTestResultsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { StatusColumn, ScenarioColumn, StepsColumn, TimeColumn, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 100,
        StatusRole, // the status word
        FlakyRole, // flips, when 1 or more
    };

    explicit AppTestResultsTableModel(AppTestRunDetailModel &page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override; // the page's sort; "Steps" does not sort

    QString idAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown
    static QString stepsText(const AppTestResult &result); // "3/5"

private:
    void rebuild();
    qsizetype placeOf(qsizetype index) const; // where results()[index] goes among the rows
    void appended(qsizetype index);
    void replaced(qsizetype index);

    // What a result's Scenario cell draws, made when the result is set.
    struct Shown
    {
        ShownText name;
        ShownText viewport;
    };
    static Shown shownOf(const AppTestResult &result);
    void makeShown(qsizetype index);

    AppTestRunDetailModel &m_page;
    QList<qsizetype> m_rows; // indices into the page's results, in the shown order
    QList<Shown> m_shown; // by index into the page's results
};

class AppTestLiveStepsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        StatusRole = Qt::UserRole + 100,
        DetailRole, // "<scenario> · step <n> · <action>"
        ErrorRole,
    };

    explicit AppTestLiveStepsModel(AppTestRunDetailModel &page, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    AppTestRunDetailModel &m_page;
    qsizetype m_count = 0;
};

// The runs page's table: the project's runs in the page's sort, rebuilt when they change; only the
// Duration cells of active runs change on their own, once a second.
class AppTestRunsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        StatusColumn,
        StartedColumn,
        EnvironmentColumn,
        ScenariosColumn,
        PassRateColumn,
        DurationColumn,
        TriggerColumn,
        ColumnCount
    };
    enum Role {
        IdRole = Qt::UserRole + 100,
        StatusRole,
        DryRunRole,
        NotesRole, // the notes, when not empty
        PhaseRole, // an active run's phase detail
        FailedRole, // failed scenarios, when 1 or more
        PassRateRole, // passed over total (a running run: over those finished); none without any
        PassRateTintRole, // its NamedColor's integer; none (neutral) while the run goes on
    };

    AppTestRunsTableModel(AppTestRunsModel &page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override; // "Pass Rate" does not sort

    QString idAt(int row) const;
    int rowOf(const QString &id) const;
    static int columnOf(int sortColumn);
    // The Duration cells of the active runs changed: the clock moved.
    void tick();

private:
    void rebuild();

    AppTestRunsModel &m_page;
    QList<AppTestRun> m_rows;
};

} // namespace Pelorin
