#include "Agent/AgentPanel.h"
#include "Agent/AgentTranscriptModel.h"
#include "AppFixture.h"
#include "InstantAgent.h"
#include "TestRegistry.h"
#include "Widgets/LazyRowList.h"

#include <QScrollBar>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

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
        panel.resize(420, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        LazyRowList *list = panel.list();
        list->layoutNow();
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
};

PELORIN_TEST(tst_AgentPanel)
#include "tst_AgentPanel.moc"
