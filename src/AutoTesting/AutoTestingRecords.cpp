#include "AutoTesting/AutoTestingRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/TitleCase.h"

#include <QUuid>

namespace Pelorin {

size_t qHash(const AutoTestPhaseDetail &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.phase).add(p.status).add(p.startedAt).add(p.completedAt).add(p.message);
    return h.result();
}

ShownText AutoTestCreatedProject::systemLabel() const
{
    if (system == u"app-testing")
        return ShownText::ours(QStringLiteral("App Testing"));
    if (system == u"beta-testing")
        return ShownText::ours(QStringLiteral("Beta Testing"));
    if (system == u"browser-testing")
        return ShownText::ours(QStringLiteral("Browser Testing"));
    return system.row();
}

size_t qHash(const AutoTestCreatedProject &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.system).add(p.projectId).add(p.projectName).add(p.runId).add(p.runStatus).add(p.findingCount);
    return h.result();
}

AutoTestSession AutoTestSession::decode(JSONDecoder &decoder)
{
    using Wire::OrDefault;
    AutoTestSession s;
    decoder.readMember("id", s.id, Wire::RowIdForm {});
    decoder.readMember("inputUrl", s.inputUrl, OrDefault {});
    decoder.readMember("inputType", s.inputType, OrDefault {});
    decoder.readMember("githubRepo", s.githubRepo);
    decoder.readMember("detectedUrl", s.detectedUrl);
    decoder.readMember("status", s.status, OrDefault {});
    decoder.readMember("phases", s.phases, OrDefault {});
    decoder.readMember("createdProjects", s.createdProjects, OrDefault {});
    decoder.readMember("totalFindings", s.totalFindings, OrDefault {});
    decoder.readMember("criticalFindings", s.criticalFindings, OrDefault {});
    decoder.readMember("error", s.error);
    decoder.readMember("createdAt", s.createdAt, Wire::RunnerDate {});
    decoder.readMember("completedAt", s.completedAt, Wire::RunnerDate {});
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
    return titleCased(Outside(key), u'_');
}

bool AutoTestSession::isFinished(QStringView status)
{
    return status == u"completed" || status == u"failed" || status == u"stopped";
}

void AutoTestSession::apply(const JSONValue &progress, const QDateTime &now)
{
    const std::optional<QString> phase = progress["phase"].string();
    if (!phase)
        return;
    status = Outside(*phase);
    for (AutoTestPhaseDetail &entry : phases) {
        if (entry.phase != QStringView(*phase))
            continue;
        if (const auto text = progress["phaseStatus"].string())
            entry.status = Outside(*text);
        if (const auto text = progress["message"].string())
            entry.message = Outside(*text);
        break;
    }
    // A list that isn't one of created projects keeps the list the session has.
    const JSONValue created = progress["createdProjects"];
    if (!created.isNull()) {
        if (auto projects
            = JSONDecoder::decode<QList<AutoTestCreatedProject>>(created, JSONDecoder::Mode::Runner))
            createdProjects = std::move(*projects);
    }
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
    h.add(s.id.key())
        .add(s.id.isMade())
        .add(s.inputUrl)
        .add(s.inputType)
        .add(s.githubRepo)
        .add(s.detectedUrl)
        .add(s.status);
    h.add(s.phases).add(s.createdProjects).add(s.totalFindings).add(s.criticalFindings).add(s.error);
    h.add(s.createdAt).add(s.completedAt);
    return h.result();
}

} // namespace Pelorin
