#pragma once
// QA projects of the cloud account, the body that creates one, and the App Testing suites synced to
// the cloud.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

struct CloudProject
{
    Outside id;
    Outside name;
    std::optional<Outside> description;
    QDateTime createdAt;
    QDateTime updatedAt;

    PELORIN_JSON_RECORD(CloudProject)
    static constexpr FieldTable fields {
        field("id", &CloudProject::id),
        field("name", &CloudProject::name),
        field("description", &CloudProject::description),
        field("createdAt", &CloudProject::createdAt),
        field("updatedAt", &CloudProject::updatedAt),
    };
};

struct ProjectsResponse
{
    QList<CloudProject> projects;

    PELORIN_JSON_RECORD(ProjectsResponse)
    static constexpr FieldTable fields {
        field("projects", &ProjectsResponse::projects),
    };
};

struct ProjectResponse
{
    CloudProject project;

    PELORIN_JSON_RECORD(ProjectResponse)
    static constexpr FieldTable fields {
        field("project", &ProjectResponse::project),
    };
};

// Texts go out unchanged: trimming and checking the user's input is the page's. An empty description
// is sent as ""; only an absent one is left out.
struct CreateProjectRequest
{
    QString name;
    std::optional<QString> description;

    PELORIN_JSON_RECORD(CreateProjectRequest)
    static constexpr FieldTable fields {
        field("name", &CreateProjectRequest::name),
        field("description", &CreateProjectRequest::description),
    };
};

struct AppTestSuite
{
    Outside id;
    Outside name;
    std::optional<Outside> description;
    Outside githubRepo;
    Outside defaultBranch;
    qint64 totalRuns = 0;
    std::optional<QDateTime> lastTestedAt;
    QDateTime createdAt;

    PELORIN_JSON_RECORD(AppTestSuite)
    static constexpr FieldTable fields {
        field("id", &AppTestSuite::id),
        field("name", &AppTestSuite::name),
        field("description", &AppTestSuite::description),
        field("githubRepo", &AppTestSuite::githubRepo),
        field("defaultBranch", &AppTestSuite::defaultBranch),
        field("totalRuns", &AppTestSuite::totalRuns),
        field("lastTestedAt", &AppTestSuite::lastTestedAt),
        field("createdAt", &AppTestSuite::createdAt),
    };
};

struct AppTestSuitesResponse
{
    QList<AppTestSuite> projects;

    PELORIN_JSON_RECORD(AppTestSuitesResponse)
    static constexpr FieldTable fields {
        field("projects", &AppTestSuitesResponse::projects),
    };
};

} // namespace Pelorin
