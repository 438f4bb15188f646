#include "RunDetail/RunAIModel.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunDetailRequests.h"
#include "Runner/RunnerClient.h"
#include "Workflows/WorkflowJSON.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace Pelorin {

namespace RunAI {

qint64 score(const JSONValue &quality)
{
    return quality["score"].intValue().value_or(0);
}

NamedColor scoreColor(const JSONValue &quality)
{
    const std::optional<double> value = quality["score"].doubleValue();
    if (!value)
        return NamedColor::Red;
    if (*value >= 80)
        return NamedColor::Green;
    if (*value >= 50)
        return NamedColor::Orange;
    return NamedColor::Red;
}

QString titleCase(const QString &text)
{
    QStringList words = QString(text).replace(u'_', u' ').split(u' ');
    for (QString &word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

QList<Dimension> dimensions(const JSONValue &quality)
{
    const JSONValue object = quality["dimensions"];
    if (!object.isObject())
        return {};
    QList<JSONValue::Member> members = object.members();
    std::stable_sort(members.begin(), members.end(),
        [](const JSONValue::Member &a, const JSONValue::Member &b) { return a.first < b.first; });
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    QList<Dimension> out;
    for (const auto &[name, value] : members) {
        const QString split = QString(name).replace(camel, QStringLiteral("\\1 \\2"));
        out.append({ titleCase(split), std::clamp(value.doubleValue().value_or(0), 0.0, 100.0),
            value.intValue().value_or(0) });
    }
    return out;
}

QString blameTitle(const JSONValue &blame)
{
    return titleCase(blame["blame"].string().value_or(QStringLiteral("unknown")));
}

std::optional<QString> confidenceText(const JSONValue &blame)
{
    const std::optional<double> confidence = blame["confidence"].doubleValue();
    if (!confidence)
        return std::nullopt;
    return u"Confidence " + Fmt::percent(confidence);
}

QList<Suggestion> suggestions(const JSONValue &items)
{
    QList<Suggestion> out;
    if (!items.isArray())
        return out;
    const auto firstText
        = [](const JSONValue &item, std::initializer_list<const char *> keys) -> std::optional<QString> {
        for (const char *key : keys)
            if (std::optional<QString> text = item[key].string())
                return text;
        return std::nullopt;
    };
    for (const JSONValue &item : items.elements()) {
        Suggestion suggestion;
        if (std::optional<QString> text = item.string())
            suggestion.title = *text;
        else if (std::optional<QString> title = firstText(item, { "title", "suggestion", "message" }))
            suggestion.title = *title;
        else
            suggestion.title = wfInline(item);
        suggestion.detail = firstText(item, { "description", "detail" });
        out.append(std::move(suggestion));
    }
    return out;
}

QString postmortemText(const JSONValue &postmortem)
{
    if (std::optional<QString> text = postmortem["postmortem"].string())
        return *text;
    return postmortem["summary"].string().value_or(QStringLiteral("No postmortem available."));
}

std::expected<JSONValue, RunnerError> read(
    const QString &section, const std::expected<JSONValue, RunnerError> &reply)
{
    if (section != u"suggestions")
        return RunnerClient::objectIn(reply, nullptr);
    if (const auto list = RunnerClient::listIn(reply, "suggestions"); !list)
        return std::unexpected(list.error());
    return reply;
}

QString analyzeLabel(const QString &section)
{
    return section == u"postmortem" ? QStringLiteral("Write Postmortem") : QStringLiteral("Analyze");
}

} // namespace RunAI

RunAIModel::RunAIModel(WFRunnerLink runner, QString runId, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
{
    for (const QString &section : RunAI::sections)
        m_tasks.insert(section, std::make_shared<TaskRunner>());
}

RunAIModel::~RunAIModel() = default;

void RunAIModel::start(const QString &runStatus)
{
    load(QStringLiteral("quality"));
    load(QStringLiteral("blame"));
    load(QStringLiteral("suggestions"));
    if (runStatus == u"failed" || runStatus == u"stopped")
        load(QStringLiteral("postmortem"));
}

void RunAIModel::load(const QString &section)
{
    const std::shared_ptr<TaskRunner> runner = m_tasks.value(section);
    if (!runner)
        return;
    m_loading.insert(section);
    Q_EMIT changed(section);
    detach(runner->start([this, section](CancellationToken cancel) { return loadTask(section, cancel); }));
}

void RunAIModel::reload()
{
    for (const QString &section : RunAI::sections)
        if (m_replies.contains(section) || m_errors.contains(section))
            load(section);
}

void RunAIModel::retryFailed()
{
    for (const QString &section : RunAI::sections)
        if (m_errors.contains(section) && !m_loading.contains(section))
            load(section);
}

QCoro::Task<> RunAIModel::loadTask(QString section, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request { .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("ai"), section }),
        .timeout = std::chrono::seconds(120),
        .cancel = cancel };
    auto reply = co_await RunDetailRequests::send(m_runner, std::move(request));
    // A newer load of this section took over: it ends the loading state.
    if (!self || cancel.isCancelled())
        co_return;
    const auto read = RunAI::read(section, reply);
    if (read) {
        m_errors.remove(section);
        m_replies.insert(section, *read);
    } else if (!WFRunner::isCancellation(read.error())) {
        m_errors.insert(section, RunDetailRequests::text(read.error()));
    }
    m_loading.remove(section);
    Q_EMIT changed(section);
}

std::optional<JSONValue> RunAIModel::reply(const QString &section) const
{
    const auto it = m_replies.constFind(section);
    return it == m_replies.cend() ? std::nullopt : std::optional<JSONValue>(*it);
}

std::optional<QString> RunAIModel::error(const QString &section) const
{
    const auto it = m_errors.constFind(section);
    return it == m_errors.cend() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace Pelorin

#include "moc_RunAIModel.cpp"
