// The edit guard: which edits a way out drops, one question for all of them, Cancel keeps every
// edit, and letting them go discards each (the innermost first) before the way out goes on.
#include "Shared/EditGuard.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Two windows: a page on a runner gate in the first, with a sheet over it and a popover in the
// sheet; a settings pane on a runner pane in the second, and a cloud page beside the runner gate.
struct Tree
{
    EditGuard guard;
    QObject window, pageArea, runnerGate, page, sheet, popover;
    QObject settings, runnerPane, pane, cloudGate, cloudPage;
    QStringList log;
    QHash<QString, bool> edited;
    std::function<void(bool)> answer; // of the open question
    std::unique_ptr<QObject> question;

    Tree()
    {
        pageArea.setParent(&window);
        runnerGate.setParent(&pageArea);
        page.setParent(&runnerGate);
        sheet.setParent(&page);
        popover.setParent(&sheet);
        cloudGate.setParent(&pageArea);
        cloudPage.setParent(&cloudGate);
        runnerPane.setParent(&settings);
        pane.setParent(&runnerPane);
        guard.addPlace(EditGuard::Place::Page, &pageArea);
        guard.addPlace(EditGuard::Place::Runner, &runnerGate);
        guard.addPlace(EditGuard::Place::Runner, &runnerPane);
        guard.addPlace(EditGuard::Place::Cloud, &cloudGate);
        for (QObject *owner : { &page, &sheet, &popover, &pane, &cloudPage })
            hold(owner);
    }

    void hold(QObject *owner, const QObject *place = nullptr)
    {
        const QString name = nameOf(owner);
        owner->setObjectName(name);
        guard.hold(owner,
            { .edited = [this, name] { return edited.value(name); },
                .ask = [this, name](std::function<void(bool)> reply) -> QObject * {
                    log.append(u"ask "_s + name);
                    answer = std::move(reply);
                    question = std::make_unique<QObject>();
                    return question.get();
                },
                .discard = [this, name] { log.append(u"discard "_s + name); } },
            place);
    }

    QString nameOf(const QObject *owner) const
    {
        const QHash<const QObject *, QString> names { { &page, u"page"_s }, { &sheet, u"sheet"_s },
            { &popover, u"popover"_s }, { &pane, u"pane"_s }, { &cloudPage, u"cloudPage"_s } };
        return names.value(owner, owner->objectName());
    }

    QStringList editedNames(const EditGuard::Scope &scope) const
    {
        QStringList names;
        for (QObject *owner : guard.edited(scope))
            names.append(owner->objectName());
        return names;
    }

    void reply(bool discard)
    {
        auto take = std::move(answer);
        answer = nullptr;
        take(discard);
    }
};

enum class ScopeKind { Everything, Page, Runner, Cloud, FirstWindow, Settings, Sheet };

EditGuard::Scope scopeOf(Tree &t, ScopeKind kind)
{
    switch (kind) {
    case ScopeKind::Everything:
        return EditGuard::Scope::everything();
    case ScopeKind::Page:
        return EditGuard::Scope::place(EditGuard::Place::Page);
    case ScopeKind::Runner:
        return EditGuard::Scope::place(EditGuard::Place::Runner);
    case ScopeKind::Cloud:
        return EditGuard::Scope::place(EditGuard::Place::Cloud);
    case ScopeKind::FirstWindow:
        return EditGuard::Scope::within(&t.window);
    case ScopeKind::Settings:
        return EditGuard::Scope::within(&t.settings);
    case ScopeKind::Sheet:
        break;
    }
    return EditGuard::Scope::within(&t.sheet);
}

} // namespace

class tst_EditGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every edit holds changes: each way out finds those it drops, in the order held.
    void aWayOutFindsTheEditsItDrops_data()
    {
        QTest::addColumn<ScopeKind>("scope");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quit: every edit")
            << ScopeKind::Everything << QStringList { "page", "sheet", "popover", "pane", "cloudPage" };
        QTest::newRow("another page: the window's page area")
            << ScopeKind::Page << QStringList { "page", "sheet", "popover", "cloudPage" };
        QTest::newRow("runner restart: the runner's gates and panes")
            << ScopeKind::Runner << QStringList { "page", "sheet", "popover", "pane" };
        QTest::newRow("cloud sign-out: the cloud gate only")
            << ScopeKind::Cloud << QStringList { "cloudPage" };
        QTest::newRow("the first window's close")
            << ScopeKind::FirstWindow << QStringList { "page", "sheet", "popover", "cloudPage" };
        QTest::newRow("the settings window's close") << ScopeKind::Settings << QStringList { "pane" };
        QTest::newRow("a sheet's own close: it and its popover")
            << ScopeKind::Sheet << QStringList { "sheet", "popover" };
    }
    void aWayOutFindsTheEditsItDrops()
    {
        QFETCH(ScopeKind, scope);
        QFETCH(QStringList, expected);
        Tree t;
        for (const char *name : { "page", "sheet", "popover", "pane", "cloudPage" })
            t.edited[QString::fromLatin1(name)] = true;
        QCOMPARE(t.editedNames(scopeOf(t, scope)), expected);
        // Without changes nothing is found and nothing asks.
        t.edited.clear();
        QVERIFY(t.editedNames(scopeOf(t, scope)).isEmpty());
        bool left = false;
        QVERIFY(t.guard.leave(scopeOf(t, scope), [&] { left = true; }));
        QVERIFY(left);
        QVERIFY(t.log.isEmpty());
    }

    // The page and its sheet hold changes: one question, the sheet's (held last); Cancel keeps both
    // and goes nowhere, a second way out while it asks opens nothing; "Discard Changes" drops the
    // sheet's, then the page's, then leaves.
    void oneQuestionForAllTheEditsDropped()
    {
        Tree t;
        t.edited[u"page"_s] = true;
        t.edited[u"sheet"_s] = true;
        int left = 0;
        QVERIFY(!t.guard.leave(EditGuard::Scope::place(EditGuard::Place::Page), [&] { ++left; }));
        QCOMPARE(t.log, QStringList { "ask sheet" });
        QVERIFY(t.guard.isAsking());
        QVERIFY(t.guard.ask(EditGuard::Scope::everything(), [&] { ++left; }));
        QCOMPARE(t.log.size(), 1);
        t.reply(false);
        QVERIFY(!t.guard.isAsking());
        QCOMPARE(left, 0);
        QCOMPARE(t.log, QStringList { "ask sheet" });

        t.log.clear();
        QVERIFY(!t.guard.leave(EditGuard::Scope::place(EditGuard::Place::Page), [&] {
            ++left;
            t.log.append(u"leave"_s);
            // What the way out does asks nothing again (a quit that closes the window).
            QVERIFY(!t.guard.ask(EditGuard::Scope::everything(), [] {}));
        }));
        t.reply(true);
        QCOMPARE(t.log, (QStringList { "ask sheet", "discard sheet", "discard page", "leave" }));
        QCOMPARE(left, 1);
        // After the way out, the guard asks again.
        QVERIFY(t.guard.ask(EditGuard::Scope::everything(), [] {}));
    }

    // A cloud sign-out leaves the runner page's changes alone, and the runner's restart the cloud
    // page's.
    void anEditOutsideTheWayOutIsNotAsked()
    {
        Tree t;
        t.edited[u"page"_s] = true;
        bool left = false;
        QVERIFY(t.guard.leave(EditGuard::Scope::place(EditGuard::Place::Cloud), [&] { left = true; }));
        QVERIFY(left);
        t.edited[u"page"_s] = false;
        t.edited[u"cloudPage"_s] = true;
        left = false;
        QVERIFY(t.guard.leave(EditGuard::Scope::place(EditGuard::Place::Runner), [&] { left = true; }));
        QVERIFY(left);
        QVERIFY(t.log.isEmpty());
    }

    // An edit goes with its owner, a question that closes unanswered (its window went) leaves the
    // guard free, and an edit held for another place (a presenter's sheet for its page) is dropped
    // with that place.
    void editsAndQuestionsGoWithTheirOwners()
    {
        Tree t;
        t.edited[u"sheet"_s] = true;
        QVERIFY(t.guard.ask(EditGuard::Scope::everything(), [] {}));
        t.question.reset();
        QVERIFY(!t.guard.isAsking());

        auto presented = std::make_unique<QObject>(&t.window); // the window's, not the page's
        presented->setObjectName(u"presented"_s);
        t.hold(presented.get(), &t.page);
        t.edited[u"presented"_s] = true;
        QCOMPARE(t.editedNames(EditGuard::Scope::place(EditGuard::Place::Runner)),
            (QStringList { "sheet", "presented" }));
        QCOMPARE(t.editedNames(EditGuard::Scope::within(&t.sheet)), QStringList { "sheet" });
        presented.reset();
        t.guard.release(&t.sheet);
        QVERIFY(t.editedNames(EditGuard::Scope::everything()).isEmpty());
    }
};

PELORIN_TEST(tst_EditGuard)
#include "tst_EditGuard.moc"
