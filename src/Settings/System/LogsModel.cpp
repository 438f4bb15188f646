/*
 * Reads the runner's log level, file list and end of the current log, keeps the last good answer
 * of each part, and writes a new level back. load() asks for all three through fetch(),
 * refreshTail() for the tail alone; both store it with setTail() and report trouble through the
 * banner of m_state. m_tailError remembers the banner a failed refresh set. Coroutines that touch
 * members after a wait check a QPointer first, as the model may be gone by then.
 */
#include "Settings/System/LogsModel.h"

#include "AppModel/AppModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// The load's reads: the configuration (none before its file exists), the log files, the tail.
std::vector<HttpRequest> logsLoadRequests(HttpRequest tail)
{
    // The order is fixed: fetch() reads the outcomes by position as configuration, files and tail,
    // with matching types in sysGetEach().
    std::vector<HttpRequest> requests
        = sysGets({ QStringLiteral("/config/safety"), QStringLiteral("/config/logs") });
    requests.push_back(std::move(tail));
    return requests;
}

QString tailPart()
{
    return LogsModel::tr("current log");
}

} // namespace

LogsModel::LogsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

LogsModel::~LogsModel()
{
    // The follow loop's step captures this, so the loop has to stop before the model goes.
    m_following.cancel();
}

void LogsModel::setLevel(const QString &level)
{
    if (level == m_level)
        return;
    // Just the pick: nothing is sent until saveLevel().
    m_level = level;
    Q_EMIT changed();
}

QList<Outside> LogsModel::sortedFiles() const
{
    QList<Outside> files = m_files;
    // Sorts a copy, so m_files keeps the runner's order. As text, run-9.log comes before
    // run-10.log here, because 9 sorts above 1.
    std::sort(files.begin(), files.end(), [](const Outside &a, const Outside &b) { return b < a; });
    return files;
}

std::optional<QString> LogsModel::logDir() const
{
    if (!m_currentLog)
        return std::nullopt;
    // Works on the text alone, so the folder need not exist here: /var/log/a.log gives /var/log.
    return QFileInfo(m_currentLog->wire()).path();
}

std::optional<Outside> LogsModel::currentLogName() const
{
    if (!m_currentLog)
        return std::nullopt;
    return Outside(QFileInfo(m_currentLog->wire()).fileName());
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
    // A cancelled source stays cancelled, so the next loop needs a new one. The token goes to the
    // loop and not to the tail request, so switching off doesn't itself cancel a refresh under
    // way.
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

ShownText LogsModel::copiedNotice(const QString &tail)
{
    // Blank lines and a final line break don't count: "a", a blank line and "b" make 2.
    const qsizetype count = tail.split(u'\n', Qt::SkipEmptyParts).size();
    return ShownText::ours(count == 1 ? tr("Copied 1 line") : tr("Copied %1 lines").arg(count));
}

QString LogsModel::shownTail(QStringView tail)
{
    QStringList lines;
    qsizetype total = 0;
    qsizetype end = tail.size();
    // From the end back: the lines that matter are the last ones.
    while (lines.size() < tailLines) {
        // Searches back from just before end. With end at 0 that position would be -1, which Qt
        // takes as the last character, so an empty first line is handled apart.
        const qsizetype start = end > 0 ? tail.lastIndexOf(u'\n', end - 1) + 1 : 0;
        QString line = OutsideText::elided(tail.sliced(start, end - start), lineLimit);
        total += line.size() + 1;
        // Each line counts one extra for its line break, one more than the joined text has, hence
        // the + 1. A hundred lines of 3999 characters total 400000 and fit; one more line of 1
        // character makes 400002 and ends the loop.
        if (total > tailLimit + 1)
            break;
        lines.append(std::move(line));
        if (start == 0)
            break;
        end = start - 1;
    }
    std::reverse(lines.begin(), lines.end());
    return lines.join(u'\n');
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
    // Without the plain test, names that are no log file would be found: "." is the folder itself
    // and ".." its parent.
    if (plain && QFileInfo::exists(path))
        return path;
    m_state->setError(
        OutsideText::sentence(tr("%1 isn't on this computer (the runner may be running elsewhere)."), name));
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
    // A 404 of the configuration only means no configuration file yet. A part that can't be read is
    // named, and what an earlier load read of it stays; the load fails only when none was read.
    auto all = sysGetEach<std::optional<LogsConfig>, LogsFiles, LogsTail>(
        client, logsLoadRequests(tailRequest({})), cancel, 0);
    auto outcomes = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    const auto &config = std::get<0>(outcomes);
    const auto &files = std::get<1>(outcomes);
    const auto &read = std::get<2>(outcomes);
    // No configuration file yet (404) is a configuration of nothing.
    const auto settings = config ? std::expected<LogsConfig, RunnerError>(config->value_or(LogsConfig()))
                                 : std::expected<LogsConfig, RunnerError>(std::unexpected(config.error()));
    // A 404 of the configuration counts as read here, so it alone keeps the load from failing.
    if (!files && !settings && !read)
        co_return std::unexpected(PaneError(files.error()));
    PaneResult loaded;
    if (files) {
        m_files = files->files;
        m_currentLog = files->currentLog;
        m_filesRead = true;
    } else {
        loaded->failed(tr("log files"), PaneError(files.error()));
    }
    if (!settings) {
        loaded->failed(tr("log level"), PaneError(settings.error()));
    } else {
        m_levelKnown = true;
        m_levelAvailable = config->has_value();
        // Only compared with our levels, and sent back only once one of ours is picked.
        m_level = settings->logging.value_or(LogsLogging())
                      .level.value_or(Outside(QStringLiteral("info")))
                      .wire();
        // Both take the level just read, so a pick not yet applied gives way to it.
        m_savedLevel = m_level;
    }
    if (read) {
        setTail(read->content);
        clearTailError();
    } else {
        loaded->failed(tailPart(), PaneError(read.error()));
    }
    Q_EMIT changed();
    co_return loaded;
}

void LogsModel::setTail(const Outside &tail)
{
    m_tail = tail;
    m_shownTail = shownTail(tail.wire());
    m_tailRead = true;
}

void LogsModel::clearTailError()
{
    // Takes the banner down only while it is still the one a failed refresh set; another message
    // stays.
    if (m_tailError && m_state->error() == m_tailError)
        m_state->setError(std::nullopt);
    m_tailError.reset();
}

QCoro::Task<> LogsModel::refreshTail()
{
    QPointer self(this);
    const RunnerClient client = sysClient(m_app);
    auto sent = client.get<LogsTail>(tailRequest({}));
    const auto tail = co_await std::move(sent);
    if (!self)
        co_return;
    if (!tail) {
        if (isCancellation(tail.error()))
            co_return;
        sysReport(m_app, tail.error());
        // sysReport() runs code outside the model, so the model is checked again.
        if (!self)
            co_return;
        // Unless the banner speaks of something else by now (a failed load or action).
        if (!m_state->error() || m_state->error() == m_tailError) {
            m_tailError = PaneState::unreadText({ { tailPart(), PaneError(tail.error()) } });
            m_state->setError(m_tailError);
        }
        co_return;
    }
    clearTailError();
    // An unchanged tail sends no signal. m_tailRead matters when the first read finds an empty
    // log: it equals the initial m_tail, and without the flag the view wouldn't learn that it was
    // read.
    if (m_tailRead && tail->content == m_tail)
        co_return;
    setTail(tail->content);
    Q_EMIT changed();
}

void LogsModel::saveLevel()
{
    // Copied for the whole operation, since another level can be picked while the request runs.
    const QString level = m_level;
    // The level may be the runner's own word, left as it was read.
    m_state->start(QStringLiteral("level"), OutsideText::sentence(tr("Log level set to %1."), level),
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
    auto call = client.act(std::move(request));
    auto reply = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    // The level sent, not m_level: if debug was sent and warn picked meanwhile, debug is the saved
    // one and Apply stays available for warn.
    m_savedLevel = level;
    Q_EMIT changed();
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_LogsModel.cpp"
