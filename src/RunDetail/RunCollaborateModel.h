#pragma once
// The Collaborate tab's state: the run's comments and tags and the runner's tags (loaded together,
// each shown as it reads, one failing keeping what was shown of it; of two loads the newer wins),
// the comment composer and editor, the share link and the failure text of the banner. Every action
// is one request followed by a reload; a failed action hands its error to the account and the
// error reports, while a failed load only shows its text. Main thread.
#include "Shared/HttpCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunsModels.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <expected>
#include <functional>

namespace Pelorin {

class RunnerAuth;

struct RunShareLink
{
    QString token; // only copied and sent back
    Outside url;
    friend bool operator==(const RunShareLink &, const RunShareLink &) = default;
};

namespace RunCollaborate {
inline constexpr int quickAddLimit = 8;
// The runner's tags not on the run, in the runner's order (all of them; the row shows 8).
QList<RunTagItem> candidates(const QList<RunTagItem> &allTags, const QList<RunTagItem> &runTags);
// Updated more than a second after it was made.
bool isEdited(const RunCommentItem &comment);
// "You", the signed-in name for the local user ("default"), else the id as it stands.
QString author(const RunCommentItem &comment, const std::optional<QString> &signedInName);
// A share reply: its token (a non-empty string) and maybe its own link.
struct ShareReply
{
    QString token;
    std::optional<Outside> url;
    static constexpr FieldTable fields {
        field("token", &ShareReply::token, Wire::Id {}),
        field("url", &ShareReply::url),
    };
};
// The link of a share reply: its "url", else <api>/runs/shared/<token>; "localhost:3847" turned to
// this runner's port. Unreadable without a token (a non-empty string).
std::expected<RunShareLink, RunnerError> shareLink(
    const std::expected<JSONValue, RunnerError> &reply, const QUrl &api, int port);
RunShareLink shareLink(const ShareReply &share, const QUrl &api, int port);
// Text with white space and line breaks removed at both ends.
QString trimmed(const QString &text);
} // namespace RunCollaborate

class RunCollaborateModel : public QObject
{
    Q_OBJECT
public:
    RunCollaborateModel(WFRunnerLink runner, QString runId, std::function<void(const QString &)> copyText,
        QObject *parent = nullptr);
    ~RunCollaborateModel() override;

    const QString &runId() const { return m_runId; }
    WFRunnerLink dependencies() const { return m_runner; }
    const QList<RunCommentItem> &comments() const { return m_comments; }
    const QList<RunTagItem> &runTags() const { return m_runTags; }
    const QList<RunTagItem> &allTags() const { return m_allTags; }
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    const std::optional<QString> &editing() const { return m_editing; }
    const QString &editText() const { return m_editText; }
    void setEditText(const QString &text);
    void edit(const RunCommentItem &comment);
    void cancelEdit();
    // A comment typed and not posted, or a comment's edit not saved: what a way out would lose.
    bool holdsDraft() const;
    // Lets both go.
    void dropDrafts();
    const std::optional<RunShareLink> &share() const { return m_share; }
    // Whether a load has read the comments, and the run's tags: until then an empty list says
    // nothing of the run.
    bool commentsLoaded() const { return m_commentsLoaded; }
    bool tagsLoaded() const { return m_tagsLoaded; }
    // The banner's text: a failed load names the lists it couldn't read (the others are shown), a
    // failed action says why. A load that reads every list clears a load's failure.
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    // Clears the failure and sends what failed again: the load, or the action as it was asked.
    void retry();
    bool busy() const { return m_busy; }
    bool canPost() const { return !m_busy && !RunCollaborate::trimmed(m_draft).isEmpty(); }
    bool canSave() const { return !RunCollaborate::trimmed(m_editText).isEmpty(); }
    // The signed-in account's name, for comments by the local user.
    std::optional<QString> signedInName() const;
    void copy(const QString &text);

    QCoro::Task<> reload();
    void startReload();
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> addTag(RunTagItem tag);
    QCoro::Task<> removeTag(RunTagItem tag);
    QCoro::Task<> addComment();
    QCoro::Task<> updateComment(RunCommentItem comment);
    QCoro::Task<> deleteComment(RunCommentItem comment);
    QCoro::Task<> createShare();
    QCoro::Task<> copyReceipt();
    // Starts one of the above in a task of the tab.
    void start(QCoro::Task<> &&task);

Q_SIGNALS:
    void changed();
    void draftChanged();
    void editingChanged();
    void accountChanged();

private:
    void fail(ShownText text, std::function<QCoro::Task<>()> retry, bool isLoad);
    QCoro::Task<bool> act(HttpRequest request);
    // What Retry sends after the action that just failed.
    void retryWith(std::function<QCoro::Task<>()> again);

    WFRunnerLink m_runner;
    QString m_runId;
    std::function<void(const QString &)> m_copy;
    QList<RunCommentItem> m_comments;
    QList<RunTagItem> m_runTags;
    QList<RunTagItem> m_allTags;
    QString m_draft;
    std::optional<QString> m_editing;
    QString m_editText;
    std::optional<RunShareLink> m_share;
    std::optional<ShownText> m_error;
    std::function<QCoro::Task<>()> m_retry;
    bool m_retryIsLoad = false;
    bool m_actionFailed = false;
    bool m_commentsLoaded = false;
    bool m_tagsLoaded = false;
    bool m_busy = false;
    TaskRunner m_load;
    CancellationSource m_actions;
};

} // namespace Pelorin
