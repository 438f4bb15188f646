#include "ScreenPaints.h"
#include "TestRegistry.h"
#include "Widgets/ChatText.h"
#include "Widgets/LazyRowList.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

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

// A row of `buttons` push buttons under its text (none: the row has nothing to focus), 40 pixels
// tall at least.
QWidget *keyRow(const QString &text, int buttons, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(text));
    for (int i = 0; i < buttons; ++i)
        column->addWidget(new QPushButton(text + u" button "_s + QString::number(i)));
    row->setMinimumHeight(40);
    return row;
}

// A line before the list, the list, a line after it: the places Tab leaves the list for.
struct KeyWindow
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    LazyRowList *list = new LazyRowList(&window);
    QLineEdit *after = new QLineEdit(&window);
    QStringListModel model;

    KeyWindow(int rows, int buttons, bool followsEnd)
    {
        QStringList texts;
        for (int row = 0; row < rows; ++row)
            texts << u"row %1"_s.arg(row);
        model.setStringList(texts);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(before);
        column->addWidget(list, 1);
        column->addWidget(after);
        list->setFollowsEnd(followsEnd);
        list->setModel(&model, [this, buttons](int row, QWidget *parent) {
            return keyRow(model.index(row).data().toString(), buttons, parent);
        });
        window.resize(320, 420);
    }

    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        list->layoutNow();
        return true;
    }

    QWidget *focus() const { return QApplication::focusWidget(); }
    int row() const { return list->focusedRow(); }
    // The focus widget lies wholly in the list's view.
    bool focusInView() const
    {
        QWidget *widget = focus();
        const QRect at(widget->mapTo(list->viewport(), QPoint(0, 0)), widget->size());
        return list->viewport()->rect().contains(at);
    }
    QString where() const
    {
        const QWidget *widget = focus();
        const QRect at
            = widget ? QRect(widget->mapTo(list->viewport(), QPoint(0, 0)), widget->size()) : QRect();
        return u"focus on %1 in row %2 at %3,%4 %5x%6 of a view %7 high, scrolled %8 of %9"_s
            .arg(widget ? widget->metaObject()->className() : "nothing")
            .arg(row())
            .arg(at.x())
            .arg(at.y())
            .arg(at.width())
            .arg(at.height())
            .arg(list->viewport()->height())
            .arg(list->verticalScrollBar()->value())
            .arg(list->verticalScrollBar()->maximum());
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
            // One pass paints the whole window: once the growing row has painted at its new height, all
            // has.
            QTRY_VERIFY(paints.paintedAtItsSize(growing->viewport()));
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

    // Tab goes through every stop of every row, in order, building the rows below the view as it
    // comes to them and showing each; Shift+Tab goes back the same way; out of the last or first
    // row it leaves the list for what follows or precedes it. A row without a stop takes the focus
    // itself.
    void tabAndShiftTabReachEveryRow_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("followsEnd");
        QTest::newRow("two buttons a row, from the start") << 2 << false;
        QTest::newRow("rows without a stop, from the start") << 0 << false;
        QTest::newRow("one button a row, opened at the end") << 1 << true;
    }

    void tabAndShiftTabReachEveryRow()
    {
        QFETCH(int, buttons);
        QFETCH(bool, followsEnd);
        constexpr int rows = 60;
        KeyWindow w(rows, buttons, followsEnd);
        QVERIFY(w.show());
        QVERIFY(w.list->builtCount() < rows / 2);
        const int stops = std::max(buttons, 1);

        // In from the line before: the first row in view.
        w.before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.before, Qt::Key_Tab);
        const int first = w.row();
        QVERIFY2(first >= 0, qPrintable(w.where()));
        QVERIFY(w.focusInView());
        w.list->focusRow(0);
        QCOMPARE(w.row(), 0);
        QVERIFY(w.focusInView());

        QList<int> visited { 0 };
        for (int step = 1; step < rows * stops; ++step) {
            QTest::keyClick(w.focus(), Qt::Key_Tab);
            QVERIFY2(w.row() >= 0, qPrintable(u"step %1: %2"_s.arg(step).arg(w.where())));
            QVERIFY2(w.focusInView(), qPrintable(u"step %1: %2"_s.arg(step).arg(w.where())));
            visited << w.row();
        }
        QList<int> expected;
        for (int row = 0; row < rows; ++row)
            for (int stop = 0; stop < stops; ++stop)
                expected << row;
        QCOMPARE(visited, expected);
        if (buttons > 0)
            QCOMPARE(w.focus(), w.list->widgetAt(rows - 1)->findChildren<QPushButton *>().last());
        QVERIFY(w.list->builtCount() < rows / 2); // rows left behind went
        QTest::keyClick(w.focus(), Qt::Key_Tab);
        QCOMPARE(w.focus(), w.after);

        QTest::keyClick(w.after, Qt::Key_Backtab);
        QCOMPARE(w.row(), rows - 1);
        for (int step = rows * stops - 2; step >= 0; --step) {
            QTest::keyClick(w.focus(), Qt::Key_Backtab);
            QVERIFY2(w.focusInView(), qPrintable(u"back to step %1: %2"_s.arg(step).arg(w.where())));
            QCOMPARE(w.row(), expected[step]);
        }
        QTest::keyClick(w.focus(), Qt::Key_Backtab);
        QCOMPARE(w.focus(), w.before);
    }

    // Home and End go to the first and last row, Page Down and Page Up a view's height at a time
    // until the last or first row; also from a text row that takes Home and End for itself.
    void homeEndAndPageKeysMoveThroughTheRows()
    {
        constexpr int rows = 80;
        KeyWindow w(rows, 1, false);
        QVERIFY(w.show());
        w.list->focusRow(3);
        QTest::keyClick(w.focus(), Qt::Key_End);
        QCOMPARE(w.row(), rows - 1);
        QVERIFY2(w.focusInView(), qPrintable(w.where()));
        QTest::keyClick(w.focus(), Qt::Key_Home);
        QCOMPARE(w.row(), 0);
        QVERIFY(w.focusInView());
        QCOMPARE(w.list->verticalScrollBar()->value(), 0);

        QList<int> down { 0 };
        while (down.last() != rows - 1 && down.size() < rows) {
            QTest::keyClick(w.focus(), Qt::Key_PageDown);
            QVERIFY2(w.focusInView(), qPrintable(w.where()));
            down << w.row();
        }
        QCOMPARE(down.last(), rows - 1);
        QVERIFY(std::is_sorted(down.cbegin(), down.cend()));
        // A page moves several rows, not one.
        QVERIFY2(down.size() < rows / 3, qPrintable(QString::number(down.size())));
        QList<int> up { rows - 1 };
        while (up.last() != 0 && up.size() < rows) {
            QTest::keyClick(w.focus(), Qt::Key_PageUp);
            QVERIFY2(w.focusInView(), qPrintable(w.where()));
            up << w.row();
        }
        QCOMPARE(up.last(), 0);

        // A selectable text takes Home and End itself; here they still move between rows. A reply
        // taller than the view keeps the focus while Page Down shows it a page at a time.
        QStringList lines(50, u"a line of text"_s);
        lines[1] = QStringList(80, u"a line of a long reply"_s).join(u'\n');
        QStringListModel texts(lines);
        LazyRowList list;
        list.setFollowsEnd(false);
        list.setModel(&texts, [&](int row, QWidget *parent) {
            return lazyRowText(texts.index(row).data().toString(), parent);
        });
        list.resize(300, 300);
        list.show();
        QApplication::setActiveWindow(&list);
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.focusRow(0);
        QVERIFY(qobject_cast<ChatText *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(list.focusedRow(), 49);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(list.focusedRow(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(list.focusedRow(), 1);
        QVERIFY(list.widgetAt(1)->height() > 3 * list.viewport()->height());
        QList<int> tops;
        while (list.focusedRow() == 1 && tops.size() < 20) {
            tops << list.widgetAt(1)->y();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        }
        QCOMPARE(list.focusedRow(), 2);
        QVERIFY2(tops.size() >= 3, qPrintable(QString::number(tops.size())));
        QVERIFY(std::is_sorted(tops.crbegin(), tops.crend())); // the reply moved up a page each time
    }

    // A row that takes the focus any other way (a click, the program) comes into view; the row
    // holding the focus stays built when the view scrolls far from it, and one removed while it
    // holds the focus hands it to the list, which moves nowhere.
    void rowTakingFocusComesIntoViewAndStaysBuilt()
    {
        KeyWindow w(80, 1, false);
        QVERIFY(w.show());
        // Rows a short scroll back leaves below the view stay built.
        w.list->verticalScrollBar()->setValue(w.list->viewport()->height() / 2);
        w.list->layoutNow();
        w.list->verticalScrollBar()->setValue(0);
        w.list->layoutNow();
        int below = -1;
        for (int row = 0; row < 80 && below < 0; ++row)
            if (QWidget *widget = w.list->widgetAt(row);
                widget && widget->y() >= w.list->viewport()->height())
                below = row;
        QVERIFY(below > 0);
        w.list->widgetAt(below)->findChild<QPushButton *>()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(w.row(), below);
        QVERIFY(w.focusInView());

        QPointer<QWidget> held = w.list->widgetAt(below);
        QScrollBar *bar = w.list->verticalScrollBar();
        bar->setValue(bar->maximum());
        w.list->layoutNow();
        QVERIFY(held);
        QCOMPARE(w.list->widgetAt(below), held.data());
        QCOMPARE(w.row(), below);

        // Out of view above: what is in view moves up by the row at most, toward no other row.
        const int value = bar->value();
        const int removed = held->height() + 12;
        w.model.removeRows(below, 1);
        w.list->layoutNow();
        QCOMPARE(w.focus(), w.list);
        QVERIFY2(bar->value() >= value - removed, qPrintable(u"%1 -> %2"_s.arg(value).arg(bar->value())));
    }

    // An accessible client sees one item per row, built or not, named by the model's text until
    // its row is built; the count follows the model, and the focused row says so.
    void accessibleClientLearnsEveryRow()
    {
        KeyWindow w(120, 1, false);
        QVERIFY(w.show());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.list);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 120);
        QAccessibleInterface *last = list->child(119);
        QVERIFY(last);
        QCOMPARE(last->role(), QAccessible::ListItem);
        QCOMPARE(last->text(QAccessible::Name), u"row 119"_s);
        QVERIFY(last->state().offscreen);
        QCOMPARE(last->parent(), list);
        QCOMPARE(list->indexOfChild(last), 119);

        w.model.insertRows(0, 5);
        QCOMPARE(list->childCount(), 125);
        QCOMPARE(list->child(124)->text(QAccessible::Name), u"row 119"_s);
        // The client asks for an item's focus: its row is built, shown and focused.
        QAccessibleInterface *item = list->child(110);
        item->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(w.row(), 110);
        QVERIFY(w.focusInView());
        QVERIFY(list->child(110)->state().focused);
        QCOMPARE(list->focusChild(), list->child(110));
        QCOMPARE(list->child(110)->childCount(), 1);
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
