#pragma once
// The one account gate's keeping of its page, shared by the runner's gate and the cloud's: while
// the account's session is away the page is hidden, never deleted, with its open sheets, the text in
// them and the field that had the focus, so the same account coming back shows them as they were.
// The page goes only when the gate drops it (another account signed in, the account is gone) or the
// user let the edits of the gate's place go with a way out (EditGuard::placeLeft): at once while it
// is hidden, else as the gate leaves it. Owned by the gate, main thread.
#include "Shared/EditGuard.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <utility>

class QWidget;

namespace Pelorin {

class KeptPage : public QObject
{
public:
    // The page kept is a child of `gate`; an agreed way out of `place` lets it go.
    KeptPage(EditGuard &edits, EditGuard::Place place, QWidget *gate);

    // The page, shown or hidden; none before one was kept or after it went.
    QWidget *page() const { return m_page; }
    bool isShown() const { return m_page && m_shown; }
    // Whose page it is (the account's id, as the gate tells it).
    const QString &account() const { return m_account; }

    // `page`, just built and shown by the gate for `account`, is the one kept (the previous goes).
    void keep(QWidget *page, QString account);
    // The session ended: the page and its sheets hide, each with its focus; or, when the user let
    // the place's edits go with the way out under way, the page goes.
    void hide();
    // The same account is back: the page shows, its focus and its sheets as they were (in the order
    // they opened, so a sheet over a sheet comes back over it). The gate puts it in front first.
    void show();
    // The page goes (retired: the call may come from inside it), with the sheets shown for it.
    void drop();
    // Runs the retry of each failure the shown page and its sheets show whose message holds
    // `cause` (the ended session's words: a banner's Retry, a failure view's Try Again), so what that
    // session refused is read again once its account is back.
    void retryFailures(QStringView cause);

private:
    EditGuard &m_edits;
    QPointer<QWidget> m_page;
    QString m_account;
    bool m_shown = false;
    bool m_dropOnLeave = false; // the user agreed that the page goes with the way out under way
    QPointer<QWidget> m_focus; // the page's field that had the focus when it was hidden
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_hiddenSheets; // each with its focus
};

} // namespace Pelorin
