#include "AppTesting/AppTestCompareModel.h"
#include "AppTesting/AppTestCompareView.h"
#include "AppTesting/AppTestRoute.h"
#include "AppTestingFixture.h"
#include "Shared/NavPath.h"
#include "TestRegistry.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

const QString compareKey = u"GET /api/app-testing/runs/compare"_s;

QStringList shownTexts(QWidget &root)
{
    QStringList texts;
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (Capsule *badge : root.findChildren<Capsule *>()) {
        if (badge->isVisibleTo(&root))
            texts.append(badge->text());
    }
    return texts;
}

} // namespace

class tst_AppTestCompareView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replyShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("empty object: default cards, empty lists")
            << QByteArray("{}")
            << QStringList { u"Before"_s, u"After"_s, u"Pending"_s, u"\u2014"_s, u"Newly failing (0)"_s,
                   u"Newly passing (0)"_s, u"Unchanged (0)"_s, u"None"_s }
            << QStringList {};
        QTest::newRow("no total: no rate; 7 of 8")
            << QByteArray("{\"runA\":{\"status\":\"passed\",\"scenariosPassed\":3},"
                          "\"runB\":{\"status\":\"failed\",\"scenariosTotal\":8,\"scenariosPassed\":7}}")
            << QStringList { u"Passed"_s, u"Failed"_s, u"88%"_s } << QStringList { u"38%"_s };
        QTest::newRow("scalars become rows, null dropped; an object is no list")
            << QByteArray("{\"newlyFailing\":[\"Checkout\",42,null],\"stable\":{\"a\":1}}")
            << QStringList { u"Newly failing (2)"_s, u"Checkout"_s, u"42"_s, u"Unchanged (0)"_s }
            << QStringList { u"Newly failing (3)"_s };
        QTest::newRow("a bare array loads as defaults")
            << QByteArray("[1,2]") << QStringList { u"Before"_s, u"Newly passing (0)"_s } << QStringList {};
    }

    void replyShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        Test::AppTestingFixture f;
        f.reply(compareKey, reply);
        f.makeReady();
        NavPath path;
        std::unique_ptr<AppTestCompareView> view(
            AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->showing(), 2);
        const QStringList texts = shownTexts(*view);
        for (const QString &text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text + u" in "_s + texts.join(u'|')));
        for (const QString &text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(text));
    }

    void cardsOpenTheRunsThePageWasGiven()
    {
        Test::AppTestingFixture f;
        f.reply(compareKey, R"({"runA":{"id":"other"},"runB":{"id":"elsewhere"}})");
        f.makeReady();
        NavPath path;
        path.push(AppTestRoute::compare(u"p1"_s, u"a/1"_s, u"b"_s).toVariant());
        std::unique_ptr<AppTestCompareView> view(
            AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
        view->resize(740, 600);
        view->show();
        QTRY_COMPARE(view->showing(), 2);
        // The ids go as query items, so "a/1" stays one value.
        const Test::FakeRequest sent = f.runner.requests().last();
        QCOMPARE(sent.query,
            (QList<std::pair<QString, QString>> { { u"runA"_s, u"a/1"_s }, { u"runB"_s, u"b"_s } }));
        QList<CardFrame *> cards;
        for (CardFrame *card : view->findChildren<CardFrame *>()) {
            if (card->toolTip() == u"Open this run")
                cards.append(card);
        }
        QCOMPARE(cards.size(), 2);
        QTest::mouseClick(cards[1], Qt::LeftButton);
        QCOMPARE(path.routes().size(), 2);
        QCOMPARE(AppTestRoute::fromVariant(path.routes().last()), AppTestRoute::run(u"b"_s));
        QTest::mouseClick(cards[0], Qt::LeftButton);
        QCOMPARE(AppTestRoute::fromVariant(path.routes().last()), AppTestRoute::run(u"a/1"_s));
        // A 700-wide column stacks the two lists.
        QWidget *failing = nullptr;
        QWidget *passing = nullptr;
        for (SectionCard *card : view->findChildren<SectionCard *>()) {
            const QStringList texts = shownTexts(*card);
            if (texts.contains(u"Newly failing (0)"_s))
                failing = card;
            if (texts.contains(u"Newly passing (0)"_s))
                passing = card;
        }
        QVERIFY(failing && passing);
        QTRY_VERIFY(passing->geometry().top() > failing->geometry().bottom());
        view->resize(1280, 820);
        QTRY_COMPARE(passing->geometry().top(), failing->geometry().top());
    }

    void failuresAndReloads()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        f.reply(compareKey, R"({"error":"Run not found"})", 404);
        NavPath path;
        std::unique_ptr<AppTestCompareView> view(
            AppTestCompareView::make(*f.model, u"p1"_s, u"a/1"_s, u"b"_s, path));
        view->show();
        QTRY_COMPARE(view->showing(), 1);
        QCOMPARE(view->failureView()->message(), u"Run not found"_s);
        f.held.insert(compareKey);
        QPushButton *retry = nullptr;
        for (QPushButton *button : view->findChildren<QPushButton *>()) {
            if (button->text() == u"Try Again")
                retry = button;
        }
        QVERIFY(retry);
        retry->click();
        QTRY_COMPARE(view->showing(), 0);
        QTRY_VERIFY(f.isHeld(compareKey));
        QVERIFY(f.release(compareKey, R"({"stable":["Login"]})"));
        QTRY_COMPARE(view->showing(), 2);
        QVERIFY(shownTexts(*view).contains(u"Login"_s));
        // Coming back on screen reloads, showing the spinner rather than the old comparison.
        view->hide();
        view->show();
        QTRY_COMPARE(view->showing(), 0);
        QTRY_VERIFY(f.isHeld(compareKey));
    }
};

PELORIN_TEST(tst_AppTestCompareView)
#include "tst_AppTestCompareView.moc"
