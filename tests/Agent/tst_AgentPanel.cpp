#include "Agent/AgentMessageViews.h"
#include "Agent/AgentPanel.h"
#include "Agent/AgentTranscriptModel.h"
#include "AppFixture.h"
#include "InstantAgent.h"
#include "TestRegistry.h"
#include "Widgets/LazyRowList.h"

#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTest>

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

} // namespace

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
        QSet<QWidget *> widgets;
        QScrollBar *bar = list->verticalScrollBar();
        do {
            bar->setValue(bar->value() - bar->pageStep());
            list->layoutNow();
            for (int row = 0; row < panel.transcript().rowCount(); ++row) {
                QWidget *widget = list->widgetAt(row);
                if (!widget || panel.transcript().kind(row) != AgentTranscriptModel::Kind::Message)
                    continue;
                widgets.insert(widget);
                const AgentMessage &message = store.messages().at(panel.transcript().messageIndex(row));
                if (message.role == AgentMessage::Role::User) {
                    const QLabel *bubble = widget->findChild<QLabel *>();
                    QVERIFY(bubble);
                    QCOMPARE(bubble->text(), message.text());
                    continue;
                }
                const QList<AgentMarkdownText *> texts = widget->findChildren<AgentMarkdownText *>();
                QCOMPARE(texts.size(), 1);
                QCOMPARE(texts.constFirst()->markdown(), message.text());
                QCOMPARE(texts.constFirst()->toPlainText().section(u'\n', 0, 0),
                    message.text().section(u'\n', 0, 0).mid(3));
            }
        } while (bar->value() > 0);
        Test::saveShot(panel, u"agent-panel-scrolled-to-top"_s);
        QVERIFY(list->widgetAt(1));
        QVERIFY2(widgets.size() < 120, qPrintable(QString::number(widgets.size())));
    }
};

PELORIN_TEST(tst_AgentPanel)
#include "tst_AgentPanel.moc"
