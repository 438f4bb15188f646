/*
 * Drives an agent panel over a chat store and checks what reaches the screen: which rows the lazy
 * list builds, what their labels say, whether texts fit a 320-pixel column and which colours they
 * take. A test fills the store or plugs a paced agent into store.api, and messages flow from there
 * through the store and the transcript model to the list's widgets. Streams run on the event loop,
 * so tests wait with QTRY macros after a send and lay the list out before asking for widgets.
 */
#include "Agent/AgentMessageViews.h"
#include "Agent/AgentPanel.h"
#include "Agent/AgentTranscriptModel.h"
#include "AgentRowShape.h"
#include "AppFixture.h"
#include "InstantAgent.h"
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/LazyRowList.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The panel shown and laid out; its list, or null when it never showed.
LazyRowList *panelShown(AgentPanel &panel)
{
    panel.resize(420, 700);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel))
        return nullptr;
    panel.list()->layoutNow();
    return panel.list();
}

// An agent that streams the given events one turn of the event loop apart, then ends, or fails
// with `end`.
class PacedAgent : public AgentStreaming
{
public:
    explicit PacedAgent(QList<QByteArray> events, std::optional<CloudError> end = std::nullopt)
        : m_events(std::move(events))
        , m_end(std::move(end))
    { }

    // Runs as a coroutine that reads m_events and m_end between suspensions, so the agent must
    // outlive the stream; the tests hold it in a shared_ptr captured by store.api. Cancellation is
    // not looked at.
    QCoro::AsyncGenerator<AgentLine> agentStream(AgentRequest request, CancellationToken cancel) override
    {
        Q_UNUSED(request);
        Q_UNUSED(cancel);
        for (const QByteArray &event : m_events) {
            // Suspending here gives control back to the event loop, so the panel can draw the
            // reply half finished before the next event comes.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            AgentLine data(QString::fromUtf8("data: " + event));
            co_yield std::move(data);
            // In a server-sent event stream an empty line closes the event begun by the data line.
            AgentLine blank(QString {});
            co_yield std::move(blank);
        }
        // The failure takes the place of the closing [DONE] line, as when a connection breaks; the
        // events before it have been delivered.
        if (m_end) {
            AgentLine failed = std::unexpected(*m_end);
            co_yield std::move(failed);
            co_return;
        }
        AgentLine done(u"data: [DONE]"_s);
        co_yield std::move(done);
    }

private:
    QList<QByteArray> m_events;
    std::optional<CloudError> m_end;
};

// The texts of the labels of one transcript row.
QStringList rowTexts(const QWidget *row)
{
    QStringList texts;
    // The search is recursive and takes hidden labels too, so a text found here is held by the row
    // but not necessarily visible.
    for (const QLabel *label : row->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for its
// namesake. The tests share no members.
class tst_AgentPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A long chat builds only the rows near the end, follows new messages while the user is at the
    // end, and stays where the user scrolled to otherwise.
    void longChatIsBuiltNearTheViewAndFollowsTheEnd()
    {
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        // The number is the chat's total, not an addition: 120 messages give 120 rows here, and
        // the later 122 adds two, with the newest at row 121.
        QVERIFY(Test::InstantAgent::fill(store, 120));
        AgentPanel panel(*f.model);
        LazyRowList *list = panelShown(panel);
        QVERIFY(list);
        QCOMPARE(panel.transcript().rowCount(), 120);
        QVERIFY(list->builtCount() < 60);
        QVERIFY(list->widgetAt(119));
        QVERIFY(list->isAtEnd());

        QVERIFY(Test::InstantAgent::fill(store, 122));
        list->layoutNow();
        QVERIFY(list->widgetAt(121));
        QScrollBar *bar = list->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        // Leaving the end stops the following: the two messages added next must neither move the
        // bar from 0 nor get the far-off row 123 built.
        bar->setValue(0);
        list->layoutNow();
        QVERIFY(list->widgetAt(0));
        QVERIFY(Test::InstantAgent::fill(store, 124));
        list->layoutNow();
        QCOMPARE(bar->value(), 0);
        QVERIFY(!list->widgetAt(123));

        // A new chat: the intro alone.
        store.clear();
        list->layoutNow();
        QCOMPARE(panel.transcript().rowCount(), 1);
        QCOMPARE(panel.transcript().kind(0), AgentTranscriptModel::Kind::Intro);
        QVERIFY(list->widgetAt(0));
    }

    // Rows scrolled out of reach are taken over by the rows coming into view, each showing its own
    // message.
    void scrolledRowsShowTheirOwnMessages()
    {
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        QVERIFY(Test::InstantAgent::fill(store, 200));
        AgentPanel panel(*f.model);
        LazyRowList *list = panelShown(panel);
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        // Walks from the end to the top a page at a time, so rows leaving the view can be reused.
        // The bar clamps at its minimum: a step from 50 with a page of 600 lands on 0, and that
        // page is still checked before the loop ends.
        do {
            bar->setValue(bar->value() - bar->pageStep());
            list->layoutNow();
            for (int row = 0; row < panel.transcript().rowCount(); ++row) {
                QWidget *widget = list->widgetAt(row);
                if (!widget || panel.transcript().kind(row) != AgentTranscriptModel::Kind::Message)
                    continue;
                const AgentMessage &message = store.messages().at(panel.transcript().messageIndex(row));
                if (message.role == AgentMessage::Role::User) {
                    const QLabel *bubble = widget->findChild<QLabel *>();
                    QVERIFY(bubble);
                    QCOMPARE(bubble->text(), message.text());
                    continue;
                }
                const QList<AgentMarkdownText *> texts = widget->findChildren<AgentMarkdownText *>();
                // A second text view would be one left over from the message the row showed
                // before.
                QCOMPARE(texts.size(), 1);
                QCOMPARE(texts.constFirst()->markdown(), message.text());
                // The stored source could be right while the drawn document still held an earlier
                // message. The rendered first line has to be the source's first line without its
                // leading three characters, a mark that rendering drops.
                QCOMPARE(texts.constFirst()->toPlainText().section(u'\n', 0, 0),
                    message.text().section(u'\n', 0, 0).mid(3));
            }
        } while (bar->value() > 0);
        Test::saveShot(panel, u"agent-panel-scrolled-to-top"_s);
        QVERIFY(list->widgetAt(1));
    }

    // Each message's row, as the panel kept it through the stream, is the row built for the message.
    void streamedRowsMatchFreshRows()
    {
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        // The tool call opens before the text and gets its output after it, so an earlier part of
        // a shown row changes once later ones have been drawn beneath it.
        QList<QByteArray> events { R"({"type":"start","messageId":"r"})",
            R"({"type":"tool-input-available","toolCallId":"c","toolName":"list_errors","input":{"limit":5}})",
            R"({"type":"text-start","id":"t"})", R"({"type":"text-delta","id":"t","delta":"First line."})" };
        for (int line = 2; line <= 8; ++line)
            events.append(R"({"type":"text-delta","id":"t","delta":"\n\nLine )" + QByteArray::number(line)
                + R"( of the answer."})");
        events.append(R"({"type":"tool-output-available","toolCallId":"c","output":{"count":3}})");
        events.append(R"({"type":"text-end","id":"t"})");
        events.append(R"({"type":"finish"})");
        auto agent = std::make_shared<PacedAgent>(events);
        store.api = [agent]() -> std::shared_ptr<AgentStreaming> { return agent; };
        store.publishInterval = std::chrono::milliseconds(0);
        AgentPanel panel(*f.model);
        LazyRowList *list = panelShown(panel);
        QVERIFY(list);
        QVERIFY(store.send(u"How many errors?"_s));
        QTRY_VERIFY(!store.isBusy());
        list->layoutNow();
        Test::saveShot(panel, u"agent-panel-streamed"_s);
        for (int row = 0; row < panel.transcript().rowCount(); ++row) {
            if (panel.transcript().kind(row) != AgentTranscriptModel::Kind::Message)
                continue;
            QWidget *widget = list->widgetAt(row);
            QVERIFY(widget);
            const qsizetype index = panel.transcript().messageIndex(row);
            AgentMessageRow fresh(store.messages().at(index), store.isStreaming(index), {});
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            // Wrapping depends on width, so the fresh row is settled at the width of the panel's
            // row; otherwise the two could differ for that reason alone.
            Test::settleRow(fresh, widget->width());
            QCOMPARE(Test::describeRow(*widget), Test::describeRow(fresh));
        }
    }

    // The agent's reasoning and the error it ends with are shown as written, never as markup that
    // may swallow what follows a tag.
    void reasoningAndErrorsShowAsWritten()
    {
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        auto agent = std::make_shared<PacedAgent>(QList<QByteArray> { R"({"type":"start","messageId":"r"})",
            R"({"type":"reasoning-start","id":"z"})",
            R"({"type":"reasoning-delta","id":"z","delta":"Read the <title>page</title> and more"})",
            R"({"type":"reasoning-end","id":"z"})", R"({"type":"text-delta","id":"t","delta":"So far"})",
            R"({"type":"error","errorText":"<title>502</title> Bad gateway"})" });
        store.api = [agent]() -> std::shared_ptr<AgentStreaming> { return agent; };
        AgentPanel panel(*f.model);
        LazyRowList *list = panelShown(panel);
        QVERIFY(list);
        QVERIFY(store.send(u"Why?"_s));
        QTRY_VERIFY(store.error());
        list->layoutNow();
        QStringList shown;
        for (int row = 0; row < panel.transcript().rowCount(); ++row) {
            if (QWidget *widget = list->widgetAt(row)) {
                for (const QLabel *label : widget->findChildren<QLabel *>()) {
                    // text() returns the source string whatever the format, so finding the tag is
                    // not enough: the format must be plain, as a label left on Qt's automatic
                    // detection could treat the tag as markup.
                    if (label->text().contains(u"<title>"_s) && label->textFormat() == Qt::PlainText)
                        shown.append(label->text());
                }
            }
        }
        // Sorting makes the comparison independent of row order: '<' comes before 'R', so the two
        // error texts lead and the reasoning is last.
        shown.sort();
        // The error in its card and under the reply it ended.
        QCOMPARE(shown,
            (QStringList { u"<title>502</title> Bad gateway"_s, u"<title>502</title> Bad gateway"_s,
                u"Read the <title>page</title> and more"_s }));
    }

    // A reply the cloud ended with its error shows that error under it, whether the stream then
    // ended or its connection dropped, and still does once the error card is gone.
    void anErroredReplyKeepsTheCloudsText_data()
    {
        QTest::addColumn<bool>("drops");
        QTest::newRow("stream ends") << false;
        QTest::newRow("connection drops after the error") << true;
    }

    void anErroredReplyKeepsTheCloudsText()
    {
        QFETCH(bool, drops);
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        const QString quota = u"Quota reached for this month"_s;
        auto failing = std::make_shared<PacedAgent>(
            QList<QByteArray> { R"({"type":"start","messageId":"r"})",
                R"({"type":"text-delta","id":"t","delta":"So far"})",
                R"({"type":"error","errorText":"Quota reached for this month"})" },
            drops ? std::optional(CloudError::transport(u"The connection was reset"_s)) : std::nullopt);
        store.api = [failing]() -> std::shared_ptr<AgentStreaming> { return failing; };
        AgentPanel panel(*f.model);
        LazyRowList *list = panelShown(panel);
        QVERIFY(list);
        QVERIFY(store.send(u"Why?"_s));
        QTRY_VERIFY(!store.isBusy());
        // When a transport failure follows the error event, the event's text has to win. An absent
        // error becomes an empty text, which fails the comparison.
        QCOMPARE(store.error().value_or(ShownText()), quota);
        list->layoutNow();
        // Looks the reply up by id on each call, because a later exchange may change which widget
        // shows it. Null means the reply is absent or its row is not built.
        const auto replyRow = [&]() -> QWidget * {
            for (int row = 0; row < panel.transcript().rowCount(); ++row) {
                if (panel.transcript().kind(row) == AgentTranscriptModel::Kind::Message
                    && store.messages().at(panel.transcript().messageIndex(row)).id == u"r"_s)
                    return list->widgetAt(row);
            }
            return nullptr;
        };
        QVERIFY(replyRow());
        QVERIFY2(rowTexts(replyRow()).contains(quota), qPrintable(rowTexts(replyRow()).join(u" | "_s)));
        QVERIFY(!rowTexts(replyRow()).contains(u"Interrupted — the connection dropped"_s));

        // A successful second exchange clears the store's error and with it the error card, so the
        // quota text found afterwards must come from the old reply's own state.
        auto answering = std::make_shared<Test::InstantAgent>();
        store.api = [answering]() -> std::shared_ptr<AgentStreaming> { return answering; };
        QVERIFY(store.send(u"And now?"_s));
        QTRY_VERIFY(!store.isBusy());
        QVERIFY(!store.error());
        list->layoutNow();
        QVERIFY(replyRow());
        QVERIFY(rowTexts(replyRow()).contains(quota));
    }

    // The error a reply ends with, a 300-character word and then a long log: its card shows a
    // bounded start that wraps inside the narrowest agent column.
    void aLongErrorKeepsItsCardInsideTheColumn()
    {
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        // 50,301 characters in all. The run of m's is far wider than the 320-pixel panel and has
        // no space to wrap at, so the card needs places to break it.
        const QString error = QString(300, u'm') + u' ' + QString(50'000, u'x');
        auto agent = std::make_shared<PacedAgent>(QList<QByteArray> { R"({"type":"start","messageId":"r"})",
            R"({"type":"text-delta","id":"t","delta":"So far"})",
            QByteArray(R"({"type":"error","errorText":")") + error.toUtf8() + QByteArray(R"("})") });
        store.api = [agent]() -> std::shared_ptr<AgentStreaming> { return agent; };
        AgentPanel panel(*f.model);
        panel.setFixedSize(320, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(store.send(u"Why?"_s));
        QTRY_VERIFY(store.error());
        QWidget *card = nullptr;
        // The card may appear some turns after the store has its error, so the search is repeated
        // along with the visibility test.
        QTRY_VERIFY((card = panel.findChild<QWidget *>(u"agentError"_s)) && card->isVisible());
        QLabel *text = nullptr;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->text().startsWith(u"mmm"_s))
                text = label;
        QVERIFY(text);
        // The allowance is the shown limit, one extra character for each full unbrokenRun
        // characters inside it, and one more.
        QVERIFY2(text->text().size()
                <= OutsideText::shownLimit + OutsideText::shownLimit / OutsideText::unbrokenRun + 1,
            qPrintable(QString::number(text->text().size())));
        const QString wide = Test::tooWide(&panel, 320);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // At the narrowest the window's agent column gets, every suggestion of the introduction reads
    // whole inside its button.
    void suggestionsReadWholeAtTheNarrowest()
    {
        Test::AppFixture f;
        AgentChatStore &store = f.model->agent();
        // The introduction needs an empty chat, and an empty suggestion list would let the loop
        // below pass without checking anything.
        QVERIFY(store.messages().isEmpty() && !store.suggestions().isEmpty());
        AgentPanel panel(*f.model);
        panel.setFixedSize(320, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.list()->layoutNow();
        QCoreApplication::processEvents();
        if (const QByteArray folder = qgetenv("PELORIN_SHOTS"); !folder.isEmpty())
            panel.grab().save(QString::fromLocal8Bit(folder) + u"/agent-panel-suggestions-narrowest.png"_s);
        for (const QString &suggestion : store.suggestions()) {
            QPushButton *button = nullptr;
            // A button may draw the suggestion itself or leave it to a child label and carry it as
            // its accessible name, so either match counts.
            for (QPushButton *candidate : panel.findChildren<QPushButton *>())
                if (candidate->isVisible()
                    && (candidate->text() == suggestion || candidate->accessibleName() == suggestion))
                    button = candidate;
            QVERIFY2(button, qPrintable(suggestion));
            QVERIFY2(button->mapTo(&panel, QPoint(button->width(), 0)).x() <= panel.width(),
                qPrintable(suggestion));
            if (button->text() == suggestion) { // drawn by the button itself: on one line
                // A push button does not wrap its text, so the line plus 20 pixels around it has
                // to fit: a 250-pixel text asks for a button of at least 270.
                QVERIFY2(button->fontMetrics().horizontalAdvance(suggestion) + 20 <= button->width(),
                    qPrintable(suggestion));
                continue;
            }
            auto *text = button->findChild<QLabel *>();
            QVERIFY2(text && text->text() == suggestion, qPrintable(suggestion));
            // heightForWidth() gives the height the wrapped text needs at the label's present
            // width; a lower label would cut off its last lines.
            QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(suggestion));
            QVERIFY2(button->rect().contains(QRect(text->pos(), text->size())), qPrintable(suggestion));
        }
    }

    // The introduction switched from light to dark and back with the panel shown reads as one built
    // in that scheme: each suggestion's text and chip, and the secondary labels above them.
    void introductionFollowsTheScheme()
    {
        Test::AppFixture f;
        // The scheme is shared by the whole application and a failed check returns early, so a
        // scope guard puts light back on that path too.
        const auto restore = qScopeGuard([] { Theme::apply(false); });
        // The colours of what the introduction shows, in the order the panel holds them.
        const auto colours = [](AgentPanel &panel) {
            QStringList seen;
            for (QLabel *label : panel.findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                // A label directly inside a button is a chip's text, so the chip's fill is
                // recorded with it, alpha included: fills that differ in transparency alone do not
                // match.
                const auto *chip = qobject_cast<QPushButton *>(label->parentWidget());
                seen.append(label->text() + u' ' + label->palette().color(label->foregroundRole()).name()
                    + (chip ? u" on "_s + chip->palette().color(QPalette::Button).name(QColor::HexArgb)
                            : QString()));
            }
            return seen;
        };
        const auto shown = [](AgentPanel &panel) {
            panel.setFixedSize(320, 600);
            panel.show();
            panel.list()->layoutNow();
            QCoreApplication::processEvents();
            return QTest::qWaitForWindowExposed(&panel);
        };
        for (const bool dark : { true, false }) {
            // The panel starts in the opposite scheme, so the switch below is a real change: the
            // first pass goes from light to dark, the second from dark to light.
            Theme::apply(!dark);
            AgentPanel panel(*f.model);
            QVERIFY(shown(panel));
            const QStringList before = colours(panel);
            Theme::apply(dark);
            QCoreApplication::processEvents();
            if (const QByteArray folder = qgetenv("PELORIN_SHOTS"); !folder.isEmpty())
                panel.grab().save(QString::fromLocal8Bit(folder) + u"/agent-panel-switched-"_s
                    + (dark ? u"dark"_s : u"light"_s) + u".png"_s);
            AgentPanel fresh(*f.model);
            QVERIFY(shown(fresh));
            const QStringList switched = colours(panel);
            // More entries than suggestions means labels beyond the chips were read too; it also
            // rules out two empty lists passing as equal.
            QVERIFY(switched.size() > f.model->agent().suggestions().size());
            QCOMPARE(switched, colours(fresh));
            // Equality with the fresh panel would also hold if neither followed the scheme, so the
            // colours must have changed as well.
            QVERIFY(switched != before);
            // The chips' text stands out from the window behind them as the window's text does.
            for (QPushButton *chip : panel.findChildren<QPushButton *>()) {
                if (auto *text = chip->findChild<QLabel *>(); text && chip->isVisible())
                    QCOMPARE(text->palette().color(QPalette::WindowText), Theme::primaryLabel());
            }
        }
    }

    // At the narrowest the window's agent column gets, with New Chat beside them, the header's
    // title and subtitle read whole.
    void headerReadsWholeAtItsNarrowest()
    {
        Test::AppFixture f;
        QVERIFY(Test::InstantAgent::fill(f.model->agent(), 2));
        AgentPanel panel(*f.model);
        panel.setFixedSize(320, 600); // as the window's splitter holds it
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        if (const QByteArray folder = qgetenv("PELORIN_SHOTS"); !folder.isEmpty())
            panel.grab().save(QString::fromLocal8Bit(folder) + u"/agent-panel-narrowest.png"_s);
        for (const QString &text : { u"Pelorin Agent"_s, u"Reads your metrics, users and errors"_s }) {
            QLabel *label = nullptr;
            for (QLabel *candidate : panel.findChildren<QLabel *>())
                if (candidate->text() == text)
                    label = candidate;
            QVERIFY2(label, qPrintable(text));
            QVERIFY2(label->mapTo(&panel, QPoint(label->width(), 0)).x() <= panel.width(), qPrintable(text));
            // A wrapping label is cut by height, which may settle some turns after showing, hence
            // the retry. A single-line label is cut by width, so its text must fit the contents
            // rectangle, the part left after margins.
            if (label->wordWrap())
                QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(text));
            else
                QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width(),
                    qPrintable(text));
        }
    }
};

PELORIN_TEST(tst_AgentPanel)
#include "tst_AgentPanel.moc"
