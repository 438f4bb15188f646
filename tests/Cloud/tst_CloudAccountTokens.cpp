// The developers page and its token table against the fake cloud.
#include "CloudAccountHarness.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"

#include "Cloud/DevelopersModel.h"
#include "Cloud/DevelopersView.h"
#include "Cloud/TokenTable.h"
#include "PelorinKit/DeveloperSnippets.h"
#include "PelorinKit/TokensStore.h"
#include "Widgets/ActionErrorAlert.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Makes `count` copies of the sample token, told apart by their numbers: 3 gives tok_0 to tok_2,
// named Token 0 to Token 2. Row 0 loses its last use, so one row has to show "never", while the
// others keep the sample's date. A count of 0 gives an empty list.
QList<ApiToken> tokensNamed(int count)
{
    QList<ApiToken> tokens;
    for (int i = 0; i < count; ++i) {
        ApiToken token = Test::FakeCloud::sampleToken();
        token.id = Outside(u"tok_"_s + QString::number(i));
        token.name = Outside(u"Token "_s + QString::number(i));
        token.lastUsedAt = i == 0 ? std::nullopt : token.lastUsedAt;
        tokens.append(token);
    }
    return tokens;
}

// Looks the button up by object name among the cell's descendants. A null cell and a cell without
// the button both give null, which is how the tests tell the busy row from the others.
QPushButton *tokensButtonIn(QWidget *cell)
{
    return cell ? cell->findChild<QPushButton *>(u"revoke"_s) : nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a `_data` partner once per row of it.
// The table tests build a TokenTable straight from made-up tokens; the others put a DevelopersView
// or DevelopersModel on a harness whose fake cloud either answers at once or holds a request until
// the test releases it. Holding is what makes the states between request and answer observable.
// Answers have to be set before the action that asks for them.
class tst_CloudAccountTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHeights_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // The heights follow 32 + 30 × rows, with the rows capped at ten: 1 gives 62, 10 gives
        // 332, and 11 stays at 332 and scrolls instead. Ten and eleven stand on the two sides of
        // that cap.
        QTest::newRow("none") << 0 << 32 << false;
        QTest::newRow("one") << 1 << 62 << false;
        QTest::newRow("ten") << 10 << 332 << false;
        QTest::newRow("eleven") << 11 << 332 << true;
    }
    void tableHeights()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        // No token is busy and the callback is empty, since only the geometry counts here.
        TokenTable table(tokensNamed(count), std::nullopt, {});
        // The frame depends on the style, so it is added at top and bottom instead of being part
        // of the expected numbers.
        QCOMPARE(table.height(), height + 2 * table.frameWidth());
        QCOMPARE(table.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, scrolls);
    }

    // A prefix of the cloud's own shows as its row's start, where a megabyte one went whole into the
    // cell; "Copy Prefix" still copies all of it.
    void aLongPrefixShowsItsStart()
    {
        QList<ApiToken> tokens = tokensNamed(1);
        // Four characters and 1,048,576 more, far above any row's limit.
        const QString prefix = u"plt_"_s + QString(1 << 20, u'k');
        tokens[0].tokenPrefix = Outside(prefix);
        TokenTable table(tokens, std::nullopt, [](const ApiToken &) {});
        table.resize(700, 200);
        table.show();
        const QString cell = table.model()->index(0, TokenTableModel::Prefix).data().toString();
        // The row's start and its "…", isolated in our sentence, then our own "…".
        QVERIFY2(cell.size() <= OutsideText::rowLimit + 4, qPrintable(QString::number(cell.size())));
        // U+2068 opens an isolate, which keeps right-to-left text in a prefix from reordering what
        // stands around it.
        QVERIFY(cell.startsWith(u"\u2068plt_kkk"_s));
        // `visualRect` answers in viewport coordinates and needs a laid-out table, hence the
        // resize and show above.
        const QPoint onRow = table.visualRect(table.model()->index(0, TokenTableModel::Name)).center();
        std::unique_ptr<QMenu> menu(table.menuAt(onRow));
        QVERIFY(menu && !menu->actions().isEmpty());
        menu->actions().at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), prefix);
    }

    // The busy token shows a spinner and cannot be revoked twice; the others keep their buttons;
    // "Copy Prefix" leaves exactly the prefix.
    void rowsAndMenu()
    {
        // Declared before the table because the table's callback holds a reference to it.
        QList<ApiToken> revoked;
        // The second argument is the busy token's id, so row 1 of rows 0 to 2 is the one being
        // revoked.
        TokenTable table(
            tokensNamed(3), u"tok_1"_s, [&revoked](const ApiToken &token) { revoked.append(token); });
        // Checks the model's consistency now and on its later signals, and reports a breach as a
        // failure of this test.
        QAbstractItemModelTester tester(
            table.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.resize(700, 200);
        table.show();
        QCOMPARE(table.model()->index(0, TokenTableModel::LastUsed).data().toString(), u"never"_s);
        // An uncut prefix still gets the "…", placed after the closing isolate and so not part of
        // the cloud's text.
        QCOMPARE(
            table.model()->index(0, TokenTableModel::Prefix).data().toString(), u"\u2068plt_ab\u2069…"_s);
        QVERIFY(tokensButtonIn(table.indexWidget(table.model()->index(0, TokenTableModel::Action))));
        QWidget *busy = table.indexWidget(table.model()->index(1, TokenTableModel::Action));
        QVERIFY(!tokensButtonIn(busy));
        QVERIFY(busy->findChild<QWidget *>(u"revoking"_s));

        // The last row is clicked, past the busy one, so a callback that got the wrong row's token
        // would show up as another id.
        tokensButtonIn(table.indexWidget(table.model()->index(2, TokenTableModel::Action)))->click();
        QCOMPARE(revoked.size(), 1);
        QCOMPARE(revoked.first().id, u"tok_2"_s);

        // The busy row's menu keeps its Revoke… entry but disables it, so the menu is no way
        // around the missing button. Copying the prefix does not depend on the revocation and
        // stays enabled.
        const QPoint onBusyRow = table.visualRect(table.model()->index(1, TokenTableModel::Name)).center();
        std::unique_ptr<QMenu> menu(table.menuAt(onBusyRow));
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), u"Copy Prefix"_s);
        QVERIFY(actions.at(0)->isEnabled());
        QCOMPARE(actions.at(2)->text(), u"Revoke…"_s);
        QVERIFY(!actions.at(2)->isEnabled());
        // Replaces whatever the clipboard held, so the comparison below can pass only through this
        // trigger.
        QGuiApplication::clipboard()->setText(u"something else"_s);
        actions.at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"plt_ab"_s);

        // Three rows take 32 + 3 × 30 = 122, so at a height of 400 a point 2 above the viewport's
        // lower edge lies on no row. `menuAt` still returns a menu there, one without actions.
        table.setFixedHeight(400); // room below the rows
        std::unique_ptr<QMenu> outside(table.menuAt(QPoint(5, table.viewport()->height() - 2)));
        QVERIFY(outside->isEmpty());
    }

    // A trimmed name goes out; the secret shows until Done, through reloads; the new token heads
    // the table; devices never show.
    void createShowsTheSecretOnce()
    {
        Test::CloudAccountHarness h;
        DevelopersView view(*h.model);
        view.resize(1200, 900);
        view.show();
        // The outer `tokens()` is the store, the inner one its list, which is unset until the
        // first load has answered.
        QTRY_VERIFY(view.model().tokens().tokens());
        auto *table = view.findChild<TokenTable *>();
        QCOMPARE(table->tokens().size(), 1); // the device is left out

        auto *name = view.findChild<QLineEdit *>(u"tokenName"_s);
        auto *create = view.findChild<QPushButton *>(u"createToken"_s);
        // A name of spaces and tabs counts as empty. Return in the field is tried as well as the
        // button, because a disabled button alone would not stop that key.
        name->setText(u" \t "_s);
        QVERIFY(!create->isEnabled());
        QTest::keyClick(name, Qt::Key_Return);
        // Runs the event loop for 20 ms, so a request sent by mistake would have time to reach the
        // fake cloud before the count is taken.
        QTest::qWait(20); // nothing is sent meanwhile
        QCOMPARE(h.requestsTo("POST", u"/api/tokens"_s).size(), 0);

        name->setText(u"  Grafana  "_s);
        QVERIFY(create->isEnabled());
        // Holding the answer freezes the page in its busy state, where the button's text, its
        // disabled look and the second Return can be checked.
        h.cloud.hold("POST", u"/api/tokens"_s);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        QCOMPARE(create->text(), u"Creating…"_s);
        QVERIFY(!create->isEnabled());
        QTest::keyClick(name, Qt::Key_Return); // no second request while one runs
        CreateTokenResponse reply = Test::FakeCloud::sampleCreatedToken();
        // An id and a name of its own tell the created token from the one already listed.
        reply.apiToken.id = Outside(u"tok_new"_s);
        reply.apiToken.name = Outside(u"Grafana"_s);
        QVERIFY(h.cloud.release(0, Test::FakeCloud::reply(reply.encode(), 201)));
        QTRY_VERIFY(view.model().tokens().newToken());
        // Counted only after the answer, so it also covers the Return pressed while the first
        // request ran.
        QCOMPARE(h.requestsTo("POST", u"/api/tokens"_s).size(), 1);
        // What was typed as "  Grafana  " has to leave as "Grafana", so the body that was sent is
        // read, not the field.
        QCOMPARE(JSONValue::parse(h.requestsTo("POST", u"/api/tokens"_s).first().body)
                     ->
                     operator[]("name")
                     .string(),
            std::optional(u"Grafana"_s));
        // Success empties the field; a refused create leaves the name in it, as
        // failuresGoToTheAlert checks.
        QCOMPARE(name->text(), QString());
        QCOMPARE(table->tokens().first().id, u"tok_new"_s);
        auto *secret = view.findChild<QLabel *>(u"newTokenSecret"_s);
        QVERIFY(secret->isVisible());
        QCOMPARE(secret->text(), reply.token.wire());
        Test::cloudAccountShot(view, u"developers"_s);

        // The copy is marked as a secret for clipboard histories.
        view.findChild<QPushButton *>(u"copySecret"_s)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), reply.token.wire());
        // KDE's convention for passwords: clipboard managers that honour this type with the value
        // "secret" keep the entry out of their history.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(u"x-kde-passwordManagerHint"_s),
            QByteArray("secret"));

        view.model().refresh();
        // The page's first load was one GET, so the refresh makes two. Waiting for `isLoading` to
        // end as well means the secret is checked after the reload was taken in, not merely after
        // it was asked for.
        QTRY_COMPARE(h.requestsTo("GET", u"/api/tokens"_s).size(), 2);
        QTRY_VERIFY(!view.model().tokens().isLoading());
        QVERIFY(secret->isVisible());
        view.findChild<QPushButton *>(u"dismissSecret"_s)->click();
        // Done has to drop the secret from the store as well as hide its box; otherwise a later
        // update could show it again.
        QVERIFY(!view.model().tokens().newToken());
        QVERIFY(!view.findChild<QWidget *>(u"newTokenBox"_s)->isVisible());
    }

    // The new secret is the cloud's: its label shows the row's start, where a megabyte one went
    // whole into it; Copy still copies all of it.
    void aLongSecretShowsItsStart()
    {
        Test::CloudAccountHarness h;
        // The token is replaced before the reply is encoded, so the long secret reaches the page
        // the way a real one does, through the cloud's answer.
        CreateTokenResponse reply = Test::FakeCloud::sampleCreatedToken();
        reply.token = Outside(u"plt_"_s + QString(1 << 20, u's'));
        h.cloud.answer("POST", u"/api/tokens"_s, Test::FakeCloud::reply(reply.encode(), 201));
        DevelopersView view(*h.model);
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.model().tokens().tokens());
        view.findChild<QLineEdit *>(u"tokenName"_s)->setText(u"Grafana"_s);
        view.findChild<QPushButton *>(u"createToken"_s)->click();
        QTRY_VERIFY(view.model().tokens().newToken());
        auto *secret = view.findChild<QLabel *>(u"newTokenSecret"_s);
        QVERIFY(secret && secret->isVisible());
        // The limit plus one for the "…" that marks the cut. This label holds the secret alone,
        // without isolates, so it starts directly with "plt_".
        QVERIFY2(secret->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(secret->text().size())));
        QVERIFY(secret->text().startsWith(u"plt_sss"_s));
        auto *copy = view.findChild<QPushButton *>(u"copySecret"_s);
        QVERIFY(copy);
        copy->click();
        // Compared with the whole secret of 1,048,580 characters: the copy has to come from the
        // stored token, since the label's text is cut.
        QCOMPARE(QGuiApplication::clipboard()->text(), reply.token.wire());
    }

    // Creating a token from the lower part of the page leaves the page where it was, whether
    // the create succeeds or fails: the busy button gives up the focus without scrolling.
    void creatingKeepsThePagesPlace_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("created") << false;
        QTest::newRow("refused") << true;
    }

    void creatingKeepsThePagesPlace()
    {
        QFETCH(bool, fails);
        Test::CloudAccountHarness h;
        DevelopersView view(*h.model);
        // Low enough that the page has to scroll to reach the create button.
        view.resize(960, 600);
        view.show();
        QTRY_VERIFY(view.model().tokens().tokens());
        auto *name = view.findChild<QLineEdit *>(u"tokenName"_s);
        auto *create = view.findChild<QPushButton *>(u"createToken"_s);
        auto *scroll = view.findChild<QScrollArea *>();
        scroll->ensureWidgetVisible(create);
        QScrollBar *bar = scroll->verticalScrollBar();
        // A precondition: on a page that is not scrolled down, a jump to the top could not be seen
        // and the test would prove nothing.
        QVERIFY(bar->value() > 0);
        const int place = bar->value();
        name->setText(u"Grafana"_s);
        h.cloud.hold("POST", u"/api/tokens"_s);
        // The click gives the button the focus. Qt passes the focus on when a focused widget is
        // disabled, and a scroll area brings the child that receives it into view, so a lost place
        // shows as a changed scroll value once the button is busy.
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        QVERIFY(!create->isEnabled());
        QCOMPARE(bar->value(), place);
        if (fails) {
            QVERIFY(h.cloud.release(0, Test::FakeCloud::errorReply(422, u"Name taken"_s)));
            QTRY_VERIFY(view.model().actionError().value());
        } else {
            QVERIFY(h.cloud.release(
                0, Test::FakeCloud::reply(Test::FakeCloud::sampleCreatedToken().encode(), 201)));
            QTRY_VERIFY(view.model().tokens().newToken());
        }
        // The button's own text coming back marks the end of the busy state; events still pending
        // then run before the place is measured.
        QTRY_VERIFY(create->text() == u"Create token"_s);
        QCoreApplication::processEvents();
        // The value may grow after the answer, but a smaller one means that the page jumped up.
        QVERIFY2(bar->value() >= place, qPrintable(u"%1 → %2"_s.arg(place).arg(bar->value())));
    }

    void failuresGoToTheAlert()
    {
        Test::CloudAccountHarness h;
        DevelopersView view(*h.model);
        view.show();
        QTRY_VERIFY(view.model().tokens().tokens());
        auto *name = view.findChild<QLineEdit *>(u"tokenName"_s);
        name->setText(u"CI"_s);
        h.cloud.answer("POST", u"/api/tokens"_s, Test::FakeCloud::errorReply(422, u"Name taken"_s));
        // Creates through Return in the field, the other way in besides the button.
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(view.model().actionError().value());
        QCOMPARE(view.model().actionError().value()->title, u"Something went wrong"_s);
        QCOMPARE(view.model().actionError().value()->message, u"Name taken"_s);
        QCOMPARE(name->text(), u"CI"_s);
        QVERIFY(!view.model().tokens().error()); // never the banner
        // Cleared so that the message checked after the revocation cannot be the one left by the
        // create.
        view.model().actionError().clear();

        // Matches by the start of the path, so the answer holds for whichever token's id follows.
        h.cloud.answerPrefix("DELETE", u"/api/tokens/"_s, Test::FakeCloud::errorReply(500, u"Try later"_s));
        const ApiToken token = view.model().tokens().apiTokens().first();
        // `waitFor` runs the event loop until the coroutine has ended, so the checks below need no
        // waiting of their own.
        QCoro::waitFor(view.model().revoke(token));
        QCOMPARE(view.model().actionError().value()->message, u"Try later"_s);
        // A failed revocation leaves the token listed and clears the busy id, without which its
        // row would go on showing the spinner.
        QCOMPARE(view.model().tokens().apiTokens().first().id, token.id);
        QVERIFY(!view.model().tokens().busyId());
    }

    // Another user signs in before a new token's answer: its secret is not shown to them, the alert
    // says what became of the token, and the secret shows when its creator comes back.
    void aSecretAnsweredAfterAnotherUserSignedInWaitsForItsCreator()
    {
        Test::CloudAccountHarness h;
        DevelopersModel model(*h.model);
        h.cloud.hold("POST", u"/api/tokens"_s);
        // The coroutine sends its request without being awaited; the task is kept so that its
        // result can be read after the users have changed.
        auto creating = model.create(u"CI"_s);
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        // Both steps happen while the answer is held, so the reply to u1's request arrives in u2's
        // session.
        QCoro::waitFor(h.session().signOut());
        h.signInToCloud(u"u2"_s);
        QVERIFY(
            h.cloud.release(0, Test::FakeCloud::reply(Test::FakeCloud::sampleCreatedToken().encode(), 201)));
        // `create` returns the text of what went wrong, or nothing on success. The token does
        // exist by now, so the text is the one for this case, not a plain failure.
        QCOMPARE(QCoro::waitFor(std::move(creating)), std::optional(TokensStore::createdForAnotherUser()));
        QCOMPARE(model.tokens().newToken(), std::nullopt);
        QCOMPARE(model.actionError().value()->message, TokensStore::createdForAnotherUser());
        // A full load as u2 must not bring the secret out either.
        QCoro::waitFor(model.load());
        QCOMPARE(model.tokens().newToken(), std::nullopt);

        QCoro::waitFor(h.session().signOut());
        h.signInToCloud(u"u1"_s);
        // The secret was kept under its creator, so signing in as u1 again and loading is enough
        // to show it; no second create is sent.
        QCoro::waitFor(model.load());
        QCOMPARE(model.tokens().newToken(), std::optional(Test::FakeCloud::sampleCreatedToken().token));
    }

    void confirmingRevokes()
    {
        Test::CloudAccountHarness h;
        DevelopersView view(*h.model);
        view.show();
        QTRY_VERIFY(view.model().tokens().tokens());
        const ApiToken token = view.model().tokens().apiTokens().first();
        // Returns with the dialog still open, so the test can find the box among the view's
        // children and press its buttons.
        view.confirmRevoke(token);
        auto *box = view.findChild<QMessageBox *>();
        QVERIFY(box);
        // The token's name is isolated, so it cannot reorder the question around it.
        QCOMPARE(box->text(), u"Revoke \u2068CI\u2069?"_s);
        QVERIFY(box->defaultButton()->text() != u"Revoke"_s); // Return never revokes
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Revoke"_s)
                button->click();
        }
        // The page listed a single token, so revoking it empties the list and brings up the text
        // for no tokens.
        QTRY_VERIFY(view.model().tokens().apiTokens().isEmpty());
        QCOMPARE(h.requestsTo("DELETE", u"/api/tokens/tok_1"_s).size(), 1);
        QTRY_VERIFY(view.findChild<QLabel *>(u"noTokens"_s)->isVisible());
    }

    // A revocation runs to its end when the page goes.
    void revokeOutlivesThePage()
    {
        Test::CloudAccountHarness h;
        auto model = std::make_unique<DevelopersModel>(*h.model);
        QCoro::waitFor(model->load());
        const ApiToken token = model->tokens().apiTokens().first();
        h.cloud.hold("DELETE", u"/api/tokens/"_s + token.id.wire());
        // Starts the revocation without handing back anything to wait for; the held request is the
        // sign that it is under way.
        model->startRevoke(token);
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        // Turns null by itself when the store is destroyed, so it can be asked after the model has
        // gone.
        QPointer<TokensStore> store = &model->tokens();
        model.reset();
        // Runs deletions that were only scheduled. Without this the store could pass the next
        // check merely because its deletion had not been carried out yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(store); // kept for the reply
        QVERIFY(h.cloud.release(0, Test::FakeResponse::empty(204)));
        // The reply also ends the store's life: it outlasts the model for this one request and no
        // longer.
        QTRY_VERIFY(!store);
        QCOMPARE(h.requestsTo("DELETE", u"/api/tokens/"_s + token.id.wire()).size(), 1);
    }

    // A failed first load names no app; a failed reload keeps the apps it had and says it failed.
    void appsNameTheTexts_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<bool>("named");
        QTest::newRow("apps") << false << false << true;
        QTest::newRow("apps fail") << true << true << false;
        QTest::newRow("a failed reload keeps the apps") << false << true << true;
        QTest::newRow("a reload after a failure names them") << true << false << true;
    }
    void appsNameTheTexts()
    {
        QFETCH(bool, firstFails);
        QFETCH(bool, reloadFails);
        QFETCH(bool, named);
        Test::CloudAccountHarness h;
        // Sets the answer for the GETs that follow, so it is called before each of the two loads.
        const auto apps = [&](bool fail) {
            h.cloud.answer("GET", u"/api/apps"_s,
                fail ? Test::FakeCloud::errorReply(500, u"x"_s)
                     : Test::FakeCloud::reply(Test::FakeCloud::sampleApps().encode()));
        };
        DevelopersModel model(*h.model);
        apps(firstFails);
        QCoro::waitFor(model.load());
        apps(reloadFails);
        QCoro::waitFor(model.load());
        const QString first = Test::FakeCloud::sampleApps().apps.first().name.wire();
        // Without any loaded app the texts fall back to "my app". In the row "a failed reload
        // keeps the apps" the first load brings the names, the second fails with "x", and the name
        // stays the first app's.
        QCOMPARE(model.appName(), named ? first : u"my app"_s);
        // The error belongs to the latest load alone: a reload that succeeds clears what the first
        // one left.
        QCOMPARE(model.appsError(), reloadFails ? std::optional(u"x"_s) : std::nullopt);
        // Tokens load beside the apps, and a failure of the apps must not count as one of theirs.
        QVERIFY(!model.tokens().error());
        QCOMPARE(
            model.loadFailure(), reloadFails ? std::optional(u"Couldn't load: apps.\nx"_s) : std::nullopt);
    }

    // The server example reads the key from the shell; a real key is quoted, never expanded.
    void serverSnippetReadsTheVariable()
    {
        const QUrl origin(u"https://cloud.example"_s);
        // Here the dollar sign stays bare, because the shell is meant to put the variable's value
        // in.
        QVERIFY(DeveloperSnippets::curlWithKeyVariable(origin).contains(u"Bearer $PELORIN_INGEST_KEY\""_s));
        // Inside double quotes a shell would run $(x) as a command, so k$(x) has to come out as
        // k\$(x).
        QVERIFY(DeveloperSnippets::curl(origin, u"k$(x)"_s).contains(u"Bearer k\\$(x)\""_s));
    }

    // Before the first token load the card shows neither the empty text nor the table.
    void nothingBeforeTheFirstLoad()
    {
        Test::CloudAccountHarness h;
        // Set before the view exists, so that its very first load fails.
        h.cloud.answer("GET", u"/api/tokens"_s, Test::FakeCloud::errorReply(500, u"down"_s));
        DevelopersView view(*h.model);
        view.show();
        QTRY_VERIFY(view.model().tokens().error());
        auto *banner = view.findChild<ErrorBanner *>();
        QVERIFY(banner);
        QTRY_COMPARE(banner->message(), u"Couldn't load: API tokens.\ndown"_s);
        // The empty text would claim that there are no tokens, which a failed load cannot know.
        QVERIFY(!view.findChild<QLabel *>(u"noTokens"_s)->isVisible());
        QVERIFY(!view.findChild<TokenTable *>()->isVisible());
    }

    // Beside the agent in the smallest window the page gets about 516 points, and 286 with the
    // sidebar shown too: the page never scrolls sideways (Resources and Limits go under the
    // others at the row's width, the AI prompt's button ends its label in an ellipsis), the create
    // button lies in it, and the token table never scrolls sideways: short of room it leaves out
    // its prefix and dates, never the name or Revoke.
    void theSmallestPageFitsItsColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("beside the agent") << 516;
        QTest::newRow("beside the agent and the sidebar") << 286;
    }

    void theSmallestPageFitsItsColumn()
    {
        QFETCH(int, width);
        Test::CloudAccountHarness h;
        DevelopersView view(*h.model);
        view.resize(1280, 820); // first wide, as a window opens, then narrow
        view.show();
        QTRY_VERIFY(view.model().tokens().tokens());
        auto *table = view.findChild<TokenTable *>();
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible());
        Test::handlePosted();
        view.resize(width, 600);
        // Handling a resize can post further layout events, so one pass may not settle the page;
        // several rounds let the columns and scroll ranges come to rest.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // A maximum of 0 means that there is nothing to scroll to, whether or not a scroll bar is
        // drawn.
        QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0,
            qPrintable(
                u"the page scrolls by "_s + QString::number(scroll->horizontalScrollBar()->maximum())));
        auto *create = view.findChild<QPushButton *>(u"createToken"_s);
        QVERIFY(create);
        // Maps the button's right edge into the viewport, since its own coordinates say nothing
        // about what is cut off.
        QVERIFY(
            create->mapTo(scroll->viewport(), QPoint(create->width(), 0)).x() <= scroll->viewport()->width());
        QVERIFY2(table->horizontalScrollBar()->maximum() == 0,
            qPrintable(
                u"the tokens scroll by "_s + QString::number(table->horizontalScrollBar()->maximum())));
        QVERIFY(!table->isColumnHidden(TokenTableModel::Name));
        QVERIFY(!table->isColumnHidden(TokenTableModel::Action));
        // The dates go only at the narrower width: 516 < 516 is false and keeps the column, 286 <
        // 516 is true and hides it.
        QCOMPARE(table->isColumnHidden(TokenTableModel::Created), width < 516);
        auto *revoke = table->findChild<QPushButton *>(u"revoke"_s);
        QVERIFY(revoke);
        // A column that is not hidden could still lie partly outside, so the whole button has to
        // be within the viewport.
        QVERIFY(table->viewport()->rect().contains(
            QRect(revoke->mapTo(table->viewport(), QPoint()), revoke->size())));
        scroll->ensureWidgetVisible(table);
        Test::cloudAccountShot(view, u"developers-"_s + QString::number(width));
    }
};

PELORIN_TEST(tst_CloudAccountTokens)
#include "tst_CloudAccountTokens.moc"
