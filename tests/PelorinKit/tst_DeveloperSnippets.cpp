// The developer page's texts, and the assistant prompt with the integration guide downloaded from
// the fake cloud.
#include "FakeCloud.h"
#include "TestRegistry.h"

#include "PelorinKit/DeveloperSnippets.h"

#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

// Qt Test runs the private slots one after another. Two of them start a coroutine and hold it with
// QCoro::waitFor, which keeps the event loop turning until the result is there; the others compare
// plain strings.
class tst_DeveloperSnippets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snippetsUseTheOriginAndTheKey()
    {
        // This origin ends in a slash and keeps it, so the tag shows two slashes before "api". The
        // curl case uses an origin without one and gets a single slash.
        const QUrl origin(u"https://cloud.example.com/"_s);
        QCOMPARE(DeveloperSnippets::websiteTag(origin, u"pl_ingest_abc"_s),
            u"<script defer src=\"https://cloud.example.com//api/v1/sdk.js\" data-key=\"pl_ingest_abc\"></script>"_s);
        const QStringList curl
            = DeveloperSnippets::curl(QUrl(u"https://c.example"_s), u"pl_ingest_abc"_s).split(u'\n');
        // The size is checked before the lines are read by index: a failing QCOMPARE leaves the
        // slot at once, so at(6) is never asked of a shorter list.
        QCOMPARE(curl.size(), 7);
        QCOMPARE(curl.at(0), u"curl -X POST https://c.example/api/v1/ingest \\"_s);
        QCOMPARE(curl.at(1), u"  -H \"Authorization: Bearer pl_ingest_abc\" \\"_s);
        QVERIFY(curl.at(6).endsWith(u"]}'"_s));
        QCOMPARE(DeveloperResource::all().size(), 4);
        QCOMPARE(DeveloperSnippets::limits().first().second, u"1,000"_s);
    }

    // The key comes from the cloud; in what the user pastes it stays one quoted value.
    void aKeyCannotBreakOutOfItsQuotes()
    {
        const QUrl origin(u"https://c.example"_s);
        // Holds the characters that are special inside a shell's double quotes (quote, dollar,
        // backtick, backslash) and those special in HTML (quote, less-than, ampersand), so one key
        // exercises both ways of escaping.
        const QString hostile = u"k\"$(rm -rf ~)`id`\\<b>&"_s;
        // The shell form puts a backslash before the quote, dollar, backticks and backslash. The
        // characters <, > and & are literal inside double quotes and stay as they are.
        QCOMPARE(DeveloperSnippets::curl(origin, hostile).split(u'\n').at(1),
            u"  -H \"Authorization: Bearer k\\\"\\$(rm -rf ~)\\`id\\`\\\\<b>&\" \\"_s);
        // The attribute form needs entities instead: the quote, less-than sign and ampersand
        // change, while the dollar, backticks and backslash mean nothing in HTML and pass through.
        QVERIFY(DeveloperSnippets::websiteTag(origin, hostile)
                    .contains(u"data-key=\"k&quot;$(rm -rf ~)`id`\\&lt;b>&amp;\""_s));
    }

    void promptMentionsTheKeyOnlyWhenGiven()
    {
        const QUrl origin(u"https://c.example"_s);
        const QString with = DeveloperSnippets::aiPrompt(origin, u"Shop"_s, u"pl_ingest_abc"_s);
        // Without a key the prompt must tell the assistant to ask for it; the checks below make
        // sure that neither wording leaks into the other case.
        const QString without = DeveloperSnippets::aiPrompt(origin, u"Shop"_s, std::nullopt);
        QCOMPARE(with.split(u'\n').size(), 7);
        QVERIFY(
            with.startsWith(u"Integrate Pelorin usage metrics into this codebase for my app \"Shop\"."_s));
        QVERIFY(with.contains(u"Ingest key: pl_ingest_abc \u2014 put it"_s));
        QVERIFY(!with.contains(u"ask me for it"_s));
        QVERIFY(!without.contains(u"Ingest key:"_s));
        QVERIFY(without.contains(
            u"https://c.example/api/v1/docs.md and follow its \"Checklist for AI assistants\""_s));
    }

    // Runs before guideDownload, which is then called once for each row. A status of 0 or more
    // means refusal, with that number in the error.
    void guideDownload_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("status"); // -1: accepted
        // The placeholder stands twice, so replacing just the first one would fail the check on
        // the ending.
        const QByteArray guide = "# Guide\nKey: pl_ingest_YOUR_KEY, again pl_ingest_YOUR_KEY\n";
        QTest::newRow("markdown with a charset")
            << FakeResponse::text(guide, 200, "text/markdown; charset=utf-8") << -1;
        QTest::newRow("plain text in mixed case") << FakeResponse::text(guide, 200, "Text/Plain") << -1;
        // A wrong content type is refused although the server answered 200, and the error still
        // carries that 200.
        QTest::newRow("html") << FakeResponse::text("<html></html>", 200, "text/html") << 200;
        QTest::newRow("no content type")
            << FakeResponse::text(guide, 200, "").withHeader("X-None", "1") << 200;
        QTest::newRow("not found") << FakeResponse::text("gone", 404, "text/plain") << 404;
        QTest::newRow("empty file") << FakeResponse::text("", 200, "text/markdown") << 200;
        // The byte 0xFF cannot occur in UTF-8, so the text is refused despite its accepted type.
        QTest::newRow("not UTF-8") << FakeResponse::text("\xff\xfe\x00", 200, "text/plain") << 200;
    }

    void guideDownload()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, status);
        FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", u"/api/v1/docs.md"_s, answer);
        const QUrl origin(server.baseUrl());

        const auto result
            = QCoro::waitFor(DeveloperSnippets::aiPromptWithDocs(origin, u"Shop"_s, u"pl_ingest_real"_s));
        // The key belongs in the finished text and not in the request. This stands before the
        // branch, so refused answers are checked too.
        QVERIFY(!server.lastRequest().hasHeader("authorization"));
        if (status >= 0) {
            QVERIFY(!result);
            QCOMPARE(result.error(), CloudError::server(status, u"Couldn't load docs.md"_s));
            return;
        }
        QVERIFY(result);
        // The prompt comes first, unchanged, then a rule between blank lines, then the guide.
        QVERIFY(result->startsWith(
            DeveloperSnippets::aiPrompt(origin, u"Shop"_s, u"pl_ingest_real"_s) + u"\n\n---\n\n# Guide\n"_s));
        QVERIFY(result->endsWith(u"Key: pl_ingest_real, again pl_ingest_real\n"_s));
    }

    void guideIsNeverFetchedOverPlainHttpFromAfar()
    {
        // No server is started: the refusal has to come as NotSent, without any answer to judge.
        const auto result = QCoro::waitFor(DeveloperSnippets::aiPromptWithDocs(
            QUrl(u"http://cloud.example.com"_s), u"Shop"_s, std::nullopt));
        QVERIFY(!result);
        QCOMPARE(result.error().kind(), CloudError::Kind::NotSent);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included at the end,
// or its meta-object is missing at link time.
PELORIN_TEST(tst_DeveloperSnippets)
#include "tst_DeveloperSnippets.moc"
