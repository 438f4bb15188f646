#pragma once
// QA projects of the cloud account, the body that creates one, and the App Testing suites synced to
// the cloud.
#include "PelorinKit/CloudDecoder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

struct CloudProject
{
    QString id;
    QString name;
    std::optional<QString> description;
    QDateTime createdAt;
    QDateTime updatedAt;

    static CloudProject decode(CloudDecoder &decoder);
    static std::expected<CloudProject, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
    friend bool operator==(const CloudProject &, const CloudProject &) = default;
};
size_t qHash(const CloudProject &project, size_t seed = 0);

struct ProjectsResponse
{
    QList<CloudProject> projects;

    static ProjectsResponse decode(CloudDecoder &decoder);
    static std::expected<ProjectsResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct ProjectResponse
{
    CloudProject project;

    static ProjectResponse decode(CloudDecoder &decoder);
    static std::expected<ProjectResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

// Texts go out unchanged: trimming and checking the user's input is the page's. An empty description
// is sent as ""; only an absent one is left out.
struct CreateProjectRequest
{
    QString name;
    std::optional<QString> description;

    static CreateProjectRequest decode(CloudDecoder &decoder);
    static std::expected<CreateProjectRequest, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct AppTestSuite
{
    QString id;
    QString name;
    std::optional<QString> description;
    QString githubRepo;
    QString defaultBranch;
    qint64 totalRuns = 0;
    std::optional<QDateTime> lastTestedAt;
    QDateTime createdAt;

    static AppTestSuite decode(CloudDecoder &decoder);
    static std::expected<AppTestSuite, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
    friend bool operator==(const AppTestSuite &, const AppTestSuite &) = default;
};
size_t qHash(const AppTestSuite &suite, size_t seed = 0);

struct AppTestSuitesResponse
{
    QList<AppTestSuite> projects;

    static AppTestSuitesResponse decode(CloudDecoder &decoder);
    static std::expected<AppTestSuitesResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
