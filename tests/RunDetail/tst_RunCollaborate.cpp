/*
 * Checks the collaborate tab of a run: first its free rules for tags, authors and share links,
 * then a real pane against a fake runner on this machine. A pane test starts the fixture, routes
 * the replies, makes and loads the RunDetailModel, and then builds the pane, which reads the
 * comments, the run's tags and the runner's tags on its own. Replies change midway by routing the
 * same method and path again. They arrive through the event loop, so results are awaited with the
 * QTRY macros, and what was sent is read back from the server's request log.
 */
#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "SettleRequests.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include "RunDetail/RunCollaboratePane.h"
#include "Widgets/ErrorBanner.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeRequest;
using Test::FakeResponse;

namespace {

// Builds a comment whose times are milliseconds after the start of 2026 in UTC. An offset of
// nullopt leaves that time unset, which differs from an offset of 0: rules() uses both, since a
// comment without a creation time doesn't count as edited.
RunCommentItem collaborateComment(
    const QString &user, std::optional<qint64> createdMs, std::optional<qint64> updatedMs)
{
    RunCommentItem c;
    c.userId = Outside(user);
    const QDateTime t0(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    if (createdMs)
        c.createdAt = t0.addMSecs(*createdMs);
    if (updatedMs)
        c.updatedAt = t0.addMSecs(*updatedMs);
    return c;
}

// Routes good replies for the three lists the pane reads: one comment by the local user, no tags
// on the run, and tagCount tags on the runner. Calling it again puts the good replies back after a
// test has routed a failing one, so it has to come before any override in the same test.
void collaborateRoutes(Test::RunDetailFixture &f, int tagCount)
{
    QStringList tags;
    // arg() replaces both places of %1, so one index fills the id and the name: a tagCount of 2
    // gives t0 named tag0 and t1 named tag1. A count of 0 leaves the list empty and the joined
    // body "[]".
    for (int i = 0; i < tagCount; ++i)
        tags.append(QStringLiteral(R"({"id":"t%1","name":"tag%1"})").arg(i));
    f.runner.server.route("GET", "/api/runs/r1/comments",
        FakeResponse::json(
            R"([{"id":"c1","userId":"default","content":"<b>first</b>","createdAt":"2026-01-01T00:00:00Z"}])"));
    f.runner.server.route("GET", "/api/runs/r1/tags", FakeResponse::json("[]"));
    f.runner.server.route(
        "GET", "/api/tags", FakeResponse::json(QByteArray("[") + tags.join(u',').toUtf8() + QByteArray("]")));
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table for
// the slot of the same name, which then runs once per row and reads the row's columns with QFETCH
// by name and type, so a renamed column has to change in both.
class tst_RunCollaborate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules();
    void shareLinks_data();
    void shareLinks();
    void loadShowsCardsAndQuickAdd();
    void failedLoadKeepsListsAndSignsNothingOut();
    void failedFirstLoadRetriesAndShowsNothingAsEmpty_data();
    void failedFirstLoadRetriesAndShowsNothingAsEmpty();
    void theRunnersFormsRead();
    void failedActionSignsOutAndShowsTheBanner();
    void postEditAndDeleteComments();
    void editingALongCommentOpensItsStart();
    void anAuthorsIdShowsItsStart();
    void rowsWithoutAnIdSendNothing();
    void shareAndReceipt();
    void goingWithTheTagSheetOpenReloadsNothing();
};

void tst_RunCollaborate::rules()
{
    // The ten tags differ in their id alone, with one name and one colour for all, so a candidate
    // can be told from a tag already on the run by nothing else. Taking out tag "0" leaves nine,
    // and the first being "1" shows that the order is kept.
    QList<RunTagItem> all;
    for (int i = 0; i < 10; ++i)
        all.append(
            { RowId::given(QString::number(i)), Outside(QStringLiteral("t")), QStringLiteral("#000000") });
    QCOMPARE(RunCollaborate::candidates(all, { all.at(0) }).size(), 9);
    QCOMPARE(RunCollaborate::candidates(all, { all.at(0) }).first().id.key(), QStringLiteral("1"));
    // A comment counts as edited when its update lies clearly after its creation: a gap of 1000 ms
    // isn't an edit, 1500 ms is. Without a creation time there is no gap to measure, so even an
    // update at 5000 ms is no edit.
    QVERIFY(!RunCollaborate::isEdited(collaborateComment("u", 0, 1000)));
    QVERIFY(RunCollaborate::isEdited(collaborateComment("u", 0, 1500)));
    QVERIFY(!RunCollaborate::isEdited(collaborateComment("u", std::nullopt, 5000)));
    // The user id "default" stands for the local user: it shows as the signed-in name, or as "You"
    // when there is no name. The match is by exact case, so "Default" is another user's id and
    // shows as it is.
    QCOMPARE(RunCollaborate::author(collaborateComment("default", 0, 0), QStringLiteral("ada")),
        QStringLiteral("ada"));
    QCOMPARE(
        RunCollaborate::author(collaborateComment("default", 0, 0), std::nullopt), QStringLiteral("You"));
    QCOMPARE(RunCollaborate::author(collaborateComment("Default", 0, 0), QStringLiteral("ada")),
        QStringLiteral("Default"));
}

void tst_RunCollaborate::shareLinks_data()
{
    // The reply is what the runner answers to a share request, read by a client whose runner
    // listens on port 4000.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("url"); // empty: none
    // Without a url the link is built from the token, under the runner's own address. A number
    // serves as a token through its text, so 42 ends the path as "42", while an empty token gives
    // no link.
    QTest::newRow("token only") << QByteArray(R"({"token":"abc"})")
                                << "http://127.0.0.1:4000/api/runs/shared/abc";
    QTest::newRow("numeric token") << QByteArray(R"({"token":42})")
                                   << "http://127.0.0.1:4000/api/runs/shared/42";
    QTest::newRow("empty token") << QByteArray(R"({"token":""})") << "";
    // A url in the reply wins over the token, and is read through its text form even when it is a
    // number.
    QTest::newRow("url of a number is its text") << QByteArray(R"({"token":"a","url":5})") << "5";
    QTest::newRow("default port rewritten")
        << QByteArray(R"({"token":"a","url":"http://localhost:3847/s/a"})") << "http://127.0.0.1:4000/s/a";
    QTest::newRow("other host kept") << QByteArray(R"({"token":"a","url":"https://share.example/a"})")
                                     << "https://share.example/a";
    // The token is percent-encoded as a single path segment. With its slashes left in, "a/../b"
    // would be read as steps through the path and the link would lead somewhere else.
    QTest::newRow("token with a slash stays one segment")
        << QByteArray(R"({"token":"a/../b"})") << "http://127.0.0.1:4000/api/runs/shared/a%2F..%2Fb";
    // The token is required even when a url is present, and a reply that is no object has neither,
    // so both rows give no link.
    QTest::newRow("url without token") << QByteArray(R"({"url":"http://x"})") << "";
    QTest::newRow("not an object") << QByteArray(R"("abc")") << "";
}

void tst_RunCollaborate::shareLinks()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, url);
    const RunnerEndpoint endpoint(4000);
    const auto link = RunCollaborate::shareLink(Test::json(reply), endpoint.api(), 4000);
    // No link is compared as an empty string, which is what the rows without a link hold in their
    // url column.
    QCOMPARE(link ? link->url.wire() : QString(), url);
}

void tst_RunCollaborate::loadShowsCardsAndQuickAdd()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // Ten tags on the runner are more than the quick adds show at once, so the limit can be seen:
    // tag0 to tag7 are offered and tag8 isn't.
    collaborateRoutes(f, 10);
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    pane.resize(900, 700);
    pane.show();
    QTRY_COMPARE(pane.model().comments().size(), 1);
    const QStringList tags = RunCollaboratePane::texts(pane.tagsBody());
    QVERIFY(tags.contains(u"No tags. Tags group runs across workflows (release, flaky, customer…)."));
    QVERIFY(tags.contains(u"Quick add:"));
    QVERIFY(tags.contains(u"+ tag7"));
    QVERIFY(!tags.contains(u"+ tag8")); // eight at most
    const QStringList comments = RunCollaboratePane::texts(pane.commentsBody());
    QVERIFY(comments.contains(u"ada")); // the local user, signed in as ada
    // The markup comes back letter for letter in the text, so the content is shown as plain text
    // and not rendered in bold.
    QVERIFY(comments.contains(u"<b>first</b>"));
    QVERIFY(RunCollaboratePane::texts(pane.commentsCard()).contains(u"Comments (1)"));

    // A quick add posts the tag, then reloads.
    f.runner.server.route("POST", "/api/runs/r1/tags", FakeResponse::json("{}"));
    // The run's tags are routed anew before the add, because the reload that follows the POST has
    // to find tag0 on the run. Routed later, the reload could still read the empty list.
    f.runner.server.route("GET", "/api/runs/r1/tags", FakeResponse::json(R"([{"id":"t0","name":"tag0"}])"));
    pane.model().start(pane.model().addTag(pane.model().allTags().first()));
    QTRY_COMPARE(pane.model().runTags().size(), 1);
    // The reload asks for three lists after the POST, so the POST is the fourth request from the
    // end of the log.
    QCOMPARE(
        Test::json(f.runner.server.requests().at(f.runner.server.requestCount() - 4).body)["tagId"].string(),
        QStringLiteral("t0"));
    // With tag0 on the run it is no longer a candidate. Nine are left and the first eight are now
    // tag1 to tag8, so tag8 moves into view.
    QTRY_VERIFY(RunCollaboratePane::texts(pane.tagsBody()).contains(u"+ tag8"));
}

void tst_RunCollaborate::failedLoadKeepsListsAndSignsNothingOut()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 2);
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    QTRY_COMPARE(pane.model().allTags().size(), 2);
    // One of the three reads is refused and another now answers with an empty list. Each list is
    // applied by itself: the refused one keeps its single comment, while the runner's tags go from
    // two to none.
    f.runner.server.route("GET", "/api/runs/r1/comments", FakeResponse::json("{}", 401));
    f.runner.server.route("GET", "/api/tags", FakeResponse::json("[]"));
    pane.model().startReload();
    QTRY_VERIFY(pane.model().error());
    // The reason stands between U+2068 and U+2069, the Unicode marks that isolate a piece of text,
    // so that right-to-left text in it can't reorder the words around it.
    QCOMPARE(*pane.model().error(),
        QStringLiteral(
            "Couldn't load the comments: \u2068Your runner session has expired. Sign in again.\u2069"));
    QCOMPARE(pane.model().comments().size(), 1); // kept
    QCOMPARE(pane.model().allTags().size(), 0); // read
    // A 401 on a read of this tab leaves the account signed in. On an action it signs out, as
    // failedActionSignsOutAndShowsTheBanner shows.
    QVERIFY(f.runner.auth.state().isSignedIn());
    QVERIFY(!pane.banner()->isHidden());
}

// A load that fails shows no list as empty, and its Retry loads again; the banner goes once a load
// reads every list, however it was started.
void tst_RunCollaborate::failedFirstLoadRetriesAndShowsNothingAsEmpty_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<QString>("error");
    // The error column holds the whole banner text: which list failed, then the reason. The reason
    // is the runner's own "error" text when it sends one, and a fixed sentence when the reply has
    // the wrong shape.
    QTest::newRow("comments fail") << u"/api/runs/r1/comments"_s
                                   << FakeResponse::json(R"({"error":"boom"})", 500)
                                   << u"Couldn't load the comments: \u2068boom\u2069"_s;
    QTest::newRow("comments of the wrong shape")
        << u"/api/runs/r1/comments"_s << FakeResponse::json(R"({"comments":[]})")
        << u"Couldn't load the comments: \u2068The runner's reply couldn't be read.\u2069"_s;
    const QString unreadable = u"\u2068The runner's reply couldn't be read.\u2069"_s;
    // One bad item fails its whole list, rather than being skipped. An id of true is refused here,
    // while theRunnersFormsRead takes a number as an id through its text.
    for (const auto &[name, body] : QList<std::pair<const char *, QByteArray>> {
             { "wrong items", R"([1,"two",null])" }, { "id of true", R"([{"id":true,"content":"x"}])" } })
        QTest::addRow("comments: %s", name) << u"/api/runs/r1/comments"_s << FakeResponse::json(body)
                                            << u"Couldn't load the comments: "_s + unreadable;
    for (const auto &[name, body] : QList<std::pair<const char *, QByteArray>> {
             { "wrong items", R"([1,"two",null])" }, { "id of true", R"([{"id":true,"name":"x"}])" } })
        QTest::addRow("run's tags: %s", name) << u"/api/runs/r1/tags"_s << FakeResponse::json(body)
                                              << u"Couldn't load the tags: "_s + unreadable;
    QTest::newRow("run's tags fail") << u"/api/runs/r1/tags"_s
                                     << FakeResponse::json(R"({"error":"boom"})", 500)
                                     << u"Couldn't load the tags: \u2068boom\u2069"_s;
    // The run's tags still show: the runner's only offer the quick adds.
    QTest::newRow("runner's tags of the wrong shape")
        << u"/api/tags"_s << FakeResponse::json("{}")
        << u"Couldn't load the runner's tags: \u2068The runner's reply couldn't be read.\u2069"_s;
}

// A comment without content is empty, a tag without a name is "tag" in indigo, and a number id is
// its text: the lists load.
void tst_RunCollaborate::theRunnersFormsRead()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 0);
    // Routed after collaborateRoutes, so these replies take the place of the ones it gave for the
    // same paths.
    f.runner.server.route(
        "GET", "/api/runs/r1/comments", FakeResponse::json(R"([{"id":7},{"id":"c2","content":5}])"));
    f.runner.server.route(
        "GET", "/api/runs/r1/tags", FakeResponse::json(R"([{"id":5},{"id":"t2","name":3}])"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    pane.show();
    // An empty list looks the same before its load and after an empty reply, so the test waits for
    // the loaded flags and not for a size.
    QTRY_VERIFY(pane.model().commentsLoaded() && pane.model().tagsLoaded());
    QVERIFY(!pane.model().error());
    const QList<RunCommentItem> &comments = pane.model().comments();
    QCOMPARE(comments.size(), 2);
    QCOMPARE(comments.at(0).id.wire(), u"7"_s);
    QVERIFY(comments.at(0).content.wire().isEmpty());
    QCOMPARE(comments.at(1).content.wire(), u"5"_s);
    const QList<RunTagItem> &tags = pane.model().runTags();
    QCOMPARE(tags.size(), 2);
    QCOMPARE(tags.at(0).id.wire(), u"5"_s);
    QCOMPARE(tags.at(0).name.wire(), u"tag"_s);
    QCOMPARE(tags.at(0).colorHex, u"#6366F1"_s);
    QCOMPARE(tags.at(1).name.wire(), u"3"_s);
}

// Takes each row through the whole cycle: the first load fails, Retry brings everything in, a
// later reload fails with the lists kept, and a reload started without the banner clears the error
// again.
void tst_RunCollaborate::failedFirstLoadRetriesAndShowsNothingAsEmpty()
{
    QFETCH(QString, path);
    QFETCH(FakeResponse, reply);
    QFETCH(QString, error);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 2);
    // Just one of the three routes is spoiled, so the other two lists have to load and show beside
    // the error.
    f.runner.server.route("GET", path, reply);
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    pane.show();
    QTRY_VERIFY(pane.model().error());
    QCOMPARE(*pane.model().error(), error);
    QCOMPARE(pane.banner()->message(), error);
    // The comment still loads in the rows that spoil a tag list. When the comments themselves fail
    // there are none, and the text for an empty list has to stay away, since nothing is known
    // about them.
    const bool commentsFailed = path.endsWith(u"comments");
    QCOMPARE(pane.model().comments().size(), commentsFailed ? 0 : 1);
    QVERIFY(!RunCollaboratePane::texts(pane.commentsBody()).contains(u"No comments yet."));
    // The hint about having no tags belongs there whenever the run's tags were read, and the good
    // reply for them is an empty list. It is missing only in the rows where that read fails.
    QCOMPARE(RunCollaboratePane::texts(pane.tagsBody())
                 .contains(u"No tags. Tags group runs across workflows (release, flaky, customer…)."),
        path != u"/api/runs/r1/tags");

    // The good replies have to be back before the click, since Retry asks at once. The count taken
    // next lets the test see that the failed path was asked exactly one more time.
    collaborateRoutes(f, 2);
    const int before = f.requestsTo(path);
    pane.banner()->retryButton()->click();
    QTRY_COMPARE(pane.model().comments().size(), 1);
    QTRY_COMPARE(pane.model().allTags().size(), 2);
    QTRY_COMPARE(f.requestsTo(path), before + 1);
    QTRY_VERIFY(!pane.model().error());
    QVERIFY(pane.banner()->isHidden());

    // A load started another way clears it too.
    f.runner.server.route("GET", path, reply);
    pane.model().startReload();
    QTRY_VERIFY(pane.model().error());
    QCOMPARE(pane.model().comments().size(), 1); // kept
    collaborateRoutes(f, 2);
    pane.model().startReload();
    QTRY_VERIFY(!pane.model().error());
    QVERIFY(pane.banner()->isHidden());
}

void tst_RunCollaborate::failedActionSignsOutAndShowsTheBanner()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 2);
    f.runner.server.route("POST", "/api/runs/r1/tags", FakeResponse::json("{}", 401));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    QTRY_COMPARE(pane.model().allTags().size(), 2);
    // The first tag is t0. The refused POST leaves an error on the tab and signs the account out,
    // and no reload follows, as the request count below shows.
    pane.model().start(pane.model().addTag(pane.model().allTags().first()));
    QTRY_VERIFY(pane.model().error());
    QVERIFY(!f.runner.auth.state().isSignedIn());
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/tags")), 2); // the load, the add

    // Retry asks again for what failed: the same tag.
    f.runner.server.route("POST", "/api/runs/r1/tags", FakeResponse::json(R"({"error":"busy"})", 503));
    pane.banner()->retryButton()->click();
    // The retry fails with another text, so the wait ends only when the new error has replaced the
    // old one. An action's error is the runner's text by itself, without the "Couldn't load"
    // prefix and the isolating marks of a failed load.
    QTRY_COMPARE(pane.model().error().value_or(ShownText()), QStringLiteral("busy"));
    QCOMPARE(Test::json(f.runner.server.lastRequest().body)["tagId"].string(), QStringLiteral("t0"));
    QCOMPARE(f.runner.server.lastRequest().method, QByteArray("POST"));
}

void tst_RunCollaborate::postEditAndDeleteComments()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 0);
    f.runner.server.route("POST", "/api/runs/r1/comments", FakeResponse::json("{}"));
    f.runner.server.route("PATCH", "/api/runs/r1/comments/c1", FakeResponse::json("{}"));
    f.runner.server.route("DELETE", "/api/runs/r1/comments/c1", FakeResponse::json("{}"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    pane.show();
    QTRY_COMPARE(pane.model().comments().size(), 1);
    // Text of nothing but spaces and line breaks counts as empty, so there is nothing to post. Any
    // other text enables the button, and is sent without the space around it.
    pane.composer()->setPlainText(QStringLiteral("  \n "));
    QVERIFY(!pane.postButton()->isEnabled());
    pane.composer()->setPlainText(QStringLiteral("  looks flaky \n"));
    QVERIFY(pane.postButton()->isEnabled());
    pane.composer()->setFocus();
    // Ctrl+Return posts as the button does. The composer is emptied afterwards, and that is what
    // the test waits for first.
    QTest::keyClick(pane.composer(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(pane.composer()->toPlainText().isEmpty());
    QTRY_VERIFY(!pane.model().busy());
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/comments")), 3); // load, post, reload
    // The reload comes after the POST in the log, so the last request isn't the one wanted. The
    // loop keeps the last POST it meets.
    FakeRequest post;
    for (const FakeRequest &request : f.runner.server.requests())
        if (request.method == "POST")
            post = request;
    QCOMPARE(Test::json(post.body)["content"].string(), QStringLiteral("looks flaky"));

    pane.model().edit(pane.model().comments().first());
    // The editor appears once the comments are drawn again for editing, so it is awaited, then
    // found by its object name.
    QTRY_VERIFY(pane.commentsBody()->findChild<QPlainTextEdit *>(QStringLiteral("editor")));
    auto *editor = pane.commentsBody()->findChild<QPlainTextEdit *>(QStringLiteral("editor"));
    auto *save = pane.commentsBody()->findChild<QPushButton *>(QStringLiteral("save"));
    editor->setPlainText(QStringLiteral("   "));
    QVERIFY(!save->isEnabled());
    // An edit is sent exactly as typed, with its leading spaces, where a new comment is trimmed.
    // Text of spaces alone still can't be saved.
    editor->setPlainText(QStringLiteral("  edited"));
    save->click();
    QTRY_VERIFY(!pane.model().editing());
    FakeRequest patch;
    for (const FakeRequest &request : f.runner.server.requests())
        if (request.method == "PATCH")
            patch = request;
    QCOMPARE(Test::json(patch.body)["content"].string(), QStringLiteral("  edited")); // untrimmed

    pane.model().start(pane.model().deleteComment(pane.model().comments().first()));
    // The two requests are the PATCH and the DELETE, which share one path. The list's route was
    // left as it was, so c1 is still the first comment after the edit and can be deleted.
    QTRY_COMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/comments/c1")), 2);
}

// Editing a comment stored with a megabyte on one line opens its start, read-only, and Save sends
// the comment as stored.
void tst_RunCollaborate::editingALongCommentOpensItsStart()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 0);
    // 1 << 20 is 1,048,576 characters without a line break.
    const QByteArray mega(1 << 20, 'c');
    f.runner.server.route("GET", "/api/runs/r1/comments",
        FakeResponse::json(R"([{"id":"c1","userId":"default","content":")" + mega + R"("}])"));
    f.runner.server.route("PATCH", "/api/runs/r1/comments/c1", FakeResponse::json("{}"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    pane.show();
    QTRY_COMPARE(pane.model().comments().size(), 1);
    pane.model().edit(pane.model().comments().first());
    QTRY_VERIFY(pane.commentsBody()->findChild<QPlainTextEdit *>(QStringLiteral("editor")));
    auto *editor = pane.commentsBody()->findChild<QPlainTextEdit *>(QStringLiteral("editor"));
    QVERIFY(editor->isReadOnly());
    // The editor holds at most one character more than the limit, however long the stored comment
    // is.
    QVERIFY2(editor->toPlainText().size() <= OutsideText::detailLimit + 1,
        qPrintable(QString::number(editor->toPlainText().size())));
    auto *save = pane.commentsBody()->findChild<QPushButton *>(QStringLiteral("save"));
    QVERIFY(save);
    // Save works although the editor is read-only, and takes the stored content and not the text
    // on show. Sending the visible start would cut the comment down to it on the runner.
    save->click();
    QTRY_VERIFY(!pane.model().editing());
    FakeRequest patch;
    for (const FakeRequest &request : f.runner.server.requests())
        if (request.method == "PATCH")
            patch = request;
    QCOMPARE(Test::json(patch.body)["content"].string(), QString::fromLatin1(mega));
}

// A comment by another user is headed by the runner's id for them as its bounded start, where a
// megabyte id went whole into the comment's header.
void tst_RunCollaborate::anAuthorsIdShowsItsStart()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 0);
    const QByteArray user(1 << 20, 'u');
    f.runner.server.route("GET", "/api/runs/r1/comments",
        FakeResponse::json("[{\"id\":\"c1\",\"userId\":\"" + user + "\",\"content\":\"hi\"}]"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    pane.show();
    QTRY_COMPARE(pane.model().comments().size(), 1);
    // The model has its comment before the pane has drawn it, so the labels are awaited
    // separately.
    QTRY_VERIFY(!pane.commentsBody()->findChildren<QLabel *>().isEmpty());
    bool sawAuthor = false;
    // The bound holds for each label in the list, not for the author's alone. The flag makes sure
    // that the author was among them, since a header that left the id out would pass the size
    // check as well.
    for (const QLabel *label : pane.commentsBody()->findChildren<QLabel *>()) {
        QVERIFY2(label->text().size() <= OutsideText::shownLimit + 1,
            qPrintable(QString::number(label->text().size())));
        sawAuthor = sawAuthor || label->text().startsWith(u"uuu"_s);
    }
    QVERIFY(sawAuthor);
}

// A comment or tag the runner gave no id shows under a key of ours, and no action names it.
void tst_RunCollaborate::rowsWithoutAnIdSendNothing()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 0);
    f.runner.server.route(
        "GET", "/api/runs/r1/comments", FakeResponse::json(R"([{"userId":"default","content":"no id"}])"));
    f.runner.server.route("GET", "/api/runs/r1/tags", FakeResponse::json(R"([{"name":"flaky"}])"));
    f.runner.server.route("GET", "/api/tags", FakeResponse::json(R"([{"name":"flaky"},{"name":"slow"}])"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunCollaboratePane pane(model, {});
    QTRY_COMPARE(pane.model().allTags().size(), 2);
    QCOMPARE(pane.model().comments().size(), 1);
    QVERIFY(pane.model().comments().first().id.isMade());
    // The count is compared again at the end: a refused action sends no request of its own and
    // starts no reload either.
    const qsizetype before = f.runner.server.requests().size();
    const QString refused = u"This item has no ID, so the request wasn't sent."_s;
    for (int action = 0; action < 4; ++action) {
        // The same refusal is expected four times. Without clearing it first, the wait below would
        // be met by the message of the action before.
        pane.model().clearError();
        switch (action) {
        case 0:
            pane.model().edit(pane.model().comments().first());
            pane.model().setEditText(u"changed"_s);
            pane.model().start(pane.model().updateComment(pane.model().comments().first()));
            break;
        case 1:
            pane.model().start(pane.model().deleteComment(pane.model().comments().first()));
            break;
        case 2:
            pane.model().start(pane.model().removeTag(pane.model().runTags().first()));
            break;
        case 3:
            // The second of the runner's tags is "slow", which isn't among the names on the run.
            pane.model().start(pane.model().addTag(pane.model().allTags().at(1)));
            break;
        }
        QTRY_COMPARE(pane.model().error().value_or(ShownText()), refused);
    }
    QCOMPARE(f.runner.server.requests().size(), before);
}

// The page goes with the tag sheet open (the account signed out under it): the sheet's close, which
// reloads the tab, must not reach the pane being destroyed.
void tst_RunCollaborate::goingWithTheTagSheetOpenReloadsNothing()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 2);
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // The pane is held by pointer so that the test can destroy it halfway, with the sheet still
    // open.
    auto pane = std::make_unique<RunCollaboratePane>(model, std::function<void(const QString &)>());
    pane->show();
    QTRY_COMPARE(pane->model().comments().size(), 1);
    pane->openTagSheet();
    QTRY_VERIFY(pane->tagSheet() && pane->tagSheet()->isVisible());
    // The pane's own reads have to be over before the count is taken. One that arrived later would
    // look like a reload caused by the closing sheet.
    QVERIFY(Test::settleRequests({ &f.runner.server }));
    const qsizetype asked = f.runner.server.requestCount();
    pane.reset();
    // Objects given to deleteLater go when their DeferredDelete event is handled, and plain
    // processEvents may leave those waiting. They are sent first, then the loop runs for whatever
    // the deletion queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY2(f.runner.server.requestCount() == asked, f.runner.server.lastRequest().rawPath.constData());
}

void tst_RunCollaborate::shareAndReceipt()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    collaborateRoutes(f, 0);
    f.runner.server.route("POST", "/api/runs/r1/share", FakeResponse::json(R"({"token":"tok"})"));
    f.runner.server.route("GET", "/api/runs/r1/receipt", FakeResponse::json(R"({"b":1,"a":2})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // The callback takes the place of the clipboard: what the pane would copy is collected in a
    // list, so the test can count the copies and read them.
    RunCollaboratePane pane(model, [&f](const QString &t) { f.copied.append(t); });
    pane.show();
    QCOMPARE(pane.createShareButton()->text(), QStringLiteral("Create Share Link"));
    pane.createShareButton()->click();
    QTRY_VERIFY(pane.model().share());
    QCOMPARE(pane.createShareButton()->text(), QStringLiteral("Create New Link"));
    // The fixture's server picks the port, so the expected link is built from it. The reply has a
    // token and no url, which is the "token only" case of shareLinks.
    const QString link
        = u"http://127.0.0.1:" + QString::number(f.runner.server.port()) + u"/api/runs/shared/tok";
    QCOMPARE(f.copied, QStringList { link });
    QCOMPARE(Test::json(f.runner.server.lastRequest().body)["expiresInHours"].intValue(), 72);
    pane.receiptButton()->click();
    QTRY_COMPARE(f.copied.size(), 2);
    // The runner sent "b" before "a", and the copied receipt has them the other way round, so its
    // keys are sorted.
    QVERIFY(f.copied.last().indexOf(u"\"a\"") < f.copied.last().indexOf(u"\"b\""));
    // A share reply without its token copies nothing, and says so.
    f.runner.server.route("POST", "/api/runs/r1/share", FakeResponse::json(R"({"url":"http://x"})"));
    pane.createShareButton()->click();
    QTRY_COMPARE(
        pane.model().error().value_or(ShownText()), QStringLiteral("The runner's reply couldn't be read."));
    // The failed share adds no copy: the list still holds the first link and the receipt.
    QCOMPARE(f.copied.size(), 2);
}

// The class with Q_OBJECT is defined in a .cpp, so the code moc makes for it has to be included
// below, after the class.
PELORIN_TEST(tst_RunCollaborate)
#include "tst_RunCollaborate.moc"
