#include "AutoTesting/AutoTestingRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/TitleCase.h"

#include <QUuid>

namespace Pelorin {

namespace {

template<class T> QList<T> autoRecordsOf(const JSONValue &list)
{
    QList<T> records;
    if (!list.isArray())
        return records;
    records.reserve(list.count());
    for (const JSONValue &element : list.elements())
        records.append(T::fromJSON(element));
    return records;
}

} // namespace

AutoTestPhaseDetail AutoTestPhaseDetail::fromJSON(const JSONValue &json)
{
    AutoTestPhaseDetail p;
    p.phase = json["phase"].string().value_or(p.phase);
    p.status = json["status"].string().value_or(p.status);
    p.startedAt = json["startedAt"].date();
    p.completedAt = json["completedAt"].date();
    p.message = json["message"].string();
    return p;
}

size_t qHash(const AutoTestPhaseDetail &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.phase).add(p.status).add(p.startedAt).add(p.completedAt).add(p.message);
    return h.result();
}

AutoTestCreatedProject AutoTestCreatedProject::fromJSON(const JSONValue &json)
{
    AutoTestCreatedProject p;
    p.system = json["system"].string().value_or(p.system);
    p.projectId = json["projectId"].string().value_or(QString());
    p.projectName = json["projectName"].string().value_or(p.projectName);
    p.runId = json["runId"].string();
    p.runStatus = json["runStatus"].string();
    p.findingCount = json["findingCount"].intValue();
    return p;
}

QString AutoTestCreatedProject::systemLabel() const
{
    if (system == u"app-testing")
        return QStringLiteral("App Testing");
    if (system == u"beta-testing")
        return QStringLiteral("Beta Testing");
    if (system == u"browser-testing")
        return QStringLiteral("Browser Testing");
    return system;
}

size_t qHash(const AutoTestCreatedProject &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.system).add(p.projectId).add(p.projectName).add(p.runId).add(p.runStatus).add(p.findingCount);
    return h.result();
}

AutoTestSession AutoTestSession::fromJSON(const JSONValue &json)
{
    AutoTestSession s;
    s.id = json["id"].string().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    s.inputUrl = json["inputUrl"].string().value_or(QString());
    s.inputType = json["inputType"].string().value_or(s.inputType);
    s.githubRepo = json["githubRepo"].string();
    s.detectedUrl = json["detectedUrl"].string();
    s.status = json["status"].string().value_or(s.status);
    s.phases = autoRecordsOf<AutoTestPhaseDetail>(json["phases"]);
    s.createdProjects = autoRecordsOf<AutoTestCreatedProject>(json["createdProjects"]);
    s.totalFindings = json["totalFindings"].intValue().value_or(0);
    s.criticalFindings = json["criticalFindings"].intValue().value_or(0);
    s.error = json["error"].string();
    s.createdAt = json["createdAt"].date();
    s.completedAt = json["completedAt"].date();
    return s;
}

const QStringList &AutoTestSession::allPhases()
{
    static const QStringList phases { QStringLiteral("analyzing"), QStringLiteral("detecting"),
        QStringLiteral("scanning"), QStringLiteral("creating_projects"), QStringLiteral("running_tests"),
        QStringLiteral("completed") };
    return phases;
}

QString AutoTestSession::phaseLabel(const QString &key)
{
    static const std::pair<const char16_t *, const char *> labels[] {
        { u"analyzing", "Analyze input" },
        { u"detecting", "Find deployment" },
        { u"scanning", "Scan the app" },
        { u"creating_projects", "Create projects" },
        { u"running_tests", "Run tests" },
        { u"completed", "Done" },
        { u"failed", "Failed" },
        { u"stopped", "Stopped" },
    };
    for (const auto &[k, label] : labels)
        if (key == QStringView(k))
            return QString::fromUtf8(label);
    return titleCased(key, u'_');
}

bool AutoTestSession::isFinished(const QString &status)
{
    return status == u"completed" || status == u"failed" || status == u"stopped";
}

void AutoTestSession::apply(const JSONValue &progress, const QDateTime &now)
{
    const std::optional<QString> phase = progress["phase"].string();
    if (!phase)
        return;
    status = *phase;
    for (AutoTestPhaseDetail &entry : phases) {
        if (entry.phase != *phase)
            continue;
        if (const auto text = progress["phaseStatus"].string())
            entry.status = *text;
        if (const auto text = progress["message"].string())
            entry.message = *text;
        break;
    }
    const JSONValue created = progress["createdProjects"];
    if (progress.contains(u"createdProjects") && !created.isNull())
        createdProjects = autoRecordsOf<AutoTestCreatedProject>(created);
    if (isFinished(*phase) && !completedAt)
        completedAt = now;
}

QDateTime AutoTestSession::createdSortKey() const
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return createdAt.value_or(past);
}

size_t qHash(const AutoTestSession &s, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(s.id).add(s.inputUrl).add(s.inputType).add(s.githubRepo).add(s.detectedUrl).add(s.status);
    h.add(s.phases).add(s.createdProjects).add(s.totalFindings).add(s.criticalFindings).add(s.error);
    h.add(s.createdAt).add(s.completedAt);
    return h.result();
}

} // namespace Pelorin
