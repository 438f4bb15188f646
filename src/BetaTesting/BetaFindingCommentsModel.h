#pragma once
// The comment thread of one finding: loaded oldest first, a post under the stored display name with
// its @mentions, and deletes confirmed by the runner before a comment leaves.
//
// Rules:
// - The load belongs to the model and ends with it; posts and deletes run on and drop their result
//   once the model has gone.
// - A load whose reply holds no list of comments fails, keeping the thread. A post whose reply
//   holds no comment (an object with its id) reloads the thread rather than showing a blank one.
// - A post clears the draft only while it still holds the posted text.
// - A delete already running for a comment is not sent again.
// - `error` (a failed post or delete) is cleared only by a successful post.
//
// Main thread only. changed() fires on any change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QSet>
#include <functional>

namespace Pelorin {

class AppModel;

class BetaFindingCommentsModel : public QObject
{
    Q_OBJECT
public:
    BetaFindingCommentsModel(AppModel &app, QString findingId, QObject *parent = nullptr);
    ~BetaFindingCommentsModel() override;

    // The words of `text` split at spaces that start with "@" and hold more than it, "@" dropped.
    static QStringList mentions(const QString &text);
    // Oldest first, undated first; equal dates keep their order.
    static QList<BetaComment> sorted(QList<BetaComment> comments);

    const QString &findingId() const { return m_findingId; }
    // Another finding's thread: the old one goes and the new one loads; the draft stays.
    void setFindingId(const QString &findingId);
    const QList<BetaComment> &comments() const { return m_comments; }
    const LoadState &state() const { return m_state; }
    const std::optional<ShownText> &error() const { return m_error; }
    bool posting() const { return m_posting; }
    bool canPost() const;
    QDateTime now() const;

    const QString &draft() const { return m_draft; }
    void setDraft(const QString &text);
    // A comment typed and not posted.
    bool holdsDraft() const;
    const QString &userName() const { return m_userName; }
    void setUserName(const QString &name); // stored at once

    void refresh(); // the load, in the model's own task
    QCoro::Task<> load();
    QCoro::Task<> post();
    QCoro::Task<> remove(BetaComment comment);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadTask(CancellationToken cancel);

    AppModel &m_app;
    QString m_findingId;
    QList<BetaComment> m_comments;
    LoadState m_state;
    std::optional<ShownText> m_error;
    bool m_posting = false;
    QString m_draft;
    QString m_userName;
    QSet<QString> m_deleting;
    TaskRunner m_load;
};

} // namespace Pelorin
