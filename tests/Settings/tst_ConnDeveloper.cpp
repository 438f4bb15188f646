/*
 * Tests how access tokens are drafted, created, listed and revoked, from plain value code up to
 * the widgets. The first tests call the draft, decoding and text functions directly. The next ones
 * drive ConnTokensModel against a fake HTTP server and check both what was sent and what the model
 * holds afterwards. The last ones show the sheet, the list view and the pane as widgets. Tests
 * that need server replies build a DevRunner, set their routes on it and then make the model or
 * view, so that a request finds its answer waiting.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Settings/Connect/ConnNewTokenSheet.h"
#include "Settings/Connect/ConnTokensModel.h"
#include "Settings/Connect/ConnTokensView.h"
#include "Settings/Connect/DeveloperPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Filters by method and path prefix, so requests for other parts of the API that the fake server
// has recorded don't upset the counts in the tests. The order of arrival is kept.
QList<Test::FakeRequest> devRequests(const Test::FakeServer &runner, const QByteArray &method)
{
    QList<Test::FakeRequest> out;
    for (const auto &request : runner.requests()) {
        if (request.method == method && request.path.startsWith(u"/api/developer"_s))
            out.append(request);
    }
    return out;
}

// Fixture with a started, ready runner. The supervisor has to be started before makeReady(). A
// failure ends the whole process through qFatal, because a QVERIFY here would leave just the
// constructor and the test would carry on without a runner.
struct DevRunner
{
    Test::SettingsFixture f;
    DevRunner()
    {
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
    }
};

// Used both in the fake reply and in the search for leaks, so the two can't drift apart. It is
// plain ASCII, so QString::fromLatin1 gives the same text back.
const QByteArray devSecret = "pel_SECRET_MARKER_9f1";

} // namespace

// Qt Test runs the private slots. A slot named x_data fills the table for x, which then runs once
// per row, with QFETCH reading the columns by name and type.
class tst_ConnDeveloper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected JSON is compared byte for byte, so key order and the lack of spaces count too.
    // With no expiry the expiresAt key is left out, not sent as null.
    void createBody_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("expiry");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no expiry") << std::optional<QDateTime>()
                                   << QByteArray(R"({"name":"CI","scopes":["read:runs","admin"]})");
        // The time ends in 123 ms on purpose: a body built from whole seconds would give
        // 1700000000 or 1700000000000 and fail.
        QTest::newRow("expiry in ms")
            << std::optional(QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC))
            << QByteArray(R"({"name":"CI","scopes":["read:runs","admin"],"expiresAt":1700000000123})");
    }
    void createBody()
    {
        QFETCH(std::optional<QDateTime>, expiry);
        QFETCH(QByteArray, json);
        const JSONValue body = ConnTokensModel::createBody(u"CI"_s, { u"read:runs"_s, u"admin"_s }, expiry);
        QCOMPARE(*body.serialize(), json);
    }

    // A new draft starts with two scopes ticked and an expiry 90 calendar days after the time
    // passed in, so 1 June gives 30 August.
    void draftTrimsAndOrdersScopes()
    {
        const QDateTime now = QDateTime::currentDateTime();
        ConnNewTokenDraft draft(now);
        QCOMPARE(draft.scopeList(), (QStringList { u"read:workflows"_s, u"read:runs"_s }));
        QCOMPARE(draft.expiry.date(), now.date().addDays(90));
        QVERIFY(!draft.canCreate()); // empty name
        // A space, a tab and a no-break space together still count as an empty name. The default
        // scopes are still set, so the name alone is what blocks creation here.
        draft.name = u" \t \u00a0"_s;
        QVERIFY(!draft.canCreate());
        draft.name = u" CI pipeline \t"_s;
        QCOMPARE(draft.trimmedName(), u"CI pipeline"_s);
        // This is why QString::trimmed() can't stand in for trimmedName(): it would strip the line
        // breaks as well.
        draft.name = u"\nx\n"_s; // line breaks are not trimmed
        QCOMPARE(draft.trimmedName(), u"\nx\n"_s);
        // The scopes go in as admin, then write:workflows, but come out with admin last:
        // scopeList() has its own fixed order and ignores the order of insertion.
        draft.scopes.insert(u"admin"_s);
        draft.scopes.insert(u"write:workflows"_s);
        QCOMPARE(draft.scopeList(),
            (QStringList { u"read:workflows"_s, u"write:workflows"_s, u"read:runs"_s, u"admin"_s }));
        // The name is still non-blank at this point, so the refusal comes from the empty scope
        // set.
        draft.scopes.clear();
        QVERIFY(!draft.canCreate());
        // The expiry field keeps its date when the switch is off; expiryDate() is what turns it
        // into no value.
        draft.expires = false;
        QVERIFY(!draft.expiryDate());
    }

    // Just the start of the detail line is given, because a row with a valid expiry goes on with a
    // formatted date that isn't spelled out here.
    void tokenRowTexts_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detailStart");
        QTest::addColumn<bool>("expired");
        QTest::newRow("empty") << QByteArray("{}") << u"Token"_s << u"No scopes · created — · never used"_s
                               << false;
        // U+2068 and U+2069 are Unicode isolates round text that came from the runner, so a
        // right-to-left scope can't reorder the words beside it. The separators and our own words
        // stay outside them.
        QTest::newRow("expired")
            << QByteArray(
                   R"({"name":"CI","scopes":["read:runs","admin"],"expires_at":"2020-01-01T00:00:00Z"})")
            << u"CI"_s << u"\u2068read:runs\u2069, \u2068admin\u2069 · created — · never used · expired "_s
            << true;
        QTest::newRow("future") << QByteArray(R"({"name":"CI","expires_at":"2099-01-01T00:00:00Z"})")
                                << u"CI"_s << u"No scopes · created — · never used · expires "_s << false;
        // The runner's other forms: scopes of no list are none, a date that isn't one no expiry,
        // a number scope its text.
        QTest::newRow("scopes of one text") << QByteArray(R"({"name":"CI","scopes":"admin"})") << u"CI"_s
                                            << u"No scopes · created — · never used"_s << false;
        QTest::newRow("an expiry that isn't a date")
            << QByteArray(R"({"scopes":[7],"expires_at":"soon"})") << u"Token"_s
            << u"\u20687\u2069 · created — · never used"_s << false;
    }
    void tokenRowTexts()
    {
        QFETCH(QByteArray, token);
        QFETCH(QString, title);
        QFETCH(QString, detailStart);
        QFETCH(bool, expired);
        const auto read = JSONDecoder::decode<ConnToken>(*JSONValue::parse(token), JSONDecoder::Mode::Runner);
        QVERIFY(read);
        const ConnToken &t = *read;
        // A fixed time between the 2020 and 2099 expiries keeps the expected results the same
        // whatever the real clock says.
        const QDateTime now = QDateTime::fromString(u"2025-06-01T00:00:00Z"_s, Qt::ISODate);
        QCOMPARE(ConnTokensModel::title(t), title);
        QVERIFY2(ConnTokensModel::detail(t, now).text().startsWith(detailStart),
            qPrintable(ConnTokensModel::detail(t, now).text()));
        QCOMPARE(ConnTokensModel::isExpired(t, now), expired);
    }

    // A reply without its list is unreadable and changes nothing: never an empty list.
    void wrongShapedListIsUnreadable()
    {
        // No runner is needed, as apply() is handed the parsed reply directly.
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        ConnTokensModel model(*f.model);
        QVERIFY(model.apply(*JSONValue::parse(R"({"tokens":[{"id":"a"}]})")));
        QCOMPARE(model.tokens().size(), 1);
        // The replies run against the same model, so the one row from the good reply has to
        // survive them in turn. Elements that aren't objects, or an id of true, make the reply
        // unreadable, unlike a badly shaped scopes value, which is just read as no scopes.
        for (const char *reply : { "[]", R"({"tokens":{}})", "null", R"({"items":[]})",
                 R"({"tokens":[1,"two",null]})", R"({"tokens":[{"id":true}]})" }) {
            QVERIFY2(!model.apply(*JSONValue::parse(reply)), reply);
            QCOMPARE(model.tokens().size(), 1);
        }
    }

    void createRevealsOnceAndReloads()
    {
        DevRunner r;
        int lists = 0;
        // Counts the list requests, to prove that a successful create is followed by exactly one
        // reload.
        r.f.runner.route("GET", u"/api/developer/tokens"_s, [&](const Test::FakeRequest &) {
            ++lists;
            return FakeResponse::json(R"({"tokens":[{"id":"t1","name":"CI","token_preview":"pel_…f1"}]})");
        });
        r.f.runner.route(
            "POST", u"/api/developer/tokens"_s, FakeResponse::json("{\"token\":\"" + devSecret + "\"}"));
        ConnTokensModel model(*r.f.model);
        QSignalSpy revealed(&model, &ConnTokensModel::revealChanged);
        // create() yields a failure text, or nothing on success. When the task finishes the reload
        // is done as well, so the checks below need no further waiting.
        const auto failure = QCoro::waitFor(model.create(u"CI"_s, { u"read:runs"_s }, std::nullopt));
        QVERIFY(!failure);
        QCOMPARE(lists, 1);
        QCOMPARE(model.tokens().size(), 1);
        QVERIFY(model.reveal());
        QCOMPARE(model.reveal()->values, QList<Outside> { Outside(QString::fromLatin1(devSecret)) });
        QCOMPARE(model.reveal()->fileName, u"pelorin-runner-token.txt"_s);
        QCOMPARE(model.reveal()->message,
            u"This is the only time \"\u2068CI\u2069\" is shown. Send it as `Authorization: Bearer <token>`."_s);
        // One signal for the whole creation: the values, file name and message arrive together, so
        // a listener doesn't see a half-filled reveal.
        QCOMPARE(revealed.size(), 1);
        const auto posts = devRequests(r.f.runner, "POST");
        QCOMPARE(posts.size(), 1);
        // The name goes out bare, without the isolates that the message for the user puts round
        // it.
        QCOMPARE(posts.first().body, QByteArray(R"({"name":"CI","scopes":["read:runs"]})"));
        // The list shows only the preview; the full token never reaches the rows.
        QVERIFY(!model.tokens().first().preview.value_or(Outside()).wire().contains(
            QString::fromLatin1(devSecret)));
        model.clearReveal();
        QVERIFY(!model.reveal());
    }

    // A 200 reply isn't enough for success: the token has to be there and be text. An array such
    // as [1] isn't converted and gives the same message as a missing token.
    void createFailuresGoToTheSheet_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("no token") << 200 << QByteArray("{}") << u"The runner didn't return a token."_s;
        QTest::newRow("token not text")
            << 200 << QByteArray(R"({"token":[1]})") << u"The runner didn't return a token."_s;
        QTest::newRow("runner error") << 400 << QByteArray(R"({"error":"Name taken"})") << u"Name taken"_s;
    }
    void createFailuresGoToTheSheet()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        DevRunner r;
        int lists = 0;
        r.f.runner.route("GET", u"/api/developer/tokens"_s, [&](const Test::FakeRequest &) {
            ++lists;
            return FakeResponse::json(R"({"tokens":[]})");
        });
        r.f.runner.route("POST", u"/api/developer/tokens"_s, FakeResponse::json(reply, status));
        ConnTokensModel model(*r.f.model);
        const auto failure = QCoro::waitFor(model.create(u"CI"_s, { u"admin"_s }, std::nullopt));
        QVERIFY(failure);
        QVERIFY2(failure->text().contains(text), qPrintable(failure->text()));
        QVERIFY(!model.state().error()); // moved into the sheet, not the banner
        QVERIFY(!model.reveal());
        // A failed create doesn't reload the list.
        QCOMPARE(lists, 0);
    }

    // The id is runner data and may hold slashes. Here "../a/b" has to travel as "..%2Fa%2Fb", or
    // the DELETE would address a different path. The check reads rawPath because a decoded path
    // would show plain slashes either way.
    void revokeSendsTheIdAsOneSegment()
    {
        DevRunner r;
        r.f.runner.routePrefix("DELETE", u"/api/developer/tokens/"_s, FakeResponse::json("{}"));
        ConnTokensModel model(*r.f.model);
        model.apply(*JSONValue::parse(
            R"({"tokens":[{"id":"../a/b","name":"x"},{"id":"k"},{"name":"no id"},{"id":"../a/b"}]})"));
        model.revoke(model.tokens().at(2)); // no id: nothing sent
        QCOMPARE(model.state().error(), std::optional(u"This item has no ID, so the request wasn't sent."_s));
        model.revoke(model.tokens().first());
        // Four rows become two: both rows with the id "../a/b" go, while "k" and the row without
        // an id stay. The wait is needed because the rows change after the DELETE has been
        // answered.
        QTRY_COMPARE(model.tokens().size(), 2);
        const auto deletes = devRequests(r.f.runner, "DELETE");
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().rawPath, QByteArray("/api/developer/tokens/..%2Fa%2Fb"));
        QCOMPARE(model.state().notice(), std::optional(u"Token revoked."_s));
    }

    void revokeFailureKeepsTheToken()
    {
        DevRunner r;
        r.f.runner.routePrefix(
            "DELETE", u"/api/developer/tokens/"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        ConnTokensModel model(*r.f.model);
        model.apply(*JSONValue::parse(R"({"tokens":[{"id":"k"}]})"));
        model.revoke(model.tokens().first());
        // Wait for the error first. The list has one row before the reply too, so checking the
        // size straight away would prove nothing.
        QTRY_VERIFY(model.state().error());
        QCOMPARE(model.tokens().size(), 1);
    }

    void sheetHandsOverAndStaysOpenOnFailure()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        QString gotName;
        QStringList gotScopes;
        // Starts out holding a null QDateTime, so the later check for no value passes just when
        // the callback has really stored nullopt.
        std::optional<QDateTime> gotExpiry = QDateTime();
        std::optional<ShownText> answer = ShownText::ours(u"Name taken"_s);
        // Stands in for the model's create(). The parameters are taken by value because a
        // coroutine keeps such copies in its own frame, and the lambda and the locals it captures
        // have to outlive the task.
        auto create = [&](QString name, QStringList scopes,
                          std::optional<QDateTime> expiry) -> QCoro::Task<std::optional<ShownText>> {
            gotName = name;
            gotScopes = scopes;
            gotExpiry = expiry;
            co_return answer;
        };
        // On the heap because WA_DeleteOnClose deletes the sheet when it closes. The QPointer
        // turns null at that moment, so waiting on it at the end proves both the closing and the
        // deletion; the raw pointer must not be used after that.
        auto *sheet = new ConnNewTokenSheet(create, QDateTime::currentDateTime());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QPointer guard(sheet);
        sheet->show();
        QVERIFY(!sheet->createButton()->isEnabled());
        QVERIFY(sheet->expiryPicker()->isVisible());
        sheet->nameField()->setText(u"  CI  "_s);
        QVERIFY(sheet->createButton()->isEnabled());
        sheet->expiresToggle()->setChecked(false);
        QVERIFY(!sheet->expiryPicker()->isVisible());
        // The last toggle is admin, which joins the two scopes ticked by default.
        sheet->scopeToggles().last()->setChecked(true);
        sheet->createButton()->click();
        QTRY_VERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), u"Name taken"_s);
        QCOMPARE(gotName, u"CI"_s);
        QCOMPARE(gotScopes, (QStringList { u"read:workflows"_s, u"read:runs"_s, u"admin"_s }));
        QVERIFY(!gotExpiry);
        QVERIFY(sheet->isVisible());
        // No value now means success. Nothing is typed again before the second click, as the sheet
        // has kept its input after the failure.
        answer.reset();
        sheet->createButton()->click();
        QTRY_VERIFY(!guard);
    }

    // 300 characters without a space in a token's name, scopes and preview: the tab stays inside
    // the 600 of the smallest settings window.
    void longNamesKeepTheTabInsideTheWindow()
    {
        // With no place to break, the text can't be word-wrapped and has to be shortened or broken
        // by force.
        const QByteArray m(300, 'm');
        DevRunner r;
        r.f.runner.route("GET", u"/api/developer/tokens"_s,
            FakeResponse::json("{\"tokens\":[{\"id\":\"a\",\"name\":\"" + m + "\",\"scopes\":[\"" + m
                + "\",\"" + m + "\"],\"preview\":\"" + m + "\"}]}"));
        ConnTokensView view(*r.f.model);
        view.resize(600, 500);
        view.show();
        // Measuring has to wait until the row has arrived and the list is showing, or the long
        // texts wouldn't take part in the layout.
        QTRY_COMPARE(view.list()->rows().size(), 1);
        QTRY_VERIFY(view.list()->isVisible());
        const QString wide = Test::tooWide(&view, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void aRowsRevokeAsksAboutThatToken()
    {
        DevRunner r;
        r.f.runner.route("GET", u"/api/developer/tokens"_s,
            FakeResponse::json(R"({"tokens":[{"id":"a","name":"CI"},{"id":"b","name":"Deploy"}]})"));
        ConnTokensView view(*r.f.model);
        view.resize(700, 500);
        view.show();
        QTRY_COMPARE(view.list()->rows().size(), 2);
        QTRY_VERIFY(view.list()->isVisible());
        // Revoke… is red text, not a grey push button, in both schemes.
        for (const bool dark : { false, true }) {
            Theme::apply(dark);
            // Lets pending style and repaint events run, so the picture is taken in the new
            // scheme.
            QCoreApplication::processEvents();
            const QImage shot = view.list()->viewport()->grab(view.list()->actionRect(1)).toImage();
            const QColor red = Theme::color(NamedColor::Red);
            int reddish = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Adds 1 for a pixel whose three channel differences sum to less than 60: 10 +
                    // 20 + 25 = 55 counts, 20 + 20 + 20 = 60 doesn't. The margin lets in slightly
                    // blended glyph pixels.
                    reddish += std::abs(c.red() - red.red()) + std::abs(c.green() - red.green())
                            + std::abs(c.blue() - red.blue())
                        < 60;
                }
            QVERIFY2(reddish > 10, dark ? "dark" : "light");
        }
        // The theme is set through a static call and outlives this view, so light is restored for
        // whatever runs next.
        Theme::apply(false);
        QVERIFY(!view.findChild<QPushButton *>(u"newToken"_s)->icon().isNull());
        // The action is an area inside the list's viewport, not a button of its own, so the click
        // goes to the viewport in its coordinates. The dialog is looked up at once, so it has to
        // be a descendant of the view and open without exec(), which would keep mouseClick from
        // returning.
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.list()->actionRect(1).center());
        auto *dialog = view.findChild<QMessageBox *>(u"revokeDialog"_s);
        QVERIFY(dialog);
        // Row 1 is the second token, so the title has to say Deploy; a dialog tied to the first
        // row would say CI.
        QCOMPARE(dialog->windowTitle(), u"Revoke \u2068Deploy\u2069?"_s);
    }

    void paneRemembersTheTabByTitle()
    {
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        // A stored title that matches no tab falls back to Tokens. The setting is read when the
        // pane is built, hence a second pane after the key changes.
        f.defaults->set(DeveloperPane::tabKey, u"Nonsense"_s);
        {
            DeveloperPane pane(*f.model);
            QCOMPARE(pane.tab(), DeveloperPane::Tab::Tokens);
            QVERIFY(qobject_cast<ConnTokensView *>(pane.tabView()));
        }
        f.defaults->set(DeveloperPane::tabKey, u"Webhooks"_s);
        DeveloperPane pane(*f.model);
        QCOMPARE(pane.tab(), DeveloperPane::Tab::Webhooks);
    }
};

// The moc include has to follow the class: Q_OBJECT in a .cpp file puts the generated meta-object
// code there, and that code needs the full definition.
PELORIN_TEST(tst_ConnDeveloper)
#include "tst_ConnDeveloper.moc"
