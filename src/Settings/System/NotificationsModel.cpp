/*
 * Turns the runner's notification settings into an editable record and back into a PUT body, and
 * keeps the pane's edits beside the last record read. decode() fills SysNotificationPrefs, and
 * applyRecord() stores it as both m_prefs and m_saved, so dirty() is a comparison of the two plus
 * the typed or cleared secrets. Typed secrets live outside the record and enter the body only in
 * withSecrets(). A save validates, PUTs, then reads the record again, which is what resets the
 * edits. A channel test first saves when there are edits, because the runner sends the test from
 * what it holds.
 */
#include "Settings/System/NotificationsModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/Notifier.h"
#include "Settings/Masked.h"
#include "Settings/System/SysRunner.h"
#include "Shared/TaskRunner.h"

#include <QPointer>
#include <QRegularExpression>

namespace Pelorin {

namespace {

// Spaces and tabs only: a line break is the user's.
QString notifyTrimmed(const QString &text)
{
    // Moves both ends inward and copies once: " \ta b " has size 6, begin stops at 2 and end at 5,
    // giving "a b". For blank text begin reaches the end first, the second loop does not run, and
    // the slice is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

// `members` with `key` set to `value` inside the object member `parent`.
void notifySet(
    QList<JSONValue::Member> &members, const QString &parent, const QString &key, const JSONValue &value)
{
    // The key is appended, not replaced, so the parent must not hold it yet or the object would
    // carry it twice. A parent that is no object is replaced by one holding just this key.
    for (auto &[name, member] : members) {
        if (name != parent)
            continue;
        QList<JSONValue::Member> inner = member.isObject() ? member.members() : QList<JSONValue::Member>();
        inner.append({ key, value });
        member = JSONValue::object(inner);
        return;
    }
    // No such parent among the members: one is added with this key alone.
    members.append({ parent, JSONValue::object({ { key, value } }) });
}

} // namespace

SysNotificationPrefs SysNotificationPrefs::decode(JSONDecoder &d)
{
    // Each group and member may be left out (the pane's default shows, and nothing of it is sent
    // unless the user sets it); one of the wrong type fails the read.
    SysNotificationPrefs p;
    p.events = d.optional<QMap<QString, bool>>("events").value_or(p.events);
    const auto dnd = d.optional<NotifyDnd>("doNotDisturb").value_or(NotifyDnd());
    const auto email = d.optional<NotifyEmail>("email").value_or(NotifyEmail());
    const auto smtp = email.smtp.value_or(NotifySmtp());
    const auto discord = d.optional<NotifyDiscord>("discord").value_or(NotifyDiscord());
    const auto telegram = d.optional<NotifyTelegram>("telegram").value_or(NotifyTelegram());
    // Reduces a secret's member to whether one is stored; an absent member counts as not stored.
    // The value itself is not kept, so it can't reach a field or the body by way of the record.
    const auto stored = [&d](const std::optional<JSONValue> &value) {
        if (value && (value->isArray() || value->isObject()))
            d.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("A stored secret's member is no text"));
        return value && Masked::isSet(*value, JSONValue());
    };
    p.dndEnabled = dnd.enabled.value_or(false);
    // The fallback is the member's own default, so a record without a quiet window shows 22:00 to
    // 08:00.
    p.dndFrom = dnd.from.value_or(p.dndFrom);
    p.dndTo = dnd.to.value_or(p.dndTo);
    p.emailEnabled = email.enabled.value_or(false);
    p.emailTo = email.to.value_or(Outside());
    p.smtpHost = smtp.host.value_or(Outside());
    p.smtpPort = smtp.port.value_or(587);
    p.smtpSecure = smtp.secure.value_or(false);
    p.smtpUser = smtp.user.value_or(Outside()); // edited as stored
    p.smtpPasswordSet = stored(smtp.password);
    p.discordEnabled = discord.enabled.value_or(false);
    p.webhookSet = stored(discord.webhookUrl);
    p.telegramEnabled = telegram.enabled.value_or(false);
    p.botTokenSet = stored(telegram.botToken);
    // A chat id may arrive as text, number or boolean, so it is read as a raw value and checked
    // here instead of by its field type. One left out becomes empty text.
    if (telegram.chatId && !telegram.chatId->isString() && !telegram.chatId->isNumber()
        && !telegram.chatId->isBool())
        d.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("A chat id is no text"));
    p.chatId = Outside(telegram.chatId ? telegram.chatId->string().value_or(QString()) : QString());
    return p;
}

// Carries no trace of the secrets, not even whether they are stored, so PaneState's tracking of
// this body can't notice a typed one; the constructor adds trackEdited() for that. Recipient, host
// and chat id are trimmed, while the SMTP user goes out exactly as it stands.
JSONValue SysNotificationPrefs::body() const
{
    QList<JSONValue::Member> eventMembers;
    for (auto it = events.cbegin(); it != events.cend(); ++it)
        eventMembers.append({ it.key(), JSONValue(it.value()) });
    return JSONValue::object({
        { QStringLiteral("events"), JSONValue::object(eventMembers) },
        { QStringLiteral("doNotDisturb"),
            JSONValue::object({ { QStringLiteral("enabled"), JSONValue(dndEnabled) },
                { QStringLiteral("from"), JSONValue(dndFrom.wire()) },
                { QStringLiteral("to"), JSONValue(dndTo.wire()) } }) },
        { QStringLiteral("email"),
            JSONValue::object({ { QStringLiteral("enabled"), JSONValue(emailEnabled) },
                { QStringLiteral("to"), JSONValue(notifyTrimmed(emailTo.wire())) },
                { QStringLiteral("smtp"),
                    JSONValue::object({ { QStringLiteral("host"), JSONValue(notifyTrimmed(smtpHost.wire())) },
                        { QStringLiteral("port"), JSONValue(smtpPort) },
                        { QStringLiteral("secure"), JSONValue(smtpSecure) },
                        { QStringLiteral("user"), JSONValue(smtpUser.wire()) } }) } }) },
        { QStringLiteral("discord"),
            JSONValue::object({ { QStringLiteral("enabled"), JSONValue(discordEnabled) } }) },
        { QStringLiteral("telegram"),
            JSONValue::object({ { QStringLiteral("enabled"), JSONValue(telegramEnabled) },
                { QStringLiteral("chatId"), JSONValue(notifyTrimmed(chatId.wire())) } }) },
    });
}

JSONValue SysNotificationPrefs::saveBody(const QString &smtpPassword, const QString &botToken,
    const QString &webhookUrl, const QSet<QString> &cleared) const
{
    return withSecrets(body(), smtpPassword, botToken, webhookUrl, cleared);
}

// A typed secret wins over a cleared one: with "abc" typed and "smtp" cleared, the password sent
// is "abc"; with nothing typed it is empty text, which drops the stored one. `base` must already
// hold email with its smtp object, since the password is put only there, whereas telegram and
// discord are added by notifySet() when absent.
JSONValue SysNotificationPrefs::withSecrets(const JSONValue &base, const QString &smtpPassword,
    const QString &botToken, const QString &webhookUrl, const QSet<QString> &cleared)
{
    QList<JSONValue::Member> members = base.members();
    // The password member is always sent: the keep stand-in tells the runner to hold on to it.
    QString password = keepSecret.toString();
    // Not trimmed, unlike the token and webhook: a space can be part of a password.
    if (!smtpPassword.isEmpty())
        password = smtpPassword;
    else if (cleared.contains(QStringLiteral("smtp")))
        password.clear();
    for (auto &[name, member] : members) {
        if (name != u"email")
            continue;
        // members() is worked on as a separate list, so each changed level has to be rebuilt and
        // assigned back, smtp into email and then email into the body.
        QList<JSONValue::Member> email = member.members();
        for (auto &[key, smtp] : email) {
            if (key == u"smtp") {
                QList<JSONValue::Member> inner = smtp.members();
                inner.append({ QStringLiteral("password"), JSONValue(password) });
                smtp = JSONValue::object(inner);
            }
        }
        member = JSONValue::object(email);
    }
    // With nothing typed and nothing cleared the member is left out altogether; an empty text is
    // sent only for a clear.
    if (!botToken.isEmpty())
        notifySet(members, QStringLiteral("telegram"), QStringLiteral("botToken"),
            JSONValue(notifyTrimmed(botToken)));
    else if (cleared.contains(QStringLiteral("telegram")))
        notifySet(members, QStringLiteral("telegram"), QStringLiteral("botToken"), JSONValue(QString()));
    if (!webhookUrl.isEmpty())
        notifySet(members, QStringLiteral("discord"), QStringLiteral("webhookUrl"),
            JSONValue(notifyTrimmed(webhookUrl)));
    else if (cleared.contains(QStringLiteral("discord")))
        notifySet(members, QStringLiteral("discord"), QStringLiteral("webhookUrl"), JSONValue(QString()));
    return JSONValue::object(members);
}

const QList<std::pair<QString, QString>> &NotificationsModel::events()
{
    // Built on the first call, so the labels keep the language that was active then.
    static const QList<std::pair<QString, QString>> list {
        { QStringLiteral("workflow_completed"), tr("Workflow completed") },
        { QStringLiteral("workflow_failed"), tr("Workflow failed") },
        { QStringLiteral("beta_test_completed"), tr("Beta test run finished") },
        { QStringLiteral("performance_budget_breach"), tr("Performance budget breached") },
    };
    return list;
}

NotificationsModel::NotificationsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    // Their objects hold the stored secrets' stand-ins: a member goes back as the pane shows it.
    , m_read(SysNotificationPrefs().body().keys(), PaneSettings::Body::Members, false,
          PaneSettings::Echo::AsShown)
    , m_state(new PaneState(app, this))
{
    m_state->track([this] { return m_prefs.body(); }, &m_read);
    // Without this, typing or clearing a secret would not count as an edit for the pane's state,
    // as the tracked body stays the same.
    m_state->trackEdited([this] {
        return !m_smtpPassword.isEmpty() || !m_botToken.isEmpty() || !m_webhookUrl.isEmpty()
            || !m_cleared.isEmpty();
    });
    // The banner switch lives in the user defaults, not in m_prefs, so a change made elsewhere
    // reaches the pane through this connection. Other keys are ignored.
    connect(&app.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == Notifier::notificationsEnabledSetting.name())
            Q_EMIT changed();
    });
    connect(&app.notifier(), &Notifier::authorizedChanged, this, &NotificationsModel::changed);
}

void NotificationsModel::setPrefs(const SysNotificationPrefs &prefs)
{
    // Setting an equal record emits nothing, so a pane that writes its fields back while
    // refreshing does not start another round of changed().
    if (prefs == m_prefs)
        return;
    m_prefs = prefs;
    Q_EMIT changed();
}

void NotificationsModel::setSmtpPassword(const QString &text)
{
    m_smtpPassword = text;
    Q_EMIT changed();
}

void NotificationsModel::setBotToken(const QString &text)
{
    m_botToken = text;
    Q_EMIT changed();
}

void NotificationsModel::setWebhookUrl(const QString &text)
{
    m_webhookUrl = text;
    Q_EMIT changed();
}

void NotificationsModel::clear(const QString &channel)
{
    // The mark lasts until applyRecord() empties the set; typing a new secret does not remove it,
    // but the typed text takes precedence when the body is built.
    m_cleared.insert(channel);
    Q_EMIT changed();
}

// Answers from m_saved, the runner's last record, and not from the edits. The password's key is
// "smtp", while the test of the same channel goes by "email"; an unknown key gives false.
bool NotificationsModel::secretStored(const QString &channel) const
{
    if (m_cleared.contains(channel))
        return false;
    if (channel == u"smtp")
        return m_saved.smtpPasswordSet;
    if (channel == u"discord")
        return m_saved.webhookSet;
    return channel == u"telegram" && m_saved.botTokenSet;
}

bool NotificationsModel::dirty() const
{
    return m_prefs != m_saved || !m_smtpPassword.isEmpty() || !m_botToken.isEmpty() || !m_webhookUrl.isEmpty()
        || !m_cleared.isEmpty();
}

// Returns the first problem found, so the order of the checks decides which message shows. save()
// refuses while there is one.
std::optional<QString> NotificationsModel::validationProblem() const
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString to = notifyTrimmed(m_prefs.emailTo.wire());
    if (!to.isEmpty() && !address.match(to).hasMatch())
        return tr("Enter a valid email address.");
    if (m_prefs.emailEnabled && (to.isEmpty() || m_prefs.smtpHost.isEmpty()))
        return tr("Email needs an SMTP server and a recipient.");
    // Only a newly typed webhook can be checked; of a stored one the model knows just that it
    // exists.
    if (!m_webhookUrl.isEmpty() && !m_webhookUrl.startsWith(u"https://"))
        return tr("The Discord webhook URL must start with https://.");
    if (m_prefs.dndEnabled && m_prefs.dndFrom == m_prefs.dndTo)
        return tr("Do-not-disturb start and end can't be the same.");
    return std::nullopt;
}

// A secret counts when it is stored or typed, since the test saves first; one that was cleared and
// not retyped blocks the test. Telegram also needs a chat id, and any name other than "email" or
// "discord" is treated as Telegram.
bool NotificationsModel::testBlocked(const QString &channel) const
{
    if (channel == u"email")
        return m_prefs.smtpHost.isEmpty() || m_prefs.emailTo.isEmpty();
    if (channel == u"discord")
        return !secretStored(QStringLiteral("discord")) && m_webhookUrl.isEmpty();
    return (!secretStored(QStringLiteral("telegram")) && m_botToken.isEmpty()) || m_prefs.chatId.isEmpty();
}

std::optional<PaneTestResult> NotificationsModel::test(const QString &channel) const
{
    const auto it = m_tests.constFind(channel);
    // No value until a test of this channel has been started.
    return it == m_tests.cend() ? std::nullopt : std::optional(*it);
}

QString NotificationsModel::testHelp() const
{
    return dirty() ? tr("Saves your changes, then sends a test") : tr("Sends a test with the saved settings");
}

bool NotificationsModel::bannersEnabled() const
{
    return m_app.defaults().get(Notifier::notificationsEnabledSetting);
}

void NotificationsModel::setBannersEnabled(bool enabled)
{
    m_app.defaults().set(Notifier::notificationsEnabledSetting, enabled);
}

std::optional<std::pair<QString, QStringList>> NotificationsModel::settingsCommand(
    const QString &currentDesktop)
{
    // The variable may list several names separated by colons, and the first known one decides:
    // "ubuntu:GNOME" passes over "ubuntu" and matches "gnome" after lowercasing.
    for (const QString &name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == u"gnome" || desktop == u"unity" || desktop == u"budgie")
            return std::pair(
                QStringLiteral("gnome-control-center"), QStringList { QStringLiteral("notifications") });
        if (desktop == u"kde")
            return std::pair(
                QStringLiteral("systemsettings"), QStringList { QStringLiteral("kcm_notifications") });
        if (desktop == u"x-cinnamon" || desktop == u"cinnamon")
            return std::pair(
                QStringLiteral("cinnamon-settings"), QStringList { QStringLiteral("notifications") });
        if (desktop == u"xfce")
            return std::pair(QStringLiteral("xfce4-notifyd-config"), QStringList());
        if (desktop == u"mate")
            return std::pair(QStringLiteral("mate-notification-properties"), QStringList());
        if (desktop == u"lxqt")
            return std::pair(QStringLiteral("lxqt-config-notificationd"), QStringList());
    }
    return std::nullopt;
}

std::optional<QTime> NotificationsModel::readTime(const QString &text)
{
    QList<int> numbers;
    // Pieces that are no number are skipped, missing ones count as 0, and those after the second
    // are ignored, so "7:5:30" gives 07:05. QTime then rejects an hour above 23 or a minute above
    // 59.
    for (const QString &piece : text.split(u':', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.toInt(&ok, 10);
        if (ok)
            numbers.append(number);
    }
    const QTime time(numbers.value(0, 0), numbers.value(1, 0));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

QString NotificationsModel::writeTime(const QTime &time)
{
    // Pads both parts to two digits, so 7:05 is written "07:05", the form of the record's own
    // defaults.
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'));
}

// Both copies must be set and the secrets emptied before changed() goes out, so that listeners
// find dirty() false. Any edits still in the form are dropped.
void NotificationsModel::applyRecord(const SysNotificationPrefs &prefs)
{
    m_prefs = prefs;
    m_saved = prefs;
    m_smtpPassword.clear();
    m_botToken.clear();
    m_webhookUrl.clear();
    m_cleared.clear();
    Q_EMIT changed();
}

QCoro::Task<> NotificationsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> NotificationsModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // The model may be destroyed while the request runs, so no member is touched after the wait
    // until this pointer is checked.
    QPointer self(this);
    auto request = sysRequest("GET", UrlPath("/config/notifications"), std::nullopt, cancel);
    auto fetching = client.get<RecordAndWhole<SysNotificationPrefs>>(std::move(request));
    const auto fetched = co_await std::move(fetching);
    if (!self)
        co_return PaneResult();
    // A failed read returns before applyRecord(), which leaves the user's edits and the previous
    // record as they were.
    const auto prefs = sysReadSettings<SysNotificationPrefs>(m_read, fetched);
    if (!prefs)
        co_return std::unexpected(PaneError(prefs.error()));
    applyRecord(*prefs);
    co_return PaneResult();
}

QCoro::Task<bool> NotificationsModel::save(bool quiet)
{
    if (validationProblem())
        co_return false;
    // The body is built before the operation starts and is captured by value, so typing during the
    // save does not change what is sent.
    const JSONValue body = SysNotificationPrefs::withSecrets(
        m_read.body(m_prefs.body()), m_smtpPassword, m_botToken, m_webhookUrl, m_cleared);
    // A quiet save passes no success text; testTask() uses it so that the test's own result is
    // what shows.
    auto ran = m_state->run(QStringLiteral("save"),
        quiet ? std::nullopt : std::optional(ShownText::ours(tr("Notification settings saved."))),
        [this, body](RunnerClient client, CancellationToken cancel) {
            return saveOperation(std::move(client), cancel, body);
        });
    const bool ok = co_await std::move(ran);
    co_return ok;
}

void NotificationsModel::startSave()
{
    detach(save(false));
}

// Writes, then reads the record back. If the write succeeds but the read fails, the save counts as
// failed and the edits stay, since only fetch() resets them.
QCoro::Task<PaneResult> NotificationsModel::saveOperation(
    RunnerClient client, CancellationToken cancel, JSONValue body)
{
    QPointer self(this);
    auto put = sysRequest("PUT", UrlPath("/config/notifications"), std::move(body), cancel);
    auto call = client.act(std::move(put));
    auto written = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    // The runner's error could repeat what was sent, so the typed secrets are handed to the
    // scrubber before the text can be shown.
    if (!written)
        co_return std::unexpected(
            PaneError(sysScrubbed(written.error(), { m_smtpPassword, m_botToken, m_webhookUrl })));
    PaneResult read = co_await fetch(client, cancel);
    if (self && read)
        m_state->answered(); // the fields show what the runner holds now
    co_return read;
}

void NotificationsModel::startTest(const QString &channel)
{
    detach(testTask(channel));
}

QCoro::Task<> NotificationsModel::testTask(QString channel)
{
    QPointer self(this);
    // Set before the first wait, so the channel shows as testing during the save as well.
    m_tests.insert(channel, PaneTestResult::testing());
    Q_EMIT changed();
    // The POST below carries an empty object, so unsaved edits would not take part in the test.
    // save() also returns false on a validation problem, and then no test is sent.
    if (dirty()) {
        const bool saved = co_await save(true);
        if (!self)
            co_return;
        if (!saved) {
            m_tests.insert(
                channel, PaneTestResult::failed(ShownText::ours(tr("Couldn't save before testing."))));
            Q_EMIT changed();
            co_return;
        }
    }
    const RunnerClient client = sysClient(m_app);
    // The channel name completes the path: "email" posts to /config/notifications/test-email. It
    // has its own timeout and a token of m_lifetime, apart from the pane state's operations.
    auto request = sysRequest("POST", UrlPath(QStringLiteral("/config/notifications/test-") + channel),
        JSONValue::object({}), m_lifetime.token(), testTimeout);
    auto call = sysAction<NotifySent>(client, std::move(request));
    auto reply = co_await std::move(call);
    if (!self)
        co_return;
    if (reply) {
        // The runner's own message is preferred; "Sent." stands in when the reply has none.
        const ShownText text = reply->message ? reply->message->shown() : ShownText::ours(tr("Sent."));
        m_tests.insert(channel, PaneTestResult::ok(text));
    } else {
        sysReport(m_app, reply.error());
        // Reporting hands control to code outside this model, so its existence is checked again
        // before m_tests is written.
        if (!self)
            co_return;
        m_tests.insert(channel, PaneTestResult::failed(PaneState::message(PaneError(reply.error()))));
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_NotificationsModel.cpp"
