#pragma once
// The runner's notification settings (/config/notifications): which events notify, the quiet
// window and the three channels the runner itself sends through (e-mail, Discord, Telegram). The
// record holds only whether each secret is stored; the Notifications pane's state adds the secrets
// the user typed or cleared, validation, saving and a test per channel. Main thread.
#include "Panes/PaneState.h"
#include "Panes/PaneTestResult.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Outside.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QTime>
#include <optional>

namespace Pelorin {

class AppModel;

// What a test sends back.
struct NotifySent
{
    std::optional<Outside> message;
    PELORIN_JSON_READ_RECORD(NotifySent)
    static constexpr FieldTable fields { field("message", &NotifySent::message, SysScalarText {}) };
};

// The groups of the runner's record, as it sends them.
struct NotifyDnd
{
    std::optional<bool> enabled;
    std::optional<Outside> from;
    std::optional<Outside> to;
    PELORIN_JSON_READ_RECORD(NotifyDnd)
    static constexpr FieldTable fields {
        field("enabled", &NotifyDnd::enabled),
        field("from", &NotifyDnd::from),
        field("to", &NotifyDnd::to),
    };
};

struct NotifySmtp
{
    std::optional<Outside> host;
    std::optional<qint64> port;
    std::optional<bool> secure;
    std::optional<Outside> user;
    std::optional<JSONValue> password; // the stand-in of a stored one, or nothing
    PELORIN_JSON_READ_RECORD(NotifySmtp)
    static constexpr FieldTable fields {
        field("host", &NotifySmtp::host),
        field("port", &NotifySmtp::port),
        field("secure", &NotifySmtp::secure),
        field("user", &NotifySmtp::user),
        field("password", &NotifySmtp::password),
    };
};

struct NotifyEmail
{
    std::optional<bool> enabled;
    std::optional<Outside> to;
    std::optional<NotifySmtp> smtp;
    PELORIN_JSON_READ_RECORD(NotifyEmail)
    static constexpr FieldTable fields {
        field("enabled", &NotifyEmail::enabled),
        field("to", &NotifyEmail::to),
        field("smtp", &NotifyEmail::smtp),
    };
};

struct NotifyDiscord
{
    std::optional<bool> enabled;
    std::optional<JSONValue> webhookUrl;
    PELORIN_JSON_READ_RECORD(NotifyDiscord)
    static constexpr FieldTable fields {
        field("enabled", &NotifyDiscord::enabled),
        field("webhookUrl", &NotifyDiscord::webhookUrl),
    };
};

struct NotifyTelegram
{
    std::optional<bool> enabled;
    std::optional<JSONValue> botToken;
    std::optional<JSONValue> chatId; // a text, or the number Telegram gives a chat, or a boolean as its text
    PELORIN_JSON_READ_RECORD(NotifyTelegram)
    static constexpr FieldTable fields {
        field("enabled", &NotifyTelegram::enabled),
        field("botToken", &NotifyTelegram::botToken),
        field("chatId", &NotifyTelegram::chatId),
    };
};

// The runner's record as the form edits it: its texts are the runner's until the user types one.
struct SysNotificationPrefs
{
    QMap<QString, bool> events;
    bool dndEnabled = false;
    Outside dndFrom = Outside(QStringLiteral("22:00"));
    Outside dndTo = Outside(QStringLiteral("08:00"));
    bool emailEnabled = false;
    Outside emailTo;
    Outside smtpHost;
    qint64 smtpPort = 587;
    bool smtpSecure = false;
    Outside smtpUser;
    bool smtpPasswordSet = false;
    bool discordEnabled = false;
    bool webhookSet = false;
    bool telegramEnabled = false;
    bool botTokenSet = false;
    Outside chatId;

    // The runner's stand-in that keeps a stored secret.
    static constexpr QStringView keepSecret = u"__ZKCZFYB_JYPJJA__";

    static SysNotificationPrefs decode(JSONDecoder &decoder);
    // The PUT body without any secret member.
    JSONValue body() const;
    // body() with the secrets: a typed one as typed (the token and webhook trimmed), a cleared one
    // as empty text, else the password's keep stand-in and no token or webhook member.
    JSONValue saveBody(const QString &smtpPassword, const QString &botToken, const QString &webhookUrl,
        const QSet<QString> &cleared) const;
    // `base` (a body of these members) with the secrets, as saveBody() puts them.
    static JSONValue withSecrets(const JSONValue &base, const QString &smtpPassword, const QString &botToken,
        const QString &webhookUrl, const QSet<QString> &cleared);
    friend bool operator==(const SysNotificationPrefs &, const SysNotificationPrefs &) = default;
};

class NotificationsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds testTimeout { 45 };
    // The events the pane lists: runner key and label.
    static const QList<std::pair<QString, QString>> &events();

    explicit NotificationsModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const SysNotificationPrefs &prefs() const { return m_prefs; }
    void setPrefs(const SysNotificationPrefs &prefs);
    const SysNotificationPrefs &saved() const { return m_saved; }

    const QString &smtpPassword() const { return m_smtpPassword; }
    void setSmtpPassword(const QString &text);
    const QString &botToken() const { return m_botToken; }
    void setBotToken(const QString &text);
    const QString &webhookUrl() const { return m_webhookUrl; }
    void setWebhookUrl(const QString &text);
    const QSet<QString> &cleared() const { return m_cleared; }
    // "smtp", "discord" or "telegram".
    void clear(const QString &channel);
    // A stored secret the user has not cleared.
    bool secretStored(const QString &channel) const;

    bool dirty() const;
    std::optional<QString> validationProblem() const;
    // Why a channel's test button is off, apart from a running save or test.
    bool testBlocked(const QString &channel) const;
    std::optional<PaneTestResult> test(const QString &channel) const;
    // "Saves your changes, then sends a test" while dirty.
    QString testHelp() const;

    // The desktop banner switch, a user default apart from the runner's record.
    bool bannersEnabled() const;
    void setBannersEnabled(bool enabled);

    // The desktop's notification settings program under `currentDesktop` (XDG_CURRENT_DESKTOP), a
    // program and its arguments; none for a desktop we do not know.
    static std::optional<std::pair<QString, QStringList>> settingsCommand(const QString &currentDesktop);

    // "7:5" reads as 07:05, "22" as 22:00; none for a time no clock shows ("25:00").
    static std::optional<QTime> readTime(const QString &text);
    static QString writeTime(const QTime &time);

    QCoro::Task<> load(CancellationToken cancel = {});
    // false at once while a problem shows; else the save's outcome.
    QCoro::Task<bool> save(bool quiet);
    void startSave();
    void startTest(const QString &channel);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> saveOperation(RunnerClient client, CancellationToken cancel, JSONValue body);
    QCoro::Task<> testTask(QString channel);
    void applyRecord(const SysNotificationPrefs &prefs);

    AppModel &m_app;
    PaneSettings m_read; // the runner's record as it sent it
    PaneState *m_state;
    SysNotificationPrefs m_prefs;
    SysNotificationPrefs m_saved;
    QString m_smtpPassword;
    QString m_botToken;
    QString m_webhookUrl;
    QSet<QString> m_cleared;
    QMap<QString, PaneTestResult> m_tests;
    CancellationSource m_lifetime; // the tests' requests
};

} // namespace Pelorin
