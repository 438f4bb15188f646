#pragma once
// The rows of the App Testing projects table: the page model's visible projects, one per row,
// identified by id. Columns are a data table; the trend, tints and flags are roles the view's
// delegates read. Widget-free; main thread.
#include "Shared/ShownText.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <functional>

namespace Pelorin {

class AppTestingModel;
struct AppTestProject;

class AppTestProjectsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ProjectColumn,
        RepositoryColumn,
        EnvironmentsColumn,
        TrendColumn,
        RunsColumn,
        ScheduleColumn,
        LastTestedColumn,
        ColumnCount
    };
    enum Role {
        IdRole = Qt::UserRole + 1,
        TrendRole, // QList<double>
        TintRole, // a NamedColor's integer, for the text or the trend
        PinnedRole,
        ArchivedRole,
        DescriptionRole,
    };

    AppTestProjectsTableModel(
        AppTestingModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

    QString idAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown
    static bool isSortable(int column);

private:
    void reload();
    void makeShown();

    // What a project's row draws of its outside texts, made when the rows are set.
    struct Shown
    {
        ShownText name;
        ShownText repository;
        ShownText description;
        ShownText environments;
        ShownText schedule;
    };

    AppTestingModel &m_page;
    std::function<QDateTime()> m_now;
    QList<AppTestProject> m_rows;
    QList<Shown> m_shown;
};

} // namespace Pelorin
