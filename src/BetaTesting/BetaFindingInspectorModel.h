#pragma once
// The state and actions of the inspector beside a findings table: one finding of the owner's
// BetaFindingsModel, reached by its id, with its triage, tracker filing and outcome texts.
//
// Rules:
// - Every edit, rollback and issue number goes to the finding of the id the action started for,
//   looked up when it is written; it is dropped once that finding is gone.
// - A triage edit shows at once. A failed review, status, assignee, pull request link or labels
//   edit goes back to the runner's last confirmed value of its field, under the edits of it still
//   on their way (BetaFindingsModel's rule). A failed vote takes back its one vote, while the count
//   still holds it. A reload since the edit stays, even one that brings the same value (another
//   user's vote).
// - Actions are not tied to the inspector: one that ends after it went still writes the finding,
//   and drops its outcome texts.
// - The File menu is disabled while a filing runs, and its tracker items until the webapp's keys
//   are in the keys cache; the menu reads only the cache, which is asked once per webapp.
// - `error` stays until dismissed or replaced; a success never clears it.
//
// Main thread only. Signals fire on change.
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"
#include "TestingKit/RetryAction.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;
// What a filing's reply may say; every member may be left out.
struct BetaFiled
{
    std::optional<qint64> issueNumber;
    std::optional<QString> issueUrl;
    std::optional<QString> sentryIssueUrl;
    std::optional<bool> matched;
    std::optional<qint64> occurrences;
    std::optional<QString> url;
    std::optional<QString> incidentUrl;
    std::optional<Outside> identifier;
    std::optional<Outside> issueKey;
    PELORIN_JSON_READ_RECORD(BetaFiled)
    static constexpr FieldTable fields {
        field("issueNumber", &BetaFiled::issueNumber),
        field("issueUrl", &BetaFiled::issueUrl),
        field("sentryIssueUrl", &BetaFiled::sentryIssueUrl),
        field("matched", &BetaFiled::matched),
        field("occurrences", &BetaFiled::occurrences),
        field("url", &BetaFiled::url),
        field("incidentUrl", &BetaFiled::incidentUrl),
        field("identifier", &BetaFiled::identifier),
        field("issueKey", &BetaFiled::issueKey),
    };
};
class TestingToastText;

class BetaFindingInspectorModel : public QObject
{
    Q_OBJECT
public:
    enum class Tab { Details, Comments, AI };
    static const QList<Tab> &tabs(); // in segment order
    static QString tabLabel(Tab tab); // also the stored value: "Details", "Comments", "AI"

    struct FileItem
    {
        QString title;
        bool enabled = false;
        QString kind; // "github", "linear", "jira", "pagerduty", "sentry"
        JSONValue body; // the request body; for "sentry" the DSN text
    };
    struct FileMenu
    {
        bool enabled = true; // false while a filing runs
        QList<FileItem> items; // in menu order; dividers are the view's
        bool hint = false; // "Add keys in Edit Webapp → Integrations"
    };

    BetaFindingInspectorModel(AppModel &app, BetaFindingsModel &findings, QString findingId,
        std::optional<Outside> projectRepo = std::nullopt, QObject *parent = nullptr);
    ~BetaFindingInspectorModel() override;

    // ---- what is shown ----
    const QString &findingId() const { return m_id; } // the row's key
    // What requests name: the runner's id of the finding shown; empty for one it gave none (its
    // requests are refused unsent) or once it is gone.
    QString wireId() const;
    // The host's new selection: the drafts follow a new id; error, toast and busy stay.
    void setFindingId(const QString &id);
    const BetaFinding *finding() const; // nullptr when gone
    BetaFindingsModel *findings() const { return m_findings; }
    const std::optional<Outside> &projectRepo() const { return m_projectRepo; }
    void setProjectRepo(std::optional<Outside> repo);
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    const std::optional<ShownText> &error() const { return m_error; }
    void setError(std::optional<ShownText> text);
    // The banner's Retry: clears the error and sends the failed action again to the finding it was
    // for (a refused PR link has nothing to send); nothing while a filing runs.
    void retry();
    TestingToastText &toast() const { return *m_toast; }
    const std::optional<QString> &busy() const { return m_busy; }

    // ---- drafts and the controls that send them ----
    const QString &assigneeDraft() const { return m_assigneeDraft; }
    const QString &prDraft() const { return m_prDraft; }
    const QString &labelDraft() const { return m_labelDraft; }
    void setAssigneeDraft(const QString &text);
    void setPRDraft(const QString &text);
    void setLabelDraft(const QString &text);
    void syncDrafts();
    // An assignee or a link typed and not sent, or a label typed and not added.
    bool holdsDraft() const;
    void submitAssignee();
    void assignMe(); // the account's full name, then assigns it
    void submitPR();
    void submitLabel(); // trimmed, added once
    void removeLabel(const QString &label); // every equal entry
    void setFullName(std::function<QString()> fullName); // tests; the account's by default

    // ---- triage ----
    QCoro::Task<> upvote();
    QCoro::Task<> confirm(qint64 value); // 1 or -1; the same again clears the review
    QCoro::Task<> setStatus(QString status);
    QCoro::Task<> assign(QString text);
    QCoro::Task<> setPR(QString text);
    QCoro::Task<> setLabels(QStringList labels);

    // ---- filing ----
    FileMenu fileMenu() const;
    QCoro::Task<> file(FileItem item);
    QCoro::Task<> fileGitHub();
    QCoro::Task<> post(QString kind, JSONValue body);
    QCoro::Task<> sentry(QString dsn);

Q_SIGNALS:
    void findingChanged(); // the finding shown, or another one shown
    void findingIdChanged();
    void tabChanged();
    void errorChanged();
    void busyChanged();
    void draftsChanged();
    void fileMenuChanged();

private:
    // A vote: each takes back its own one.
    struct Edit
    {
        std::function<void(BetaFinding &)> apply;
        std::function<bool(const BetaFinding &)> stillOurs; // the field holds what apply wrote
        std::function<void(BetaFinding &)> undo;
    };
    QCoro::Task<> triage(QString id, HttpRequest request, Edit edit);
    QCoro::Task<> edit(QString id, HttpRequest request, BetaFindingsModel::FieldEdit change);
    QCoro::Task<> filing(QString kind, QString id, HttpRequest request);
    void handleFiled(const QString &kind, const BetaFiled &reply);
    void setBusy(std::optional<QString> busy);
    void fail(const ShownText &text, RetryAction::Action again);
    void findingEdited(const QString &id);
    void requestKeys(); // into the cache, off the menu's path

    AppModel &m_app;
    QPointer<BetaFindingsModel> m_findings;
    QString m_id;
    std::optional<Outside> m_projectRepo;
    Tab m_tab = Tab::Details;
    QSet<QString> m_keysAsked;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    TestingToastText *m_toast;
    std::optional<QString> m_busy;
    QString m_assigneeDraft;
    QString m_prDraft;
    QString m_labelDraft;
    std::function<QString()> m_fullName;
};

} // namespace Pelorin
