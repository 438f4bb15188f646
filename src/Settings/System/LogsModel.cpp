#include "Settings/System/LogsModel.h"

#include "AppModel/AppModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/AllOf.h"
#include "Shared/Clock.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

using LogsReply = std::expected<std::optional<JSONValue>, RunnerError>;

LogsModel::LogsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

LogsModel::~LogsModel()
{
    m_following.cancel();
}

void LogsModel::setLevel(const QString &level)
{
    if (level == m_level)
        return;
    m_level = level;
    Q_EMIT changed();
}

QStringList LogsModel::sortedFiles() const
{
    QStringList files = m_files;
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return b < a; });
    return files;
}

std::optional<QString> LogsModel::logDir() const
{
    if (!m_currentLog)
        return std::nullopt;
    return QFileInfo(*m_currentLog).path();
}

void LogsModel::setLines(int lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    Q_EMIT changed();
    detach(refreshTail());
}

void LogsModel::setFollow(bool follow)
{
    if (follow == m_follow)
        return;
    m_follow = follow;
    m_following.cancel();
    m_following = CancellationSource();
    if (follow)
        detach(
            sysRepeat(m_app.clock(), followInterval, m_following.token(), [this] { return refreshTail(); }));
    Q_EMIT changed();
}

QString LogsModel::filesTitle(qsizetype count)
{
    return count == 1 ? tr("1 file") : tr("%1 files").arg(count);
}

QString LogsModel::copiedNotice(const QString &tail)
{
    const qsizetype count = tail.split(u'\n', Qt::SkipEmptyParts).size();
    return count == 1 ? tr("Copied 1 line") : tr("Copied %1 lines").arg(count);
}

std::optional<QString> LogsModel::revealPath(const QString &name)
{
    const auto dir = logDir();
    if (!dir)
        return std::nullopt;
    // A runner-given name joins the folder only as one plain segment.
    const bool plain = !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(0));
    const QString path = QDir(*dir).filePath(name);
    if (plain && QFileInfo::exists(path))
        return path;
    m_state->setError(tr("%1 isn't on this computer (the runner may be running elsewhere).")
                          .arg(OutsideText::isolated(name)));
    return std::nullopt;
}

HttpRequest LogsModel::tailRequest(CancellationToken cancel) const
{
    HttpRequest request = sysRequest("GET", UrlPath("/config/logs/tail"), std::nullopt, std::move(cancel));
    request.query = { { QStringLiteral("lines"), QString::number(m_lines) } };
    return request;
}

QCoro::Task<> LogsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> LogsModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    const HttpRequest tail = tailRequest({});
    // The configuration is awaited first; a 404 there only means no configuration file yet.
    std::vector<CallMaker<std::optional<JSONValue>, RunnerError>> calls {
        [client](CancellationToken token) {
            return sysSendOptional(
                client, sysRequest("GET", UrlPath("/config/safety"), std::nullopt, token), 404);
        },
        [client](CancellationToken token) {
            return sysSendOptional(
                client, sysRequest("GET", UrlPath("/config/logs"), std::nullopt, token), 0);
        },
        [client, tail](CancellationToken token) {
            HttpRequest request = tail;
            request.cancel = token;
            return sysSendOptional(client, std::move(request), 0);
        },
    };
    auto all = allOf(std::move(calls), cancel, 2);
    const std::vector<LogsReply> outcomes = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    const LogsReply &config = outcomes[0];
    if (!config)
        co_return std::unexpected(PaneError(config.error()));
    if (*config) {
        m_levelAvailable = true;
        m_level = (**config)["logging"]["level"].string().value_or(QStringLiteral("info"));
        m_savedLevel = m_level;
    } else {
        m_levelAvailable = false;
    }
    const LogsReply &list = outcomes[1];
    if (!list) {
        Q_EMIT changed();
        co_return std::unexpected(PaneError(list.error()));
    }
    const JSONValue listed = list->value_or(JSONValue());
    m_files = listed["files"].stringArray();
    m_currentLog = listed["currentLog"].string();
    const LogsReply &tailed = outcomes[2];
    m_tail = tailed ? tailed->value_or(JSONValue())["content"].string().value_or(QString()) : QString();
    Q_EMIT changed();
    co_return PaneResult();
}

QCoro::Task<> LogsModel::refreshTail()
{
    QPointer self(this);
    auto request = tailRequest({});
    auto reply = co_await sysRefresh(m_app, std::move(request));
    if (!self || !reply)
        co_return;
    const QString tail = (*reply)["content"].string().value_or(QString());
    if (tail == m_tail)
        co_return;
    m_tail = tail;
    Q_EMIT changed();
}

void LogsModel::saveLevel()
{
    const QString level = m_level;
    m_state->start(QStringLiteral("level"), tr("Log level set to %1.").arg(level),
        [this, level](RunnerClient client, CancellationToken cancel) {
            return levelOperation(std::move(client), cancel, level);
        });
}

QCoro::Task<PaneResult> LogsModel::levelOperation(
    RunnerClient client, CancellationToken cancel, QString level)
{
    QPointer self(this);
    auto request = sysRequest("PUT", UrlPath("/config/logging"),
        JSONValue::object({ { QStringLiteral("level"), JSONValue(level) } }), cancel);
    auto reply = co_await client.send(std::move(request));
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    m_savedLevel = level;
    Q_EMIT changed();
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_LogsModel.cpp"
