// The account walk: nothing one runner or cloud account read or typed shows to the next. The fakes
// answer for account A with A's marker in every text they serve; the walk opens every place the
// navigation and the settings catalog can show (WalkPlaces), types A's marker into every field it
// can edit there, sends a desktop agent message whose session ends, then switches the runner, and
// after it the cloud, to account B and opens every place again: no widget text, tooltip, window
// title or model cell may hold A's marker. Signed in as A again, A's workflow edit and unsent
// messages (to the desktop agent and to the cloud's) are back. The places are dealt into three
// shares by their roots' names, each walked by a class of its own (AccountWalk, AccountWalk2,
// AccountWalk3) so each runs within a test's time.
#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAgentStore.h"
#include "Runner/RunnerAuth.h"
#include "Shared/EditGuard.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"
#include "WalkPlaces.h"
#include "WorkflowEditor/WFEditorDrafts.h"
#include "Workflows/WorkflowLibrary.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// One account's markers: what the fakes serve for it, and what the walk types for it.
struct Account
{
    QString name;
    QString runner; // in the runner's texts
    QString cloud; // in the cloud's texts
    QString typedRunner; // typed into the fields of a place that reads only the runner
    QString typedCloud; // typed into the fields of a place that reads the cloud
};

const Account ada { u"Ada"_s, u"ZqRunAda"_s, u"ZqCloudAda"_s, u"ZqTypedRunAda"_s, u"ZqTypedCloudAda"_s };
const Account bob { u"Bob"_s, u"ZqRunBob"_s, u"ZqCloudBob"_s, u"ZqTypedRunBob"_s, u"ZqTypedCloudBob"_s };

// A text for people (a name, a title, a message), not a word for programs: mixed case or words,
// and never an id or a time, which the pages match and parse.
bool textForPeople(const QString &key, const QString &value)
{
    if (key.endsWith(u"id"_s, Qt::CaseInsensitive) || key.endsWith(u"ids"_s, Qt::CaseInsensitive))
        return false;
    if (QDateTime::fromString(value, Qt::ISODateWithMs).isValid())
        return false;
    const bool words = value.trimmed().contains(u' ');
    bool upper = false;
    bool lower = false;
    for (const QChar c : value) {
        upper |= c.isUpper();
        lower |= c.isLower();
    }
    return words || (upper && lower);
}

// Every text `widget` shows or holds for the user: its own, its tooltip, a window's title, a list's
// items and tabs, and the cells of a view's model (display and tooltip, two levels deep).
QStringList textsOf(QWidget *widget)
{
    QStringList texts { widget->toolTip() };
    if (widget->isWindow())
        texts.append(widget->windowTitle());
    if (auto *label = qobject_cast<QLabel *>(widget))
        texts.append(label->text());
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        texts.append(button->text());
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        texts.append(line->text());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        texts.append(plain->toPlainText());
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        texts.append(rich->toPlainText());
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        texts.append(group->title());
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
    if (auto *tabs = qobject_cast<QTabBar *>(widget))
        for (int i = 0; i < tabs->count(); ++i)
            texts.append(tabs->tabText(i) + u' ' + tabs->tabToolTip(i));
    if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        const auto cells = [&](const QModelIndex &parent, const auto &self, int depth) -> void {
            for (int row = 0; row < std::min(model->rowCount(parent), 300); ++row)
                for (int column = 0; column < std::min(model->columnCount(parent), 30); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    texts.append(index.data(Qt::DisplayRole).toString());
                    texts.append(index.data(Qt::ToolTipRole).toString());
                    if (depth < 2 && column == 0)
                        self(index, self, depth + 1);
                }
        };
        cells({}, cells, 0);
    }
    return texts;
}

// Every string of a JSON value, at any depth.
void stringsOf(const QJsonValue &value, QStringList &out)
{
    if (value.isString())
        out.append(value.toString());
    else if (value.isArray())
        for (const QJsonValue &item : value.toArray())
            stringsOf(item, out);
    else if (value.isObject())
        for (const QJsonValue &item : value.toObject())
            stringsOf(item, out);
}

// Where `mark` shows in the windows on screen: "<class>#<object>: <text>". A text this computer
// keeps for itself (`local`: its user defaults, a runner path, a script chosen) is no account's,
// nor are the texts of the workflow files in the runner's home folder (`files`), which every
// runner account of this computer lists, whatever a page puts around them.
QStringList whereShown(const QString &mark, const QByteArray &local = {}, const QStringList &files = {})
{
    QStringList found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *widget : std::as_const(widgets))
            for (const QString &text : textsOf(widget)) {
                QString rest = text;
                for (const QString &own : files)
                    rest.remove(own);
                if (rest.contains(mark) && !local.contains(text.trimmed().toUtf8()))
                    found.append(QString::fromLatin1(widget->metaObject()->className()) + u'#'
                        + widget->objectName() + u": " + text.left(90));
            }
    }
    found.removeDuplicates();
    return found;
}

// Types `text` at the end of every field of `root` the user can edit now; how many it edited.
int typeInto(QWidget *root, const QString &text)
{
    int typed = 0;
    // What a keystroke does may rebuild part of the place: the fields are held weakly.
    QList<QPointer<QWidget>> fields;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
            || qobject_cast<QTextEdit *>(widget))
            fields.append(widget);
    for (const QPointer<QWidget> &widget : std::as_const(fields)) {
        if (!widget || !widget->isVisible() || !widget->isEnabled())
            continue;
        auto *line = qobject_cast<QLineEdit *>(widget);
        auto *plain = qobject_cast<QPlainTextEdit *>(widget);
        auto *rich = qobject_cast<QTextEdit *>(widget);
        if ((line && line->isReadOnly()) || (plain && plain->isReadOnly()) || (rich && rich->isReadOnly())
            || (!line && !plain && !rich))
            continue;
        if (line)
            line->end(false);
        if (plain)
            plain->moveCursor(QTextCursor::End);
        if (rich)
            rich->moveCursor(QTextCursor::End);
        QTest::keyClicks(widget.data(), u' ' + text);
        ++typed;
    }
    return typed;
}

// The edits typed into a place are let go without the question, so the walk can go on to the
// next place: each view keeps what it keeps of them, as it would when its account goes.
void releaseEdits(AppModel &app)
{
    for (QObject *owner : app.edits().edited(EditGuard::Scope::everything()))
        app.edits().release(owner);
}

constexpr int shares = 3;

// The share a root (a page's raw value, "settings:<pane>", a pinned path) is walked in: by its name
// alone, so a place added later lands in one without the walk changing.
int shareOf(const QString &root)
{
    int sum = 0;
    for (const QChar c : root)
        sum += c.unicode();
    return sum % shares;
}

bool usesTheCloud(const Test::WalkPlace &place)
{
    return std::any_of(place.routes.begin(), place.routes.end(),
        [](const QString &route) { return route.startsWith(u"cloud "_s); });
}

} // namespace

class AccountWalk : public QObject
{
    Q_OBJECT

public:
    explicit AccountWalk(int share)
        : m_share(share)
    { }

private:
    const int m_share;
    // The walk's steps run in order on one application, each within Qt Test's time for a function.
    std::unique_ptr<Test::WalkApp> m_app;
    Test::WalkPlaces m_found;
    const Account *m_runnerAccount = &ada;
    const Account *m_cloudAccount = &ada;
    bool m_refuseMessages = false;
    QStringList m_adasDrafts; // the keys of Ada's workflow drafts
    std::optional<QString> m_conversation; // where Ada's message went unsent
    QString m_unsent;
    QString m_unsentToTheCloud;
    QByteArray m_local; // this computer's own settings (its user defaults) after Ada typed
    QStringList m_files; // the texts of Ada's marks in the library folder's files after her walk
    QStringList m_leaks;
    int m_walked = 0;
    int m_switched = 0; // panes open as the account changed

    Test::WalkApp &app() { return *m_app; }

    void signInRunner(const Account &account)
    {
        RunnerAuth &auth = app().f->auth();
        m_runnerAccount = &account;
        app().forgetRewrites(); // the runner serves this account's marker now
        auth.tokenBox()->setValue(account.name + u"-session"_s);
        auth.setState(RunnerAuth::State::signedIn(account.name + u' ' + account.runner));
    }

    void signInCloud(const Account &account)
    {
        CloudSession &cloud = app().model().cloud();
        if (cloud.user())
            QCoro::waitFor(cloud.signOut());
        m_cloudAccount = &account;
        app().forgetRewrites();
        CloudUser user = Test::FakeCloud::sampleMe().user;
        user.id = Outside(account.name.toLower());
        user.name = Outside(account.name + u' ' + account.cloud);
        user.email = Outside(account.name.toLower() + u"@example.com"_s);
        QCoro::waitFor(app().keychain->write(u"pl_pat_"_s + user.id.wire(), CloudSession::tokenAccount));
        QCoro::waitFor(
            app().keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(cloud.restore());
    }

    bool connected()
    {
        return app().f->clock.runUntil(
                   [&] { return app().model().events().state() == EventStream::State::connected; }, 2'000,
                   250)
            && app().settle() && app().intact();
    }

    // The keys of the runner account's workflow drafts, which its quit offers to save.
    QStringList drafts()
    {
        const std::shared_ptr<WFEditorDrafts> drafts = WFEditorDrafts::of(app().f->auth());
        QStringList keys = drafts->docs().keys() + drafts->jsonText().keys();
        keys.removeDuplicates();
        return keys;
    }

    // Every place opened again for Bob (`cloudOnly`: those that read the cloud); where any of
    // `marks` shows is a leak.
    void walkAsBob(bool cloudOnly, const QStringList &marks, const QStringList &typed)
    {
        for (const Test::WalkPlace &place : std::as_const(m_found.places)) {
            if ((cloudOnly && !usesTheCloud(place)) || !place.open() || !app().settle())
                continue;
            ++m_walked;
            QStringList where;
            for (const QString &mark : marks)
                where += whereShown(mark, {}, m_files);
            for (const QString &mark : typed)
                where += whereShown(mark, m_local, m_files);
            for (const QString &shown : std::as_const(where))
                m_leaks.append(place.name + u" › " + shown);
            releaseEdits(app().model());
        }
        m_leaks.removeDuplicates();
    }

    // Each settings pane open as Ada while Bob signs in to the runner (`cloud`: to the cloud) then
    // shows nothing of hers.
    void panesOpenAtTheSwitch(bool cloud)
    {
        const auto signIn = [&](const Account &account) {
            if (cloud)
                signInCloud(account);
            else
                signInRunner(account);
        };
        for (const Test::WalkPlace &place : std::as_const(m_found.places)) {
            if (place.kind != Test::WalkPlace::Kind::Pane)
                continue;
            if (!app().intact())
                QVERIFY2(app().restore(), qPrintable(place.name));
            signIn(ada);
            QVERIFY2(connected(), qPrintable(place.name));
            if (!place.open() || !app().settle())
                continue;
            signIn(bob);
            QVERIFY2(connected(), qPrintable(place.name));
            ++m_switched;
            for (const QString &shown : whereShown(cloud ? ada.cloud : ada.runner))
                m_leaks.append(place.name + u" (open at the switch) › " + shown);
            releaseEdits(app().model());
        }
        m_leaks.removeDuplicates();
    }

private Q_SLOTS:
    // Ada's runner and cloud answer with her markers; every place is found.
    void findEveryPlaceAsAda()
    {
        m_app = std::make_unique<Test::WalkApp>();
        app().paints = false; // it reads texts, tooltips and cells
        app().rewriteStrings
            = [this](const QString &route, const QString &key, const QString &value) -> QString {
            if (!textForPeople(key, value))
                return value;
            const bool cloud = route.startsWith(u"cloud "_s);
            return value + u' ' + (cloud ? m_cloudAccount->cloud : m_runnerAccount->runner);
        };
        // Each account's answers are rewritten once (signing in forgets them).
        app().rewritesKept = true;
        app().answerInstead = [this](const QString &route, const Test::FakeRequest &,
                                  const Test::FakeResponse &) -> std::optional<Test::FakeResponse> {
            if (m_refuseMessages && route.startsWith(u"POST /api/agent/conversations/"_s)
                && route.endsWith(u"/messages"_s))
                return Test::FakeResponse::json(R"({"error":"Unauthorized"})", 401);
            return std::nullopt;
        };
        QVERIFY(app().start());
        Test::WalkFind find;
        // WALK_ROOTS=<root>,… walks only those of this share.
        const QStringList only = qEnvironmentVariable("WALK_ROOTS").split(u',', Qt::SkipEmptyParts);
        find.roots = [only, share = m_share](const QString &root) {
            return shareOf(root) == share && (only.isEmpty() || only.contains(root));
        };
        m_found = Test::findPlaces(app(), find);
        qInfo("%s", qPrintable(m_found.summary()));
        QVERIFY(!m_found.places.isEmpty());
        // Ada's accounts by names of their own (the finder signs in again as it needs).
        app().f->auth().rename(ada.name + u' ' + ada.runner);
        signInCloud(ada);
        QVERIFY(connected());
    }

    // Ada types into every field of every place, leaves a workflow edited, and her message to the
    // desktop agent is refused as her session ends.
    void adaEditsEveryPlace()
    {
        QVERIFY(m_app && !m_found.places.isEmpty());
        int edited = 0;
        for (const Test::WalkPlace &place : std::as_const(m_found.places)) {
            QVERIFY2(app().intact(), qPrintable(place.name));
            if (!place.open() || !app().settle())
                continue;
            edited += typeInto(app().shown(), usesTheCloud(place) ? ada.typedCloud : ada.typedRunner);
            QVERIFY2(app().settle(), qPrintable(place.name));
            releaseEdits(app().model());
        }
        qInfo("typed into %d fields", edited);
        app().leavePage();
        QVERIFY(app().settle());
        m_adasDrafts = drafts();
        if (shareOf(SidebarItems::rawValue(SidebarItem::Workflows)) == m_share)
            QVERIFY2(!m_adasDrafts.isEmpty(), "no workflow edit left among the places");

        app().select(SidebarItem::RunnerAgent);
        QVERIFY(app().settle());
        RunnerAgentStore &agent = app().model().runnerAgent();
        m_conversation = agent.selection();
        QVERIFY(m_conversation);
        m_unsent = u"Plan the release "_s + ada.typedRunner;
        agent.setDraft(*m_conversation, m_unsent);
        m_refuseMessages = true;
        QCoro::waitFor(agent.send());
        m_refuseMessages = false;
        QCOMPARE(app().f->auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);

        // Her unsent message to the cloud agent, in its panel's composer.
        app().model().setAgentOpen(true);
        m_unsentToTheCloud = u"Explain the errors "_s + ada.typedCloud;
        app().model().agent().setInput(m_unsentToTheCloud);
        QVERIFY(app().settle());
        QVERIFY(!whereShown(m_unsentToTheCloud).isEmpty());
        app().model().setAgentOpen(false);

        // What this computer keeps of it for itself (its settings) is no account's.
        QVERIFY(app().f->defaults->flush());
        QFile defaults(app().f->dir.filePath(u"defaults.json"_s));
        m_local = defaults.open(QIODevice::ReadOnly) ? defaults.readAll() : QByteArray();
        // A workflow her walk saved is a file of this computer's library folder: the runner's next
        // account lists it too, named as the runner served it to her.
        const QDir library(WorkflowLibrary::folder());
        for (const QString &name : library.entryList({ u"*.json"_s }, QDir::Files)) {
            QFile file(library.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                stringsOf(QJsonDocument::fromJson(file.readAll()).object(), m_files);
        }
        m_files.removeIf([](const QString &text) {
            return !text.contains(ada.runner) && !text.contains(ada.typedRunner);
        });
        // The longest first, so that no shorter one breaks a longer one apart.
        std::ranges::sort(m_files, std::ranges::greater {}, &QString::size);
    }

    // Bob signs in to the runner (the cloud is still Ada's): no place shows anything the runner
    // served or Ada typed for it, and his quit would offer none of her edits.
    void bobOnTheRunnerSeesNothingOfAdas()
    {
        QVERIFY(m_app && m_conversation);
        signInRunner(bob);
        QVERIFY(connected());
        for (const QString &key : std::as_const(m_adasDrafts))
            QVERIFY2(!drafts().contains(key), qPrintable(key));
        walkAsBob(false, { ada.runner }, { ada.typedRunner });
        QVERIFY2(m_leaks.isEmpty(), qPrintable(m_leaks.mid(0, 40).join(u'\n')));
    }

    // Then to the cloud: no place that reads the cloud shows anything of Ada's either.
    void bobOnTheCloudSeesNothingOfAdas()
    {
        QVERIFY(m_app && m_leaks.isEmpty());
        signInCloud(bob);
        QVERIFY(connected());
        walkAsBob(true, { ada.cloud, ada.runner }, { ada.typedCloud, ada.typedRunner });
        qInfo("walked %d places as Bob", m_walked);
        app().model().setAgentOpen(true);
        QVERIFY(app().settle());
        QVERIFY2(!app().model().agent().input().contains(ada.typedCloud), "the cloud agent's composer");
        for (const QString &shown : whereShown(ada.typedCloud))
            m_leaks.append(u"the agent panel: "_s + shown);
        app().model().setAgentOpen(false);
        QVERIFY2(m_leaks.isEmpty(), qPrintable(m_leaks.mid(0, 40).join(u'\n')));
    }

    // A pane open as Ada when Bob signs in to its side is built afresh for him.
    void panesOpenAtTheSwitchShowNothingOfAdas()
    {
        QVERIFY(m_app && m_leaks.isEmpty());
        panesOpenAtTheSwitch(false);
        panesOpenAtTheSwitch(true);
        qInfo("%d panes open at the switch", m_switched);
        QVERIFY2(m_leaks.isEmpty(), qPrintable(m_leaks.mid(0, 40).join(u'\n')));
    }

    // Ada signs in again to both: her workflow edits wait to be saved again, and her unsent
    // message is back in the conversation she wrote it in.
    void adaFindsHerEditsAgain()
    {
        QVERIFY(m_app && m_conversation);
        signInCloud(ada);
        QCoro::waitFor(app().f->auth().signOut(app().f->endpoint()));
        signInRunner(ada);
        QVERIFY(connected());
        const QStringList again = drafts();
        for (const QString &key : std::as_const(m_adasDrafts))
            QVERIFY2(again.contains(key), qPrintable(key));
        app().select(SidebarItem::RunnerAgent);
        QVERIFY(app().settle());
        QCOMPARE(app().model().runnerAgent().selection(), m_conversation);
        QTRY_VERIFY2(!whereShown(m_unsent).isEmpty(), qPrintable(whereShown(ada.typedRunner).join(u'\n')));
        QCOMPARE(app().model().agent().input(), m_unsentToTheCloud);
    }

    void cleanupTestCase() { m_app.reset(); }
};

class tst_AccountWalk : public AccountWalk
{
    Q_OBJECT
public:
    tst_AccountWalk()
        : AccountWalk(0)
    { }
};

class tst_AccountWalk2 : public AccountWalk
{
    Q_OBJECT
public:
    tst_AccountWalk2()
        : AccountWalk(1)
    { }
};

class tst_AccountWalk3 : public AccountWalk
{
    Q_OBJECT
public:
    tst_AccountWalk3()
        : AccountWalk(2)
    { }
};

PELORIN_TEST(tst_AccountWalk)
PELORIN_TEST(tst_AccountWalk2)
PELORIN_TEST(tst_AccountWalk3)

#include "tst_AccountWalk.moc"
