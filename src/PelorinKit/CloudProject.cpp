/*
 * Converts projects, test suites and their request and reply bodies between cloud JSON and
 * structs. Each record has a decode() that pulls its keys from a CloudDecoder and an encode() that
 * writes the same keys through CloudEncoder, so a renamed key must change in both and in the
 * header's field table. The reply types hold one record or a list under a single key and leave the
 * inner fields to that record's own type.
 */
#include "PelorinKit/CloudProject.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

CloudProject CloudProject::decode(CloudDecoder &d)
{
    CloudProject project;
    project.id = d.required<QString>(QStringLiteral("id"));
    project.name = d.required<QString>(QStringLiteral("name"));
    // An absent description stays nullopt, while an empty one is kept as a value holding "". The
    // text turns from QString into the member's Outside type on assignment.
    project.description = d.optional<QString>(QStringLiteral("description"));
    project.createdAt = d.required<QDateTime>(QStringLiteral("createdAt"));
    project.updatedAt = d.required<QDateTime>(QStringLiteral("updatedAt"));
    return project;
}

PELORIN_DEFINE_CLOUD_DECODE(CloudProject)

JSONValue CloudProject::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("description"), description)
        .field(QStringLiteral("createdAt"), createdAt)
        .field(QStringLiteral("updatedAt"), updatedAt)
        .object();
}

size_t qHash(const CloudProject &p, size_t seed)
{
    // Mixes in every field, not the id alone, so two copies of a project with different updatedAt
    // values normally hash apart. Equal records must hash equal, so a field that equality ignores
    // may not appear here.
    return Internal::hashFields(seed, p.id, p.name, p.description, p.createdAt, p.updatedAt);
}

ProjectsResponse ProjectsResponse::decode(CloudDecoder &d)
{
    return ProjectsResponse { d.requiredArray<CloudProject>(QStringLiteral("projects")) };
}

PELORIN_DEFINE_CLOUD_DECODE(ProjectsResponse)

JSONValue ProjectsResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("projects"), projects).object();
}

ProjectResponse ProjectResponse::decode(CloudDecoder &d)
{
    return ProjectResponse { d.required<CloudProject>(QStringLiteral("project")) };
}

PELORIN_DEFINE_CLOUD_DECODE(ProjectResponse)

JSONValue ProjectResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("project"), project).object();
}

CreateProjectRequest CreateProjectRequest::decode(CloudDecoder &d)
{
    CreateProjectRequest request;
    request.name = d.required<QString>(QStringLiteral("name"));
    request.description = d.optional<QString>(QStringLiteral("description"));
    return request;
}

PELORIN_DEFINE_CLOUD_DECODE(CreateProjectRequest)

JSONValue CreateProjectRequest::encode() const
{
    // With name "Web" and no description the body holds only the name; with an empty description
    // it also holds "description": "".
    return CloudEncoder()
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("description"), description)
        .object();
}

AppTestSuite AppTestSuite::decode(CloudDecoder &d)
{
    AppTestSuite suite;
    suite.id = d.required<QString>(QStringLiteral("id"));
    suite.name = d.required<QString>(QStringLiteral("name"));
    suite.description = d.optional<QString>(QStringLiteral("description"));
    suite.githubRepo = d.required<QString>(QStringLiteral("githubRepo"));
    suite.defaultBranch = d.required<QString>(QStringLiteral("defaultBranch"));
    suite.totalRuns = d.required<qint64>(QStringLiteral("totalRuns"));
    // The one date that may be missing; createdAt below is required.
    suite.lastTestedAt = d.optional<QDateTime>(QStringLiteral("lastTestedAt"));
    suite.createdAt = d.required<QDateTime>(QStringLiteral("createdAt"));
    return suite;
}

PELORIN_DEFINE_CLOUD_DECODE(AppTestSuite)

JSONValue AppTestSuite::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("description"), description)
        .field(QStringLiteral("githubRepo"), githubRepo)
        .field(QStringLiteral("defaultBranch"), defaultBranch)
        .field(QStringLiteral("totalRuns"), totalRuns)
        .field(QStringLiteral("lastTestedAt"), lastTestedAt)
        .field(QStringLiteral("createdAt"), createdAt)
        .object();
}

size_t qHash(const AppTestSuite &s, size_t seed)
{
    return Internal::hashFields(seed, s.id, s.name, s.description, s.githubRepo, s.defaultBranch, s.totalRuns,
        s.lastTestedAt, s.createdAt);
}

AppTestSuitesResponse AppTestSuitesResponse::decode(CloudDecoder &d)
{
    // The suites arrive under "projects", the key ProjectsResponse also uses, so the type asked
    // for, not the key, decides how the elements are read.
    return AppTestSuitesResponse { d.requiredArray<AppTestSuite>(QStringLiteral("projects")) };
}

PELORIN_DEFINE_CLOUD_DECODE(AppTestSuitesResponse)

JSONValue AppTestSuitesResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("projects"), projects).object();
}

} // namespace Pelorin
