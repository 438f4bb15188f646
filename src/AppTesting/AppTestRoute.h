#pragma once
// A page pushed over the App Testing project list: a project's runs, one run's detail, a run's
// report, a project's saved scenarios, the analytics (on a project or none) and the comparison of
// two runs. Routes are values: a project route keeps the record it was pushed with, so a renamed or
// deleted project does not change it. A run's title is a name as it came (a project's); the page
// that shows it bounds it there.
#include "Shared/Outside.h"
#include "TestingKit/AppTestRecords.h"

#include <QMetaType>
#include <QVariant>
#include <optional>

namespace Pelorin {

struct AppTestRoute
{
    enum class Kind { Project, Run, Report, Scenarios, Analytics, Compare };
    Kind kind = Kind::Project;
    AppTestProject project; // Project, Scenarios
    QString id; // Run, Report: the run id; Compare: the project id
    std::optional<Outside> title; // Run, Report
    std::optional<QString> projectId; // Analytics; Run: the project the title names
    QString runA; // Compare
    QString runB;

    static AppTestRoute projectRuns(AppTestProject project) { return { Kind::Project, std::move(project) }; }
    static AppTestRoute run(
        QString id, std::optional<Outside> title = {}, std::optional<QString> titleProject = {})
    {
        return { Kind::Run, {}, std::move(id), std::move(title), std::move(titleProject) };
    }
    static AppTestRoute report(QString runId, std::optional<Outside> title = {})
    {
        return { Kind::Report, {}, std::move(runId), std::move(title) };
    }
    static AppTestRoute scenarios(AppTestProject project) { return { Kind::Scenarios, std::move(project) }; }
    static AppTestRoute analytics(std::optional<QString> projectId = {})
    {
        return { Kind::Analytics, {}, {}, {}, std::move(projectId) };
    }
    static AppTestRoute compare(QString projectId, QString runA, QString runB)
    {
        return { Kind::Compare, {}, std::move(projectId), {}, {}, std::move(runA), std::move(runB) };
    }

    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static std::optional<AppTestRoute> fromVariant(const QVariant &value)
    {
        if (value.metaType() != QMetaType::fromType<AppTestRoute>())
            return std::nullopt;
        return value.value<AppTestRoute>();
    }

    // Whether `project` is part of the route: a route of another kind holds an empty record, a new
    // row each time.
    bool holdsProject() const { return kind == Kind::Project || kind == Kind::Scenarios; }

    friend bool operator==(const AppTestRoute &a, const AppTestRoute &b)
    {
        return a.kind == b.kind && (!a.holdsProject() || a.project == b.project) && a.id == b.id
            && a.title == b.title && a.projectId == b.projectId && a.runA == b.runA && a.runB == b.runB;
    }
};

inline size_t qHash(const AppTestRoute &route, size_t seed = 0)
{
    return qHashMulti(seed, int(route.kind), route.holdsProject() ? qHash(route.project) : 0, route.id,
        route.title.value_or(Outside()), route.title.has_value(), route.projectId.value_or(QString()),
        route.projectId.has_value(), route.runA, route.runB);
}

} // namespace Pelorin
