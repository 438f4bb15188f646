#include "ScreenPaints.h"
#include "TestRegistry.h"
#include "Widgets/ChatText.h"
#include "Widgets/LazyRowList.h"

#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// A row showing `text`, written at once.
ChatText *lazyRowText(const QString &text, QWidget *parent)
{
    auto *view = new ChatText(parent);
    view->setPlainText(text);
    view->documentWritten();
    return view;
}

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

// A plain row that notes every width it is given and counts its paints.
class WidthNotingRow : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 100, 30 }; }
    QList<int> widths;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
    void resizeEvent(QResizeEvent *event) override
    {
        widths << event->size().width();
        QWidget::resizeEvent(event);
    }
};

} // namespace

class tst_LazyRowList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the rows in view are built, also after the turns that follow; a row a short scroll
    // takes out of view stays built, one a view's height farther goes.
    void buildsOnlyTheRowsInView()
    {
        QStringListModel model(QStringList(400, u"row"_s));
        LazyRowList list;
        list.setModel(&model, [](int, QWidget *parent) { return new WidthNotingRow(parent); });
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.layoutNow();
        const auto built = [&] {
            QList<int> rows;
            for (int row = 0; row < model.rowCount(); ++row)
                if (list.widgetAt(row))
                    rows << row;
            return rows;
        };
        const auto inView = [&] {
            QList<int> rows;
            for (int row : built())
                if (list.widgetAt(row)->geometry().intersects(list.viewport()->rect()))
                    rows << row;
            return rows;
        };
        QVERIFY(built().contains(399));
        QCOMPARE(built(), inView());

        QScrollBar *bar = list.verticalScrollBar();
        const int lastInView = inView().first();
        bar->setValue(bar->value() - 60);
        list.layoutNow();
        QVERIFY(list.widgetAt(399)); // out of view by less than a view's height
        QVERIFY(!inView().contains(399));
        QVERIFY(inView().first() < lastInView);
        bar->setValue(bar->value() - 3 * list.viewport()->height());
        list.layoutNow();
        QVERIFY(!list.widgetAt(399));
        QCOMPARE(built(), inView());
    }

    void rowGrowingAtTheHeldEndLooksAsRepaintedAndMovesRowsAbove_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void rowGrowingAtTheHeldEndLooksAsRepaintedAndMovesRowsAbove()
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
            [&](int row, QWidget *parent) { return lazyRowText(model.index(row).data().toString(), parent); },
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
        QTRY_COMPARE(Test::onScreen(list), Test::repainted(list));

        const int last = int(texts.size()) - 1;
        Test::PaintRecorder paints;
        QList<QPointer<QWidget>> above; // rows that go out of reach meanwhile are deleted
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
            // The rows above moved as pixels; one cut by the top edge may paint the strip it shows.
            for (QWidget *widget : std::as_const(above)) {
                if (!widget)
                    continue;
                QWidget *row = widget->parentWidget() == list.viewport() ? widget : widget->parentWidget();
                if (row->y() >= 0)
                    QVERIFY2(paints.painted.value(widget).isEmpty(), qPrintable(u"step %1"_s.arg(step)));
            }
            // Grabbing paints every widget afresh: what it paints is not counted.
            QCOMPARE(Test::onScreen(list), Test::repainted(list));
            paints.painted.clear();
        }
        // A new width wraps every text anew: rows that keep their top left still paint it all.
        for (const int width : { 260, 380 }) {
            list.resize(width, 300);
            list.layoutNow();
            QTRY_COMPARE(Test::onScreen(list), Test::repainted(list));
        }
    }

    // Rows that overflow the view bring the scroll bar in: the rows are built at the width it leaves
    // them, not at the full width first and then again.
    void rowsOverflowingAreBuiltOnceAtTheWidthBesideTheScrollBar_data()
    {
        QTest::addColumn<bool>("followsEnd");
        QTest::newRow("held end") << true;
        QTest::newRow("start") << false;
    }

    void rowsOverflowingAreBuiltOnceAtTheWidthBesideTheScrollBar()
    {
        QFETCH(bool, followsEnd);
        QStringListModel model;
        LazyRowList list;
        list.setFollowsEnd(followsEnd);
        int made = 0;
        list.setModel(&model, [&](int, QWidget *parent) {
            ++made;
            return new WidthNotingRow(parent);
        });
        list.resize(320, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(!list.verticalScrollBar()->isVisible());

        QStringList rows;
        for (int row = 0; row < 60; ++row)
            rows << QString::number(row);
        model.setStringList(rows);
        list.layoutNow();
        // Later turns (the scroll area's own look at its bar) change nothing.
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        list.layoutNow();
        const int built = list.builtCount();
        QVERIFY(built > 0 && built < 60);
        QCOMPARE(made, built);
        const int width = list.viewport()->width() - 2 * 16;
        for (int row = 0; row < 60; ++row) {
            if (auto *widget = static_cast<WidthNotingRow *>(list.widgetAt(row)))
                QCOMPARE(widget->widths, QList<int> { width });
        }
    }

    // Rows built while a paint is already due (the page that shows them has just come in) are
    // painted in that paint alone, not again in the next.
    void rowsShownWhileAPaintIsDueArePaintedOnce()
    {
        QStringListModel model;
        LazyRowList list;
        list.setFollowsEnd(false);
        QList<QPointer<WidthNotingRow>> made;
        list.setModel(&model, [&](int, QWidget *parent) {
            made << new WidthNotingRow(parent);
            return made.last().data();
        });
        list.resize(320, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QStringList rows;
        for (int row = 0; row < 60; ++row)
            rows << QString::number(row);
        model.setStringList(rows);
        list.viewport()->update();
        const auto inView = [&] {
            QList<WidthNotingRow *> shown;
            for (const QPointer<WidthNotingRow> &row : std::as_const(made)) {
                if (row && row->isVisible() && row->geometry().intersects(list.viewport()->rect()))
                    shown << row.data();
            }
            return shown;
        };
        QTRY_VERIFY(!inView().isEmpty()
            && std::ranges::all_of(inView(), [](WidthNotingRow *row) { return row->paints > 0; }));
        // Whatever was left to post and paint.
        list.layoutNow();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        for (WidthNotingRow *row : inView())
            QCOMPARE(row->paints, 1);
    }

    // A text written on in place at the held end (more words on its last line, a word that no
    // longer fits, a new paragraph, restyled or rewritten words, past the layout's checkpoints):
    // the screen matches a full repaint each time.
    void textChangedInPlaceShowsAsRepainted()
    {
        QStringListModel model({ u"Row 0"_s, u"Row 1"_s, u"Row 2"_s, u"reply"_s });
        const int last = model.rowCount() - 1;
        std::function<void(QTextCursor &)> edit;
        LazyRowList list;
        list.setModel(
            &model,
            [&](int row, QWidget *parent) { return lazyRowText(model.index(row).data().toString(), parent); },
            [&](QWidget *widget, int row) {
                if (row != last)
                    return false;
                auto *view = static_cast<ChatText *>(widget);
                QTextCursor cursor(view->document());
                cursor.beginEditBlock();
                edit(cursor);
                cursor.endEditBlock();
                view->documentWritten();
                return true;
            });
        // The rows keep their width: the scroll bar would otherwise come when the text outgrows the
        // list, on a turn of its own, and a new width lays every line out again.
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list.resize(320, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.layoutNow();
        auto *growing = qobject_cast<ChatText *>(list.widgetAt(last));
        QVERIFY(growing);
        const QTextDocument &document = *growing->document();
        const auto lastLine = [&] {
            const QTextLayout &layout = *document.lastBlock().layout();
            return layout.lineAt(layout.lineCount() - 1);
        };
        const auto append = [&](const QString &text) {
            return [text](QTextCursor &cursor) {
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(text);
            };
        };
        // The last line's first word, in a font small enough to fit on the line above.
        const auto shrinkLastLineStart = [&](QTextCursor &cursor) {
            const int start = document.lastBlock().position() + lastLine().textStart();
            cursor.setPosition(start);
            cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
            QTextCharFormat small;
            small.setFontPointSize(2);
            cursor.mergeCharFormat(small);
        };
        const auto boldEnd = [](QTextCursor &cursor) {
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
        };
        const auto rewriteLastBlocks = [](QTextCursor &cursor) {
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::PreviousBlock);
            cursor.movePosition(QTextCursor::PreviousBlock);
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.insertText(u"\nrewritten paragraph with other words\nand a last one"_s);
        };
        struct Step
        {
            QString name;
            std::function<void(QTextCursor &)> edit;
        };
        const QList<Step> steps {
            { u"words on the last line"_s, append(u" and some more words"_s) },
            { u"words that wrap"_s, append(u" that go on past the width of the row, and on"_s) },
            { u"a word that no longer fits"_s, append(u"wardsandonwardsandonwards"_s) },
            { u"a new paragraph"_s, append(u"\nA new paragraph begins here"_s) },
            { u"a restyled word"_s, boldEnd },
            { u"a word moved up a line"_s, shrinkLastLineStart },
            { u"rewritten paragraphs"_s, rewriteLastBlocks },
            // The layout keeps a checkpoint at the first block more than 2,000 pixels below the last one.
            { u"a paragraph taller than the layout's checkpoints"_s,
                append(u"\n"_s + u"word "_s.repeated(2000)) },
            { u"a paragraph at a checkpoint"_s, append(u"\nA paragraph after it"_s) },
            { u"words after them"_s, append(u" with more words on its end, long enough to wrap once"_s) },
            { u"another paragraph after them"_s, append(u"\nand one more paragraph"_s) },
        };
        Test::PaintRecorder paints;
        growing->viewport()->installEventFilter(&paints);
        QTRY_COMPARE(Test::onScreen(list), Test::repainted(list));
        for (const Step &step : steps) {
            paints.painted.clear();
            const int revision = document.revision();
            edit = step.edit;
            model.setData(model.index(last), step.name);
            QCOMPARE_NE(document.revision(), revision);
            QTRY_VERIFY2(!paints.painted.value(growing->viewport()).isEmpty(), qPrintable(step.name));
            QVERIFY2(list.isAtEnd(), qPrintable(step.name));
            QTRY_VERIFY2(Test::onScreen(list) == Test::repainted(list), qPrintable(step.name));
        }
    }
};

PELORIN_TEST(tst_LazyRowList)
#include "tst_LazyRowList.moc"
