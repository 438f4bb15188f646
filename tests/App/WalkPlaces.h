#pragma once
// The application's places for the walks, found from the program and never listed by hand: every
// page of the rail, every pane of the settings catalog, every deep-link target over the page that
// takes it, the cloud details pinned in place of a page, the detail a list's first row opens, every
// tab (tab bar or segmented control) a place shows, and every sheet or popover a place's buttons
// and menu actions bring up (their menus' actions and the lists' context menus included). A page
// added later is walked without a walk changing. What a press found to end the walk (signing out,
// stopping the runner) is undone and named, and no place presses it; a dialog run in an event loop
// of its own (a file chooser, a question box) is closed at once and is no place.
//
//   Test::WalkApp app;                       // the main window's content over both fakes, signed in
//   QVERIFY(app.start());
//   for (const Test::WalkPlace &place : Test::findPlaces(app).places) {
//       QVERIFY(place.open());               // from wherever the walk left the application
//       QVERIFY(app.settle());
//       ... app.routes() ...                 // what the place asked since its mark
//       ... app.shown() ...                  // the place's widgets: its sheet, or the page
//   }
//
// Every runner GET is answered by one rule whose lists and records every page can read
// (everyReply()); the fake cloud answers with its samples. `answerInstead` answers a route in
// their place (a fault), and `rewriteStrings` rewrites every string either fake serves (a marker,
// hostile text). Main thread only.
#include "AppFixture.h"
#include "AppModel/SidebarItem.h"
#include "FakeCloud.h"
#include "Shared/JSONValue.h"

#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QTimer;

namespace Pelorin {
class InMemoryKeychain;
class RootView;
} // namespace Pelorin

namespace Pelorin::Test {

// The text every listed row and every record shows.
inline const QString walkRowName = QStringLiteral("Walk row");
// The id of that row and record, and of every run, session or report a deep link opens; each list
// holds a second row like it, "w2", started a day before.
inline const QString walkRowId = QStringLiteral("w1");

// One row every list of every page can read: names, states, times and counts consistent with the
// two finished rows each list holds.
QByteArray walkRow();
// The one reply of every runner GET: each list a page reads holds the row, each record is the row,
// and the row's own members are at the top for the routes that answer with the record itself.
const QByteArray &everyReply();
// The reply of a route that answers with a list: the rows of everyReply()'s lists.
const QByteArray &everyList();
// The same, as a WalkApp with fullReplies answers.
QByteArray fullWalkRow();
const QByteArray &fullEveryReply();
const QByteArray &fullEveryList();

class WalkApp
{
public:
    WalkApp();
    ~WalkApp();

    FakeCloud cloud;
    std::shared_ptr<InMemoryKeychain> keychain;
    std::unique_ptr<AppFixture> f;
    std::unique_ptr<RootView> view;

    // An answer in place of the usual one (`usual`, asked before its strings are rewritten): `route` is "GET
    // /api/runs" for the runner, "cloud GET /api/v1/apps" for the cloud (the method and the raw
    // path). Nothing keeps the usual.
    std::function<std::optional<FakeResponse>(
        const QString &route, const FakeRequest &request, const FakeResponse &usual)>
        answerInstead;
    // Every string of every JSON answer either fake serves, given the route it answers and the name
    // of its member (the list's name for a string in a list, empty at the top), once answerInstead
    // left the answer as it is. Keys stay.
    std::function<QString(const QString &route, const QString &key, const QString &value)> rewriteStrings;
    // rewriteStrings rewrites the same answer of a route the same way every time: each is rewritten
    // once and kept (most of a walk's time goes into rewriting otherwise).
    bool rewritesKept = false;
    // The strings rewriteStrings changed in what was served, kept answers served again included.
    qsizetype rewrittenStrings() const { return m_rewrittenStrings; }
    // The answers kept are let go: rewriteStrings rewrites another way from now on.
    void forgetRewrites() { m_rewritten.clear(); }
    // Set before start(): every runner route answers with more members, lists and records (which
    // other walks' fixtures aren't made for), and what changes something with its record.
    bool fullReplies = false;
    // Leaving a page puts back every stored default a place changed (a view mode, a filter), so
    // that each place opens as the first time.
    bool restoresDefaults = false;
    // Set before start(): whether the window draws. A walk that reads what its places say and hold
    // (texts, edits, requests), not how they draw, leaves the drawing out, a third of its time; the
    // layout, outside-text and page walks draw every place. Sheets in windows of their own draw.
    bool paints = true;

    // Both fakes listening, the cloud signed in, the runner running, signed in as "Ada" and
    // connected, the window shown.
    bool start();
    // Every request answered and handed back, and what the answers queued run, including what pages
    // read on worker threads; false when something is still unanswered after half a minute.
    bool settle();

    AppModel &model() const { return *f->model; }
    // The page shown: the detail column of the window.
    QWidget *page() const;
    // The open sheet or popover a place holds, else the page.
    QWidget *shown() const;
    // The sheet or popover held open, if one is.
    QWidget *heldSheet() const;

    // The request logs start here.
    void mark();
    // What each fake had since the mark.
    QList<FakeRequest> runnerRequests() const;
    QList<FakeRequest> cloudRequests() const;
    // The GET routes asked since the mark, in order, each once: "GET /api/…" of the runner, "cloud
    // GET /api/…" of the cloud. The shell's own (the account, health, active runs and unread count
    // it reads whatever page shows, found as it starts) are left out: the active runs always (a page
    // may have the shell read them again), the rest only where the shell may have asked them since
    // the mark (its clock moved, its session or event stream changed). Else a place that reads one
    // too (the notifications the shell counts) asked it itself.
    QStringList routes() const;
    // Every request since the mark, each time it was asked: "GET /api/…", "cloud POST /api/…".
    QStringList requestsSinceMark() const;

    // `item` built afresh: another page first, the stored defaults as they were at the start (what
    // a place chose, a tab or a view, is not kept for the next), `before` (what the page reads as
    // it is built), then the mark, then it.
    void select(SidebarItem item, const std::function<void()> &before = {});
    // Another page than `next`, which reads nothing, so the next one is built afresh, and the
    // stored defaults as they were at the start; settled, so nothing the page left asks after.
    void leavePage(std::optional<SidebarItem> next = std::nullopt);
    // The held sheet closed, and any other dialog or popup.
    void closeSheets();
    // Every unsaved edit a press left (a new draft, a changed field) let go as the user lets it go:
    // the edit guard's question, answered "Discard". What the next press or place meets is the place
    // as it opens, not the question or the draft.
    void discardEdits();
    // Whether the application is still as the walk needs it: both signed in, the runner running
    // and connected, the window up. What a button did that undid this ends the walk.
    bool intact() const;
    // Signs in again where it was ended, starts the runner and reconnects; false when it cannot.
    bool restore();
    // Counts every change of the runner's phase, the runner account's state, the event socket's
    // state and the cloud session's: what a press that ends the walk does, even when undone at once.
    int disturbances() const { return m_disturbances; }
    void signInCloud();
    void signInRunner();

    // Every dialog and popup but the held sheet is closed as soon as it shows (every 20 ms), so
    // no page waits on one. Those it closed since the mark, by class; `inItsOwnLoop` for one run in
    // an event loop of its own (a file chooser, a question box), which no walk can hold open.
    struct Closed
    {
        QString className;
        bool inItsOwnLoop = false;
    };
    const QList<Closed> &closedSinceMark() const { return m_closed; }
    // Keeps `sheet` open; nothing keeps none open.
    void hold(QWidget *sheet);
    // Dialogs and popups it accepts stay open too (a question a walk answers itself).
    std::function<bool(QWidget *top)> keepOpen;
    // The next dialog or popup that comes up (not in its own loop, not a menu) is held.
    void holdNext() { m_holdNext = true; }
    // A menu that comes up is closed; its actions since the mark ("Copy", "Export › CSV") are
    // noted, and the one named here is triggered (once) as the user would choose it.
    const QStringList &menuActionsSinceMark() const { return m_menuActions; }
    void pickFromNextMenu(const QString &action) { m_pick = action; }
    // Closes (and notes, and picks from) what is up now, as the closer would at its next tick: what
    // a walk reads after a press must not depend on whether that tick came first.
    void closeOthers();

private:
    FakeResponse answer(bool cloud, const FakeRequest &request, FakeResponse response) const;

    qsizetype m_runnerMark = 0;
    qsizetype m_cloudMark = 0;
    qint64 m_markClockMs = 0;
    int m_markDisturbances = 0;
    QSet<QString> m_shellRoutes;
    QSet<QString> m_activityRoutes; // of them, what the shell's pass over the active runs reads
    struct Kept
    {
        QByteArray body;
        qsizetype strings = 0; // changed by rewriteStrings
    };
    mutable QHash<QString, Kept> m_rewritten;
    mutable qsizetype m_rewrittenStrings = 0;
    QHash<QString, JSONValue> m_defaults; // as they were at the start
    QSet<QString> m_changedDefaults; // since
    QPointer<QWidget> m_held;
    bool m_holdNext = false;
    int m_disturbances = 0;
    QList<Closed> m_closed;
    QStringList m_menuActions;
    QString m_pick;
    std::unique_ptr<QTimer> m_closer;
};

struct WalkPlace
{
    enum class Kind { Page, Pane, DeepLink, Pinned, Detail, Tab, Sheet };
    Kind kind = Kind::Page;
    // Stable, from the program: a route or pane raw value, a deep-link target, a view class and its
    // tab's or button's text, after the place it is reached from.
    QString name;
    QString parent; // the name of the place it is reached from; empty for a page or pane
    // From anywhere: builds it afresh, marks the request logs before its own part, and opens it;
    // false when it can no longer be reached. Settle after it.
    std::function<bool()> open;
    // The GET routes it asked when it was found (WalkApp::routes()).
    QStringList routes;
};

QString kindName(WalkPlace::Kind kind);

struct WalkFind
{
    // The places whose name (or whose root's name: a page's raw value, "settings:<pane>") this
    // accepts are found, with what is under them; none: every place.
    std::function<bool(const QString &root)> roots;
    // The kinds reported; what is under a place is found whether or not its kind is reported.
    QSet<WalkPlace::Kind> kinds = { WalkPlace::Kind::Page, WalkPlace::Kind::Pane, WalkPlace::Kind::DeepLink,
        WalkPlace::Kind::Pinned, WalkPlace::Kind::Detail, WalkPlace::Kind::Tab, WalkPlace::Kind::Sheet };
    // Whether what is under the pages, panes, deep links and pinned details is looked for: the
    // details their rows and buttons open, their tabs, their sheets.
    bool details = true;
    bool tabs = true;
    bool sheets = true;
    // Called as each place is found, while it shows (a walk that looks at what places show needs
    // not open them again); the window may be resized in it, and is put back to its size after.
    std::function<void(const WalkPlace &place)> visit;
};

// What was found, in the order found, and the buttons found to end the walk (signing out, stopping
// the runner), which no place opens.
struct WalkPlaces
{
    QList<WalkPlace> places;
    QStringList endingButtons;
    // The dialogs that came up in their own event loop, by class: closed at once, no place.
    QStringList inTheirOwnLoop;
    qsizetype count(WalkPlace::Kind kind) const;
    // "12 pages, 21 panes, …".
    QString summary() const;
};

WalkPlaces findPlaces(WalkApp &app, const WalkFind &find = {});

// Whether a visible label or a visible view's first rows (and the rows under them) show `needle`.
bool holds(QWidget *root, const QString &needle);
// The first row of the first visible list with rows, opened as a double click opens it; false when
// no list shows a row.
bool openFirstRow(QWidget *root);
// The first visible widget of `root`, itself or one inside it, that is a `View`.
template<class View> View *visibleOne(QWidget *root)
{
    if (auto *self = qobject_cast<View *>(root); self && self->isVisible())
        return self;
    for (View *view : root->findChildren<View *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

} // namespace Pelorin::Test
