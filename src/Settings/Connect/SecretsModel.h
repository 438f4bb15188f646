#pragma once
// The secrets vault pane's state: the runner's list of secrets (metadata only), which workflows use
// each, the filter, and the save, import and delete actions. Values travel only from the editor to
// the runner; nothing here keeps one. Main thread.
#include "Panes/PaneState.h"
#include "Settings/Connect/ConnSecret.h"
#include "Shared/JSONReply.h"
#include "Shared/KeptFor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>

namespace Pelorin {

class AppModel;

// Whose audit log to show: one secret's, or (no id) every secret's.
struct ConnAuditTarget
{
    std::optional<QString> id;
    Outside name = Outside(QStringLiteral("All secrets"));

    static ConnAuditTarget all() { return {}; }
    static ConnAuditTarget of(const ConnSecret &secret) { return { secret.id.wire(), secret.name }; }
    friend bool operator==(const ConnAuditTarget &, const ConnAuditTarget &) = default;
};

using SecretsList = ListUnder<"secrets", ConnSecret>;

// Which workflows use one secret; an element without a name belongs to no secret.
struct SecretsUsage
{
    Outside secretName;
    std::optional<QList<Outside>> workflowIds;
    PELORIN_JSON_READ_RECORD(SecretsUsage)
    static constexpr FieldTable fields {
        field("secretName", &SecretsUsage::secretName, Wire::Sent {}),
        field("workflowIds", &SecretsUsage::workflowIds),
    };
};

// Elements that are no usage are left out; a list of which none reads is no usage.
using SecretsUsageList = ListUnder<"usage", Skipping<SecretsUsage>>;

class SecretsModel : public QObject
{
    Q_OBJECT
public:
    enum class Expiry { Never, Expired, Soon, Later };

    explicit SecretsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    PaneState &state() const { return *m_state; }

    const QList<ConnSecret> &secrets() const { return m_secrets; }
    const QHash<QString, QList<Outside>> &usage() const { return m_usage; }
    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // The secrets the table shows: all for an empty filter, else those whose name or description
    // contains it, ignoring case.
    QList<ConnSecret> shown() const;
    std::optional<ConnSecret> secret(const QString &id) const;

    // The workflows using `name`, as the "Used by" cell and the delete confirmation count them.
    QList<Outside> workflows(const QString &name) const { return m_usage.value(name); }
    static QString usageText(qsizetype count); // "—" for none
    static QString scopeText(const Outside &scope); // its row form, each word capitalised
    static Expiry expiry(const ConnSecret &secret, const QDateTime &now);
    static ShownText deleteTitle(const std::optional<ConnSecret> &secret);
    ShownText deleteMessage(const ConnSecret &secret) const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // Nothing once saved and reloaded; else the failure's text, taken out of the pane's banner.
    QCoro::Task<std::optional<ShownText>> save(ConnSecretDraft draft);
    // The runner's answer, or {"error": text} on failure (the banner keeps the error).
    QCoro::Task<JSONValue> importEnv(QString text);
    void remove(const ConnSecret &secret);

    // Whether the workflows using each secret are known: false while this account's usage was
    // never read, when the "Used by" column can say nothing (not "—", which means unused).
    bool usageKnown() const { return m_usageKnown; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    // The `secrets` list and the `usage` list (none when unread) as the load applies them.
    void applyList(QList<ConnSecret> secrets);
    void applyUsage(const std::optional<QList<SecretsUsage>> &list);
    // An action; its answer goes into `answer` when one is given, else it is not read.
    QCoro::Task<PaneResult> sendOperation(RunnerClient client, CancellationToken cancel, QByteArray method,
        UrlPath path, JSONValue body, std::shared_ptr<JSONValue> answer);
    QCoro::Task<PaneResult> deleteOperation(RunnerClient client, CancellationToken cancel, QString id);

    AppModel &m_app;
    PaneState *m_state;
    QList<ConnSecret> m_secrets;
    QHash<QString, QList<Outside>> m_usage; // by the secret's name as it came
    KeptFor m_usageFor; // whose usage m_usage is
    bool m_usageKnown = false;
    QString m_filter;
};

} // namespace Pelorin
