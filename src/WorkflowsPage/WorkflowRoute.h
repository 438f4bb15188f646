#pragma once
// The routes of the workflows page's stack, and the small values of the page's state: the project
// filter, the project alert's edit, an import request and the page's one-line message. Plain values
// compared field by field (a route is an element of the page's NavPath).
#include "Shared/ShownText.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/WFEditorSeed.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

namespace Pelorin {

struct WorkflowRoute
{
    enum class Kind { Run, Editor, Templates, Schedules, Analytics };
    Kind kind = Kind::Templates;
    QString runId; // Run
    WFEditorSeed seed; // Editor
    QString workflowId; // Analytics
    Outside name; // Analytics

    static WorkflowRoute run(const QString &runId);
    static WorkflowRoute editor(WFEditorSeed seed);
    static WorkflowRoute templates();
    static WorkflowRoute schedules();
    static WorkflowRoute analytics(const QString &workflowId, const Outside &name);

    friend bool operator==(const WorkflowRoute &, const WorkflowRoute &) = default;
};

// Which workflows the list shows by project.
struct WFProjectFilter
{
    enum class Kind { All, None, Project };
    Kind kind = Kind::All;
    QString id; // Project

    static WFProjectFilter all() { return {}; }
    static WFProjectFilter none() { return { Kind::None, {} }; }
    static WFProjectFilter project(const QString &id) { return { Kind::Project, id }; }
    // The project's id under Project, nothing otherwise.
    std::optional<QString> projectId() const
    {
        return kind == Kind::Project ? std::optional(id) : std::nullopt;
    }
    bool passes(const std::optional<QString> &itemProject) const;

    friend bool operator==(const WFProjectFilter &, const WFProjectFilter &) = default;
    friend size_t qHash(const WFProjectFilter &f, size_t seed = 0) noexcept
    {
        return f.kind == Kind::Project ? qHashMulti(seed, int(f.kind), f.id) : qHashMulti(seed, int(f.kind));
    }
};

// What the project name alert does: rename one project, or create one (no project).
struct ProjectEdit
{
    std::optional<WFProject> rename;

    static ProjectEdit create() { return {}; }
    static ProjectEdit renaming(WFProject project) { return { std::move(project) }; }
    QString id() const { return rename ? rename->id.key() : QStringLiteral("new"); }
    friend bool operator==(const ProjectEdit &, const ProjectEdit &) = default;
};

// One showing of the import sheet. No documents: the previous desktop app's storage.
struct WFImportRequest
{
    QUuid id = QUuid::createUuid();
    std::optional<QList<JSONValue>> docs;
    std::optional<QString> label;
    friend bool operator==(const WFImportRequest &, const WFImportRequest &) = default;
};

// The page's result strip: a success, or a warning.
struct PageMessage
{
    ShownText text;
    bool warning = false;
    friend bool operator==(const PageMessage &, const PageMessage &) = default;
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::WorkflowRoute)
Q_DECLARE_METATYPE(Pelorin::WFProjectFilter)
