#include "AppModel/ErrorRoute.h"
#include "Shared/NavPath.h"
#include "TestRegistry.h"
#include "Widgets/NavStack.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

class tst_NavStack : public QObject
{
    Q_OBJECT

    static QString shown(NavStack &stack)
    {
        auto *label = qobject_cast<QLabel *>(stack.currentWidget());
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    // Each step changes the path and names the page that must show and how many pages were made in all.
    void pushPopReplaceKeepPagesBeneathAlive()
    {
        NavPath path;
        int made = 0;
        NavStack stack(path, new QLabel(u"root"_qs), [&](const QVariant &route) {
            ++made;
            return new QLabel(route.toString());
        });
        QCOMPARE(shown(stack), u"root"_qs);

        path.push(u"a"_qs);
        QPointer<QWidget> a = stack.page(0);
        path.push(u"b"_qs);
        QCOMPARE(shown(stack), u"b"_qs);
        path.push(u"b"_qs); // already on top
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(made, 2);

        path.pop();
        QCOMPARE(shown(stack), u"a"_qs);
        QCOMPARE(stack.page(0), a.data()); // the page beneath was kept, not made again
        QCOMPARE(made, 2);

        path.replaceTop(u"c"_qs);
        QCOMPARE(shown(stack), u"c"_qs);
        QCOMPARE(made, 3);
        QTRY_VERIFY(a.isNull()); // a replaced page goes

        path.setRoutes({ u"c"_qs, u"d"_qs, u"e"_qs });
        QCOMPARE(made, 5); // "c" stays
        path.setRoutes({ u"x"_qs, u"d"_qs });
        QCOMPARE(made, 7); // a changed route remakes it and everything above
        QCOMPARE(shown(stack), u"d"_qs);

        // A restated route keeps its page, and the pages above it.
        QPointer<QWidget> x = stack.page(0);
        QSignalSpy changed(&path, &NavPath::changed);
        path.restate(0, u"y"_qs);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(path.routes(), (QVariantList { u"y"_qs, u"d"_qs }));
        QCOMPARE(stack.page(0), x.data());
        QCOMPARE(made, 7);
        path.setRoutes({ u"y"_qs, u"d"_qs, u"f"_qs });
        QCOMPARE(made, 8); // "y" is known as shown
        path.restate(3, u"z"_qs); // out of range
        QCOMPARE(changed.size(), 2);

        path.popToRoot();
        QCOMPARE(shown(stack), u"root"_qs);
        QCOMPARE(stack.depth(), 0);
        path.pop(); // nothing to pop
        QCOMPARE(shown(stack), u"root"_qs);
    }

    void topChangedFiresOnlyWhenTheTopPageChanges()
    {
        NavPath path;
        NavStack stack(path, new QLabel(u"root"_qs), [](const QVariant &route) {
            return route.toString() == u"unknown" ? nullptr : new QLabel(route.toString());
        });
        QSignalSpy top(&stack, &NavStack::topChanged);
        path.push(u"a"_qs);
        path.setRoutes({ u"a"_qs });
        QCOMPARE(top.size(), 1);
        path.push(u"unknown"_qs); // an unknown route shows an empty page, never a crash
        QCOMPARE(top.size(), 2);
        QVERIFY(shown(stack).isEmpty());
    }

    void errorRoutesCompareByGroup()
    {
        NavPath path;
        path.push(QVariant::fromValue(ErrorRoute { 7 }));
        path.push(QVariant::fromValue(ErrorRoute { 7 }));
        QCOMPARE(path.routes().size(), 1);
        path.push(QVariant::fromValue(ErrorRoute { 8 }));
        QCOMPARE(path.routes().size(), 2);
        QCOMPARE(path.top().value<ErrorRoute>().id, 8);
    }
};

PELORIN_TEST(tst_NavStack)
#include "tst_NavStack.moc"
