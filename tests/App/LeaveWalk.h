#pragma once
// The leave walk (tst_LeaveWalkPages, tst_LeaveWalkSettings): every place the application shows
// (the shared finder's: pages, panes, details, tabs, sheets and popovers, nothing listed here) is
// opened and typed into, and what holds an edit with the edit guard afterwards is left by every way
// there is: a sheet's Escape, Cancel and close button; the page's back chevron and Alt+Left, another
// pane; the sidebar (another page's row and the page's own), the Go menu, Ctrl+<digit>, the command
// palette, the account menu, a link to a page, a notification, the agent's link, an approval's run;
// the runner's restart (command and action), stop and sign-out, the cloud's sign-out, the window's
// close and quit; and what the user did not choose: the runner restarting by itself, killed (-9)
// and started again, a 401 that ends the runner's session or the cloud's. No way may drop the edit without
// asking, and Cancel keeps it as typed; once the accounts are back (the walk signs in the same users again),
// the edit is on screen again as typed, or the walk fails. "Discard Changes" on the way to another
// page then goes on. Before that, each field of the place is typed into alone and put back: each
// holds an edit unless it says it is not one (markNotAnEdit: a search, a question whose field is the
// answer) or what was typed is kept as a workflow draft; one that holds none fails the walk, as its
// words would go without a word, even beside another field's edit.
#include "App/CommandPalette.h"
#include "App/NavRail.h"
#include "App/PelorinCommands.h"
#include "App/RootView.h"
#include "App/SidebarPanel.h"
#include "AppModel/AppModel.h"
#include "AppModel/NotificationRoute.h"
#include "AppModel/Notifier.h"
#include "Approvals/ApprovalHost.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Settings/SettingsView.h"
#include "Shared/EditGuard.h"
#include "Shared/TaskRunner.h"
#include "WalkPlaces.h"
#include "Widgets/EditSheet.h"
#include "Widgets/PageFrame.h"
#include "WorkflowEditor/WFEditorDrafts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

namespace Pelorin::Test::LeaveWalking {

using namespace Qt::StringLiterals;

inline const QString typed = u"Leave walk"_s;
inline const QString question = u"Discard unsaved changes?"_s;

inline bool notAnEdit(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property("pelorinNotAnEdit").toBool())
            return true;
    }
    return false;
}

// The fields the user can type into (or, a number field, step), as shown.
inline QList<QWidget *> typeableFields(QWidget *root)
{
    QList<QWidget *> fields;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != root->window())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            // A spin box's or combo box's own field takes no words.
            if (!line->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(line->parentWidget())
                && !qobject_cast<QComboBox *>(line->parentWidget()))
                fields.append(line);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
            if (!spin->isReadOnly())
                fields.append(spin);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            if (!plain->isReadOnly())
                fields.append(plain);
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            if (!rich->isReadOnly())
                fields.append(rich);
        }
    }
    return fields;
}

inline QString textOf(const QWidget *field)
{
    if (auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(field))
        return spin->text();
    return static_cast<const QTextEdit *>(field)->toPlainText();
}

// A field as a failure names it: its class, its name and what it prompts.
inline QString describe(const QWidget *field)
{
    QString text = QString::fromLatin1(field->metaObject()->className());
    if (!field->objectName().isEmpty())
        text += u" \u201C"_s + field->objectName() + u"\u201D"_s;
    QString prompt = field->accessibleName();
    if (auto *line = qobject_cast<const QLineEdit *>(field); line && prompt.isEmpty())
        prompt = line->placeholderText();
    if (!prompt.isEmpty())
        text += u" ("_s + prompt + u')';
    return text;
}

inline QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

inline QMessageBox *openQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && box->text() == question)
            return box;
    return nullptr;
}

// The shell's side of the commands: the window is the walk's root view.
class WalkShell : public ShellActions
{
public:
    explicit WalkShell(WalkApp &app)
        : m_app(app)
    { }
    void openMainWindow() override { }
    void openSettings() override { }
    // As the shell's quit (PelorinApp::requestQuit): every edit in every window asks first.
    void quit() override
    {
        QPointer<QWidget> window = m_app.view.get();
        m_app.model().edits().ask(EditGuard::Scope::everything(), [window] {
            if (window)
                window->hide();
        });
    }
    void showAbout() override { }
    void exportDiagnostics() override { }

private:
    WalkApp &m_app;
};

// The place open and typed into: its widgets, the fields that took the words, and the edits the
// guard holds in it.
struct Edited
{
    QString place;
    QPointer<QWidget> root; // the sheet or popover, else the page
    bool sheet = false; // a sheet or popover is held
    bool dialog = false; // a dialog is held: the window behind it takes no clicks or keys
    QList<std::pair<QPointer<QWidget>, QString>> fields; // each with what it showed once typed into
    QList<QPointer<QObject>> owners;
    QList<QPointer<QWidget>> onScreen; // the fields shown once typed into
};

struct Context
{
    WalkApp &app;
    PelorinCommands &commands;
    const Edited &e;
};

using Go = std::function<void()>;

struct Way
{
    QString name;
    // None when the way is not there for this place (no Cancel button, no back chevron).
    std::function<Go(const Context &)> find;
    // Whether some place of those found must offer it; none: every walk's places must. A way no
    // place offers is one that never runs, and it fails the walk.
    std::function<bool(const WalkPlaces &)> somewhereIn = {};
};

// A page other than the one shown.
inline SidebarItem elsewhere(WalkApp &app, SidebarItem rather = SidebarItem::Docs)
{
    return app.model().selection() == rather
        ? (rather == SidebarItem::Overview ? SidebarItem::Docs : SidebarItem::Overview)
        : rather;
}

// The window in front, its focus in the page, for a key the user presses there.
inline QWidget *focusInPage(WalkApp &app)
{
    app.view->activateWindow();
    if (!QTest::qWaitForWindowActive(app.view.get()))
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (focus && app.page()->isAncestorOf(focus))
        return focus;
    for (QWidget *widget : app.page()->findChildren<QWidget *>())
        if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus();
            return widget;
        }
    return app.page();
}

// Every account session of the program's (each account place of the edit guard but the plain page)
// is left by the user's sign-out and by a 401 that ends it. A place this table does not know is a
// session the walk would never end: the walk fails on it (placesWithoutWays()), so a new kind of
// session brings its own ways out.
struct AccountWays
{
    EditGuard::Place place;
    QString signOut;
    std::function<void(const Context &)> signOutGo;
    QString expired;
    std::function<void(const Context &)> expire;
};

inline QList<AccountWays> accountWays()
{
    return {
        { EditGuard::Place::Runner, u"Sign Out of Runner"_s,
            [](const Context &c) { c.app.model().signOutRunner(); }, u"a 401 on the next request"_s,
            [](const Context &c) {
                RunnerAuth &auth = c.app.model().auth();
                auth.handle(RunnerError::unauthorized(auth.tokenBox()->serial()));
            } },
        { EditGuard::Place::Cloud, u"Sign Out of Pelorin Cloud"_s,
            [](const Context &c) { c.app.model().signOutCloud(); }, u"a 401 on the next cloud request"_s,
            [](const Context &c) {
                CloudSession &cloud = c.app.model().cloud();
                cloud.handle(CloudError::unauthorized(cloud.tokenBox()->serial()));
            } },
    };
}

inline QStringList placesWithoutWays()
{
    const QMetaEnum places = QMetaEnum::fromType<EditGuard::Place>();
    const QList<AccountWays> known = accountWays();
    QStringList missing;
    for (int i = 0; i < places.keyCount(); ++i) {
        const auto place = EditGuard::Place(places.value(i));
        if (place != EditGuard::Place::Page
            && std::ranges::find(known, place, &AccountWays::place) == known.end())
            missing.append(QString::fromLatin1(places.key(i)));
    }
    return missing;
}

inline QList<Way> ways()
{
    const auto always = [](std::function<void(const Context &)> go) {
        return [go](const Context &c) -> Go { return [c, go] { go(c); }; };
    };
    // What the user clicks or types in the window itself: not while a dialog holds it.
    const auto inWindow = [](std::function<void(const Context &)> go) {
        return [go](const Context &c) -> Go {
            if (c.e.dialog)
                return {};
            return [c, go] { go(c); };
        };
    };
    const auto clickSidebarRow = [](WalkApp &app, SidebarItem item) {
        SidebarPanel *sidebar = app.view->sidebar();
        const int row = sidebar->rowOfPage(item);
        if (row < 0)
            return;
        QListWidget *list = sidebar->list();
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    QList<Way> list {
        { u"Escape"_s,
            [](const Context &c) -> Go {
                if (!c.e.sheet)
                    return {};
                return [root = c.e.root] {
                    if (root)
                        QTest::keyClick(
                            root->focusWidget() ? root->focusWidget() : root.data(), Qt::Key_Escape);
                };
            } },
        { u"Cancel"_s,
            [](const Context &c) -> Go {
                QPointer<QAbstractButton> cancel = c.e.sheet ? buttonNamed(c.e.root, u"Cancel"_s) : nullptr;
                if (!cancel)
                    return {};
                return [cancel] {
                    if (cancel)
                        cancel->click();
                };
            } },
        { u"close button"_s,
            [](const Context &c) -> Go {
                if (!c.e.dialog)
                    return {};
                return [root = c.e.root] {
                    if (root)
                        root->close();
                };
            } },
        { u"back chevron"_s,
            [](const Context &c) -> Go {
                if (c.e.dialog)
                    return {};
                for (PageFrame *frame : c.app.page()->findChildren<PageFrame *>())
                    if (frame->isVisible() && frame->backButton()->isVisible())
                        return [button = QPointer(frame->backButton())] {
                            if (button)
                                QTest::mouseClick(button, Qt::LeftButton);
                        };
                return {};
            },
            [](const WalkPlaces &found) {
                return found.count(WalkPlace::Kind::Detail) + found.count(WalkPlace::Kind::DeepLink) > 0;
            } },
        { u"Alt+Left"_s, inWindow([](const Context &c) {
             if (QWidget *focus = focusInPage(c.app))
                 QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
         }) },
        { u"another pane"_s,
            [](const Context &c) -> Go {
                auto *settings = visibleOne<SettingsView>(c.app.page());
                if (!settings)
                    return {};
                QListWidget *list = settings->paneList();
                for (int row = 0; row < list->count(); ++row)
                    if ((list->item(row)->flags() & Qt::ItemIsEnabled)
                        && list->item(row) != list->currentItem())
                        return [list = QPointer(list), row] {
                            if (list)
                                list->setCurrentRow(row);
                        };
                return {};
            },
            [](const WalkPlaces &found) { return found.count(WalkPlace::Kind::Pane) > 0; } },
        { u"sidebar"_s,
            inWindow([clickSidebarRow](const Context &c) { clickSidebarRow(c.app, elsewhere(c.app)); }) },
        { u"sidebar, the page's own row"_s, inWindow([clickSidebarRow](const Context &c) {
             if (const std::optional<SidebarItem> shown = c.app.model().selection())
                 clickSidebarRow(c.app, *shown);
         }) },
        { u"Go menu"_s, always([](const Context &c) {
             c.commands.action(u"Go."_s + SidebarItems::rawValue(elsewhere(c.app)))->trigger();
         }) },
        { u"Ctrl+<digit>"_s, inWindow([](const Context &c) {
             const auto &pages = SidebarItems::all();
             const int position = c.app.model().selection() == pages[0] ? 1 : 0;
             if (QWidget *focus = focusInPage(c.app))
                 QTest::keyClick(focus, Qt::Key(Qt::Key_1 + position), Qt::ControlModifier);
         }) },
        { u"command palette"_s, inWindow([](const Context &c) {
             c.app.model().setPaletteOpen(true);
             QLineEdit *field = c.app.view->paletteOverlay()->palette()->searchField();
             QTest::keyClicks(field, SidebarItems::title(elsewhere(c.app)));
             QTest::keyClick(field, Qt::Key_Return);
         }) },
        { u"account menu"_s, inWindow([](const Context &c) {
             for (QAction *action : c.app.view->rail()->accountButton()->accountMenu()->actions())
                 if (action->text() == u"Settings")
                     action->trigger();
         }) },
        { u"link to a page"_s, always([](const Context &c) {
             c.app.model().open(QUrl(u"pelorin://open/"_s + SidebarItems::rawValue(elsewhere(c.app))));
         }) },
        { u"notification"_s, always([](const Context &c) {
             c.app.model().notifier().opened(
                 NotificationRoute { NotificationRoute::Kind::Workflow, walkRowId }.encoded());
         }) },
        { u"agent link"_s, always([](const Context &c) {
             c.app.model().navigate(
                 elsewhere(c.app, SidebarItem::Runs) == SidebarItem::Runs ? u"/runs"_s : u"/logs"_s);
         }) },
        { u"approval's run"_s,
            always([](const Context &c) { c.app.model().approvalHost().openRun(walkRowId); }) },
        { u"Restart Runner command"_s,
            always([](const Context &c) { c.commands.action(u"App.RestartRunner"_s)->trigger(); }) },
        { u"Restart Runner"_s, always([](const Context &c) { c.app.model().restartRunner(); }) },
        { u"Stop Runner"_s, always([](const Context &c) { c.app.model().stopRunner(); }) },
        // What the user did not choose asks nothing, and the edit is on screen again once the same
        // accounts are back: the runner restarting by itself, killed (-9) and started again, a 401.
        { u"the runner's own restart"_s,
            always([](const Context &c) { detach(c.app.model().supervisor().restart()); }) },
        { u"kill -9 of the runner"_s, always([](const Context &c) {
             AppFixture &f = *c.app.f;
             const quint16 port = f.runner.port();
             f.runner.close();
             detach(c.app.model().supervisor().start()); // finds it gone
             (void)QTest::qWaitFor([&] {
                 return c.app.model().supervisor().phase().kind() != RunnerSupervisor::Phase::Kind::Running;
             });
             if (!f.runner.listen(port))
                 qWarning("the fake runner could not listen again on %d", int(port));
         }) },
        // As the main window's close (MainWindow::closeEvent): the window this walk shows is the
        // root view itself.
        { u"window close"_s, always([](const Context &c) {
             QPointer<QWidget> window = c.app.view.get();
             c.app.model().edits().ask(EditGuard::Scope::within(window), [window] {
                 if (window)
                     window->hide();
             });
         }) },
        { u"quit"_s, always([](const Context &c) { c.commands.action(u"App.Quit"_s)->trigger(); }) },
    };
    // Each account session's own ways out go before the runner's own restart: the user's sign-out
    // among the user's choices, the 401 among what the user did not choose.
    const auto before = [&list](const QString &name) { return std::ranges::find(list, name, &Way::name); };
    for (const AccountWays &account : accountWays()) {
        list.insert(before(u"the runner's own restart"_s), { account.signOut, always(account.signOutGo) });
        list.insert(before(u"window close"_s), { account.expired, always(account.expire) });
    }
    return list;
}

class LeaveWalk
{
public:
    LeaveWalk(WalkApp &app, PelorinCommands &commands)
        : m_app(app)
        , m_commands(commands)
    { }

    QStringList failures;
    QStringList editing; // the places that held an edit
    int waysTried = 0;
    QSet<QString> waysTaken; // the ways some place was left by
    // The places whose fields were not all typed into alone, and why.
    const QStringList &unjudged() const { return m_unjudged; }

    // Opens the place, types into each of its fields and, when that left an edit, leaves it every way.
    void walk(const WalkPlace &place)
    {
        if (!place.open() || !m_app.settle())
            return; // a place the finder could no longer reach is the place walk's to report
        // A workflow edit an earlier place left as a draft comes back when its editor opens again
        // (another tab of it): typing there then changes no unsaved title. The drafts are let go
        // and the place opened afresh, so what each of its fields keeps shows.
        if (const auto drafts = WFEditorDrafts::of(m_app.model().auth());
            drafts->open() && drafts->open()->isDirty && drafts->open()->isDirty()) {
            m_app.model().setSelection(elsewhere(m_app));
            if (!m_app.settle())
                return;
            drafts->docs().clear();
            drafts->jsonText().clear();
            if (!place.open() || !m_app.settle())
                return;
        }
        std::optional<Edited> e = type(place);
        if (!e)
            return;
        for (const auto &[field, shown] : e->fields)
            if (field && field->isVisible())
                e->onScreen.append(field);
        editing.append(place.name);
        for (const Way &way : ways()) {
            const Go go = way.find(Context { m_app, m_commands, *e });
            if (!go)
                continue;
            ++waysTried;
            waysTaken.insert(way.name);
            switch (leaveAndStay(*e, way.name, go)) {
            case After::Stayed:
                break;
            case After::Failed:
                return;
            }
        }
        discard(*e);
    }

private:
    void fail(const QString &place, const QString &what) { failures.append(place + u": "_s + what); }

    EditGuard &guard() const { return m_app.model().edits(); }
    // What a way that went on set going (a restart's pause and start, a sign-out) runs to its end on
    // the walk's clock, and the accounts and the runner are back; `restored` once the walk had to
    // bring them back itself (sign in again, start the runner).
    bool recover(bool &restored)
    {
        restored = false;
        for (int round = 0; round < 5; ++round) {
            for (int step = 0; step < 30 && !m_app.intact(); ++step) {
                if (!m_app.settle())
                    return false;
                m_app.f->clock.advance(100);
            }
            // What settles may undo it (the account read again after the runner came back).
            if (m_app.intact()) {
                if (!m_app.settle())
                    return false;
                if (m_app.intact())
                    return true;
            }
            restored = true;
            m_app.restore();
        }
        return m_app.intact();
    }
    QString state() const
    {
        AppModel &model = m_app.model();
        return u"runner "_s + model.supervisor().phase().label() + u", account "_s
            + QString::number(int(model.auth().state().kind)) + u", events "_s
            + QString::number(int(model.events().state())) + u", cloud "_s
            + (model.cloud().user() ? u"signed in"_s : u"signed out"_s);
    }

    // Puts a field back as it was before it was typed into, as the user would: a line's text
    // selected and typed again (a password takes no Undo), an area's Undo, or the step back; false
    // when it shows something else after.
    static bool untype(QWidget *field, const QString &before)
    {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
            if (spin->text() != before)
                QTest::keyClick(spin, Qt::Key_Down);
        } else if (qobject_cast<QLineEdit *>(field)) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, before);
        } else {
            for (qsizetype undo = 0; undo <= typed.size() && textOf(field) != before; ++undo)
                QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        }
        return textOf(field) == before;
    }

    // The fields of `fields` that hold no edit when typed into alone: each is typed into and put
    // back in turn, before the place is typed into as a whole, where an edit of one field would
    // hide that another holds none. `stopped`: a field could not be put back, or putting it back
    // left an edit, so the fields after it went unjudged.
    QStringList unheldAlone(const QList<QPointer<QWidget>> &fields, QString &stopped)
    {
        QStringList unheld;
        const auto editedNow
            = [this] { return !guard().edited(EditGuard::Scope::within(m_app.view.get())).isEmpty(); };
        if (editedNow()) {
            stopped = u"the place held an edit as it opened"_s;
            return unheld;
        }
        for (const QPointer<QWidget> &field : fields) {
            if (!field || !field->isVisible() || notAnEdit(field))
                continue;
            const QString before = textOf(field);
            const auto drafts = WFEditorDrafts::of(m_app.model().auth())->unsavedTitles();
            field->setFocus();
            if (qobject_cast<QAbstractSpinBox *>(field))
                QTest::keyClick(field, Qt::Key_Up);
            else
                QTest::keyClicks(field, typed);
            if (textOf(field) == before)
                continue; // it took nothing
            // A text field's edit is known as it is typed; what a place keeps otherwise (a
            // workflow's draft) is known once the field is left, as a click elsewhere would, and
            // the place settled.
            bool held = editedNow();
            if (!held) {
                field->clearFocus();
                if (!m_app.settle())
                    return unheld;
                held = editedNow() || WFEditorDrafts::of(m_app.model().auth())->unsavedTitles() != drafts;
            }
            if (!held)
                unheld.append(describe(field));
            if (field)
                field->setFocus();
            if (!field || !untype(field, before)) {
                stopped = u"putting back what was typed into "_s + (field ? describe(field) : u"a field"_s)
                    + u" failed"_s;
                return unheld;
            }
            // A field whose words were taken (a tag added as its field was left) stays changed.
            if (editedNow() || WFEditorDrafts::of(m_app.model().auth())->unsavedTitles() != drafts) {
                stopped = u"putting back what was typed into "_s + describe(field) + u" left an edit"_s;
                return unheld;
            }
        }
        return unheld;
    }

    std::optional<Edited> type(const WalkPlace &place)
    {
        Edited e;
        e.place = place.name;
        e.root = m_app.shown();
        e.sheet = m_app.heldSheet() && e.root == m_app.heldSheet();
        e.dialog = e.sheet && qobject_cast<QDialog *>(e.root.data());
        const QList<QWidget *> fields = typeableFields(e.root);
        if (fields.isEmpty())
            return std::nullopt;
        // In front, so a field takes the focus and leaving it ends its editing.
        if (QWidget *window = e.root->window(); window->windowType() != Qt::Popup) {
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window);
        }
        // A field typed into holds an edit, or says it is not one (a search, a filter, a setting
        // kept as it is typed), or what is typed is kept as a workflow draft; any other field's
        // words would go with the place unasked. A question's answer (a dialog marked not an edit)
        // holds nothing, nor Qt's own choosers (a folder, a colour): they hold nothing of ours.
        const bool chooser
            = qobject_cast<QFileDialog *>(e.root.data()) || qobject_cast<QColorDialog *>(e.root.data());
        if (!chooser && !notAnEdit(e.root)) {
            QString stopped;
            const QStringList unheld = unheldAlone({ fields.begin(), fields.end() }, stopped);
            if (!unheld.isEmpty())
                fail(place.name,
                    u"typing into it left no edit that a way out asks about, and no field says it is not an edit: "_s
                        + unheld.join(u", "_s));
            if (!stopped.isEmpty())
                m_unjudged.append(place.name + u": "_s + stopped);
            if (!m_app.settle() || !e.root)
                return std::nullopt;
        }
        QList<QPointer<QWidget>> typedInto;
        for (QWidget *field : typeableFields(e.root)) {
            if (!field->isVisible())
                continue; // typing into another made it go
            field->setFocus();
            if (qobject_cast<QAbstractSpinBox *>(field))
                QTest::keyClick(field, Qt::Key_Up); // a number field takes a step
            else
                QTest::keyClicks(field, typed);
            typedInto.append(field);
        }
        // Leaving the last field ends its editing, as a click elsewhere would (a number field
        // shows what it reads).
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        if (!m_app.settle() || !e.root)
            return std::nullopt;
        for (const QPointer<QWidget> &field : typedInto)
            if (field)
                e.fields.append({ field, textOf(field) });
        for (QObject *owner : guard().edited(EditGuard::Scope::within(m_app.view.get())))
            e.owners.append(owner);
        if (e.owners.isEmpty())
            return std::nullopt;
        return e;
    }

    bool editKept(const Edited &e) const { return whatWent(e).isEmpty(); }
    // What of the edit went: its holder, its unsaved state, or what a field showed; empty: nothing.
    // `onScreen`: the runner or an account went and is back, so each field shown once typed into
    // shows again.
    QString whatWent(const Edited &e, bool onScreen = false) const
    {
        for (const QPointer<QObject> &owner : e.owners) {
            if (!owner)
                return u"its holder went"_s;
            if (!guard().edited(EditGuard::Scope::within(owner)).contains(owner.data()))
                return QString::fromLatin1(owner->metaObject()->className()) + u" holds no edit any more"_s;
        }
        for (const auto &[field, shown] : e.fields)
            if (field && textOf(field) != shown)
                return u"a field shows \u201C"_s + textOf(field) + u"\u201D for \u201C"_s + shown
                    + u"\u201D"_s;
        if (onScreen) {
            for (const QPointer<QWidget> &field : e.onScreen) {
                if (!field)
                    return u"a field typed into went"_s;
                // A popup closes as soon as anything else takes the screen; its edit stays with its
                // holder, as checked above.
                if (field->isVisible() || field->window()->windowType() == Qt::Popup)
                    continue;
                const QWidget *hidden = field;
                while (hidden->parentWidget() && hidden->isVisibleTo(hidden->parentWidget()))
                    hidden = hidden->parentWidget();
                return u"a field typed into is no longer on screen (hidden in "_s
                    + QString::fromLatin1(hidden->metaObject()->className()) + u')';
            }
        }
        return {};
    }

    enum class After { Stayed, Failed };
    // The way out asks and Cancel keeps the edit; or, where the way drops nothing, the edit stays.
    After leaveAndStay(const Edited &e, const QString &way, const Go &go)
    {
        const bool intact = m_app.intact();
        const int disturbances = m_app.disturbances();
        go();
        // A way out asks at once, before it does anything.
        QMessageBox *box = openQuestion();
        if (box) {
            box->button(QMessageBox::Cancel)->click();
            if (!QTest::qWaitFor([] { return !openQuestion(); }, 2000)) {
                fail(e.place, way + u": Cancel left the question open"_s);
                return After::Failed;
            }
        }
        m_app.model().setPaletteOpen(false);
        if (!m_app.settle())
            return After::Failed;
        if (!editKept(e)) {
            fail(e.place,
                way + (box ? u": Cancel lost the edit ("_s : u" dropped the edit without asking ("_s)
                    + whatWent(e) + u')');
            return After::Failed;
        }
        if (box && intact && !m_app.intact()) {
            fail(e.place, way + u": Cancel did not stay"_s);
            return After::Failed;
        }
        bool restored = false;
        if (!recover(restored)) {
            fail(e.place, way + u": the application could not be restored after it ("_s + state() + u')');
            return After::Failed;
        }
        // The runner or an account went and came back: what was on screen is on screen again.
        const QString went = whatWent(e, m_app.disturbances() != disturbances);
        if (went.isEmpty())
            return After::Stayed;
        // The same accounts are back (the walk signs in the users it started with): the edit must be
        // on screen again, whether the way came back by itself or the walk brought it back.
        fail(e.place,
            way
                + (restored ? u" lost the edit, the same accounts back ("_s
                            : u" dropped the edit without asking, once it ran its course ("_s)
                + went + u')');
        return After::Failed;
    }

    // "Discard Changes" on the way to another page goes on, and the edit is gone.
    void discard(const Edited &e)
    {
        const std::optional<SidebarItem> from = m_app.model().selection();
        m_app.model().setSelection(elsewhere(m_app));
        QMessageBox *box = openQuestion();
        if (!box) {
            fail(e.place, u"another page asked nothing"_s);
            return;
        }
        for (QAbstractButton *button : box->buttons())
            if (button->text() == u"Discard Changes")
                button->click();
        if (!QTest::qWaitFor([&] { return m_app.model().selection() != from && !openQuestion(); }, 2000))
            fail(e.place, u"\"Discard Changes\" did not go on"_s);
        else if (!QTest::qWaitFor(
                     [this] { return guard().edited(EditGuard::Scope::everything()).isEmpty(); }, 2000))
            fail(e.place, u"\"Discard Changes\" left an edit"_s);
        (void)m_app.settle();
    }

    WalkApp &m_app;
    PelorinCommands &m_commands;
    QStringList m_unjudged;
};

// Walks the places under the roots `roots` accepts (WalkFind::roots).
inline void walkLeaving(std::function<bool(const QString &root)> roots)
{
    QElapsedTimer time;
    time.start();
    WalkApp app;
    app.paints = false; // it reads what each place holds
    app.keepOpen = [](QWidget *top) {
        auto *box = qobject_cast<QMessageBox *>(top);
        return box && box->text() == question;
    };
    QVERIFY(app.start());
    WalkShell shell(app);
    PelorinCommands commands(app.model(), shell);
    // The Go menu's and the runner's shortcuts, as the main window has them.
    for (const QString &id : commands.ids())
        app.view->addAction(commands.action(id));
    const WalkPlaces found = findPlaces(app, WalkFind { .roots = std::move(roots) });
    LeaveWalk walk(app, commands);
    for (const WalkPlace &place : found.places) {
        walk.walk(place);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%lld places (%s); %lld held an edit, left %d times by %lld ways; %lld s",
        qlonglong(found.places.size()), qPrintable(found.summary()), qlonglong(walk.editing.size()),
        walk.waysTried, qlonglong(walk.waysTaken.size()), qlonglong(time.elapsed() / 1000));
    qInfo("editing: %s", qPrintable(walk.editing.join(u"; ")));
    for (const QString &unjudged : walk.unjudged())
        std::fprintf(stderr, "leave walk, not typed into field by field: %s\n", qPrintable(unjudged));
    for (const QString &place : placesWithoutWays())
        walk.failures.append(u"the account place “"_s + place + u"” has no sign-out or 401 in this walk"_s);
    for (const Way &way : ways())
        if (!walk.waysTaken.contains(way.name) && (!way.somewhereIn || way.somewhereIn(found)))
            walk.failures.append(u"no place was left by “"_s + way.name + u"”: the way never ran"_s);
    // Each on its own line too, past the test's warnings limit: its message is cut at a thousand
    // characters or so.
    for (const QString &failure : std::as_const(walk.failures))
        std::fprintf(stderr, "leave walk: %s\n", qPrintable(failure));
    QVERIFY2(walk.failures.isEmpty(), qPrintable(walk.failures.join(u'\n')));
    QVERIFY(!walk.editing.isEmpty());
}

} // namespace Pelorin::Test::LeaveWalking
