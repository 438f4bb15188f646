#include "TestRegistry.h"
#include "Widgets/ChatText.h"
#include "Widgets/LazyRowList.h"

#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTextCursor>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Where each widget was asked to paint since the last reset.
struct LazyRowPaints : QObject
{
    QHash<QObject *, QRegion> painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A row's text goes on from what it shows, as a streamed reply does: only the tail is written.
bool lazyRowAppend(QWidget *widget, const QString &text)
{
    auto *view = qobject_cast<ChatText *>(widget);
    if (!view)
        return false;
    const QString shown = view->toPlainText();
    if (!text.startsWith(shown))
        return false;
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text.mid(shown.size()));
    view->documentWritten();
    return true;
}

// What is on screen: the window's backing store, as the last paints and scrolls left it.
QImage lazyRowOnScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same window painted afresh, every pixel.
QImage lazyRowRepainted(QWidget &window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_LazyRowList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowGrowingAtTheHeldEndLooksAsRepaintedAndLeavesRowsAboveAlone_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void rowGrowingAtTheHeldEndLooksAsRepaintedAndLeavesRowsAboveAlone()
    {
        QFETCH(bool, dark);
        QStringList texts;
        for (int row = 0; row < 12; ++row)
            texts << u"Row %1\nsecond line of row %1"_s.arg(row);
        texts.last() += u"\nthird line\nfourth line\nfifth line"_s;
        QStringListModel model(texts);
        LazyRowList list;
        QPalette palette = list.palette();
        if (dark) {
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
            palette.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
        }
        list.setPalette(palette);
        list.setModel(
            &model,
            [&](int row, QWidget *parent) {
                auto *view = new ChatText(parent);
                view->setPlainText(model.index(row).data().toString());
                view->documentWritten();
                return view;
            },
            [&](QWidget *widget, int row) {
                return lazyRowAppend(widget, model.index(row).data().toString());
            });
        list.resize(320, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.layoutNow();
        // The rows overflow: the scroll bar comes in and narrows the rows once, before the growth.
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        list.layoutNow();
        QTRY_COMPARE(lazyRowOnScreen(list), lazyRowRepainted(list));

        const int last = int(texts.size()) - 1;
        LazyRowPaints paints;
        QList<QWidget *> above;
        for (int row = 0; row < last; ++row) {
            if (QWidget *widget = list.widgetAt(row); widget && widget->isVisible())
                above << widget << static_cast<ChatText *>(widget)->viewport();
        }
        QVERIFY(above.size() >= 4); // the fixture shows rows above the growing one
        auto *growing = qobject_cast<ChatText *>(list.widgetAt(last));
        QVERIFY(growing);
        for (QWidget *widget : std::as_const(above))
            widget->installEventFilter(&paints);
        growing->viewport()->installEventFilter(&paints);

        // Long enough that the first rows go out of reach above while the others move up.
        for (int step = 1; step <= 16; ++step) {
            const int before = growing->height();
            texts[last] += u"\nline %1 of the growing reply, long enough to wrap at this width"_s.arg(step);
            model.setData(model.index(last), texts[last]);
            QTRY_VERIFY(growing->height() > before);
            // One pass paints the whole window: once the growing row has painted, all has.
            QTRY_VERIFY(!paints.painted.value(growing->viewport()).isEmpty());
            QVERIFY(list.isAtEnd());
            QCOMPARE(growing->geometry().bottom(), list.viewport()->height() - 16 - 1);
            // The rows above moved as pixels; the growing row painted what it gained, not all of it.
            for (QWidget *widget : std::as_const(above))
                QVERIFY2(paints.painted.value(widget).isEmpty(), qPrintable(u"step %1"_s.arg(step)));
            const QRect painted = paints.painted.value(growing->viewport()).boundingRect();
            QVERIFY(!painted.isEmpty());
            // From the line the new one was joined to (wrapped in two at most).
            QVERIFY2(painted.top() >= before - 3 * growing->fontMetrics().lineSpacing(),
                qPrintable(u"step %1: painted from %2 of %3"_s.arg(step).arg(painted.top()).arg(before)));
            // Grabbing paints every widget afresh: what it paints is not counted.
            QCOMPARE(lazyRowOnScreen(list), lazyRowRepainted(list));
            paints.painted.clear();
        }
        // A new width wraps every text anew: rows that keep their top left still paint it all.
        for (const int width : { 260, 380 }) {
            list.resize(width, 300);
            list.layoutNow();
            QTRY_COMPARE(lazyRowOnScreen(list), lazyRowRepainted(list));
        }
    }
};

PELORIN_TEST(tst_LazyRowList)
#include "tst_LazyRowList.moc"
