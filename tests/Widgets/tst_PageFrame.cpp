/*
 * Lays out page headers, scrolling columns and tables at chosen sizes and checks the geometry that
 * results. The header geometry tests set the titles, give the frame a width and show it, then
 * measure once the window is exposed, because sizes are not settled before that. Widths that must
 * just fit or just fail to fit a text come from font metrics and size hints, not fixed pixels. The
 * table tests change a model or the view's width and expect the height to follow by itself. Every
 * test builds its own widgets, so their order does not matter.
 */
#include "Shared/Outside.h"
#include "TestRegistry.h"
#include "Widgets/PageFrame.h"
#include "Widgets/TableHeight.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Pelorin;

class tst_PageFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titlesArePlainTextAndTheSubtitleHidesWhenEmpty()
    {
        PageFrame frame(ShownText::ours(QStringLiteral("Apps")), {});
        frame.setTitle(Outside(QStringLiteral("<b>Shop</b>")).shown());
        QCOMPARE(frame.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(frame.subtitleLabel()->textFormat(), Qt::PlainText);
        // isVisible() needs the parents shown as well, so the frame is shown before the subtitle
        // is checked; isHidden() tells of the label's own hiding.
        frame.show();
        QVERIFY(frame.subtitleLabel()->isHidden());
        frame.setSubtitle(ShownText::ours(QStringLiteral("3 apps")));
        QVERIFY(frame.subtitleLabel()->isVisible());
        frame.setSubtitle({});
        QVERIFY(frame.subtitleLabel()->isHidden());
    }

    void backButtonShowsOnlyWhenAskedAndEmitsBack()
    {
        // Made without a parent: the frame takes the control in as a descendant and so deletes it,
        // and nothing here may.
        auto *control = new QToolButton;
        PageFrame frame(ShownText::ours(QStringLiteral("App")), { control });
        QVERIFY(frame.isAncestorOf(control));
        frame.show();
        QVERIFY(frame.backButton()->isHidden());
        frame.setBackVisible(true);
        QSignalSpy back(&frame, &PageFrame::backRequested);
        QTest::mouseClick(frame.backButton(), Qt::LeftButton);
        QCOMPARE(back.size(), 1);
    }

    // Short of room the subtitle wraps and the controls go on to another row at their own widths:
    // none is squeezed, the title stays whole and nothing passes the frame's edge.
    void aNarrowHeaderWrapsInsteadOfSqueezing()
    {
        QList<QPushButton *> controls;
        for (const char *range : { "Last 24 hours", "Last 7 days", "Last 30 days", "Last 90 days" })
            controls.append(new QPushButton(QString::fromLatin1(range)));
        PageFrame frame(ShownText::ours(QStringLiteral("Users & revenue")),
            { controls[0], controls[1], controls[2], controls[3] });
        frame.setSubtitle(ShownText::ours(QStringLiteral(
            "Sign-ups, active users and revenue over the last 30 days against the 30 before")));
        frame.column();
        const int width = 420;
        frame.resize(width, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // True when a widget has at least its preferred width and ends inside the frame.
        // QRect::right() is left + width - 1, so a 100 wide button at x 320 ends at 419 and passes
        // for 420, while one pixel further fails.
        const auto whole = [&](QWidget *widget) {
            const QRect box(widget->mapTo(&frame, QPoint(0, 0)), widget->size());
            return widget->width() >= widget->sizeHint().width() && box.right() < width;
        };
        // Polls because wrapping may need another layout pass after exposure; the checks below
        // then read settled sizes.
        QTRY_VERIFY(std::ranges::all_of(controls, whole));
        QVERIFY(whole(frame.titleLabel()));
        QLabel *subtitle = frame.subtitleLabel();
        QVERIFY(subtitle->mapTo(&frame, QPoint(subtitle->width(), 0)).x() <= width);
        QVERIFY(subtitle->height() >= subtitle->heightForWidth(subtitle->width()));
    }

    // Beside the controls while both fit on one line; short of that the controls take a row of
    // their own under the titles, and the subtitle is given the header's width rather than a sliver
    // beside them. A back button keeps its place before the titles either way.
    void theControlsGoUnderTheTitlesWhenBothDoNotFit_data()
    {
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("back");
        QTest::newRow("squeezed") << false << false;
        QTest::newRow("squeezed, with back") << false << true;
        QTest::newRow("with room") << true << false;
        QTest::newRow("with room and back") << true << true;
    }
    void theControlsGoUnderTheTitlesWhenBothDoNotFit()
    {
        QFETCH(bool, room);
        QFETCH(bool, back);
        QList<QPushButton *> controls;
        for (const char *text : { "1h", "24h", "7d", "30d", "Refresh", "New App", "Open in Browser" })
            controls.append(new QPushButton(QString::fromLatin1(text)));
        PageFrame frame(ShownText::ours(QStringLiteral("Overview")),
            { controls[0], controls[1], controls[2], controls[3], controls[4], controls[5], controls[6] });
        const QString text = QStringLiteral("Aggregated across 2 apps \u00b7 past 24 hours");
        frame.setSubtitle(ShownText::ours(text));
        frame.setBackVisible(back);
        frame.column();
        QLabel *subtitle = frame.subtitleLabel();
        const QFontMetrics metrics(subtitle->font());
        // The test relies on this object name. The box's size hint serves as the width of the
        // controls on one row.
        QWidget *controlsBox = frame.findChild<QWidget *>(QStringLiteral("pageControls"));
        const int controlsWidth = controlsBox->sizeHint().width();
        const int backWidth = back ? frame.backButton()->sizeHint().width() + 12 : 0;
        const int line = metrics.horizontalAdvance(text);
        // Squeezed: side by side, the subtitle would get less than its longest word.
        const int titles = room ? line + 100 : metrics.horizontalAdvance(QStringLiteral("Aggregated")) - 1;
        // Adds up what a single row takes. With controls of 500, no back button and a 300 pixel
        // subtitle, the roomy case gives 24 + 0 + 400 + 12 + 500 = 936; the squeezed case puts one
        // pixel less than "Aggregated" needs in place of the 400.
        const int width = 24 + backWidth + titles + 12 + controlsWidth;
        frame.resize(width, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto box
            = [&](QWidget *widget) { return QRect(widget->mapTo(&frame, QPoint(0, 0)), widget->size()); };
        QTRY_VERIFY(std::ranges::all_of(
            controls, [&](QPushButton *b) { return b->width() >= b->sizeHint().width(); }));
        const QRect sub = box(subtitle);
        QVERIFY(std::ranges::all_of(controls, [&](QPushButton *b) { return box(b).right() < width; }));
        QVERIFY(subtitle->height() >= subtitle->heightForWidth(subtitle->width()));
        if (back)
            QVERIFY(box(frame.backButton()).right() < std::min(sub.left(), box(frame.titleLabel()).left()));
        if (room) {
            // One row: the subtitle on one line, the controls to its right at its height.
            QVERIFY(subtitle->width() >= line);
            // A height under two line spacings leaves no room for a second line, so the text did
            // not wrap.
            QVERIFY(subtitle->height() < 2 * metrics.lineSpacing());
            for (QPushButton *b : controls) {
                QVERIFY2(box(b).left() > sub.right(), qPrintable(b->text()));
                QVERIFY2(box(b).top() < sub.bottom(), qPrintable(b->text()));
            }
        } else {
            // The subtitle spans the row the controls wrap in, to the header's right margin.
            QCOMPARE(sub.left(), box(controlsBox).left());
            QCOMPARE(sub.width(), controlsBox->width());
            // right() is the last pixel inside the box: in a frame 700 wide with a right margin of
            // 12 it is 700 - 12 - 1 = 687.
            QCOMPARE(box(controlsBox).right(), width - 12 - 1);
            for (QPushButton *b : controls)
                QVERIFY2(box(b).top() > sub.bottom(), qPrintable(b->text()));
        }
    }

    // With room, a short title's subtitle stays on one line rather than wrapping in the title's width.
    void aSubtitleWithRoomStaysOnOneLine()
    {
        PageFrame frame(
            ShownText::ours(QStringLiteral("Run")), { new QPushButton(QStringLiteral("Refresh")) });
        frame.setSubtitle(ShownText::ours(QStringLiteral("Staging \u00b7 1 Jan 2026 10:00 \u00b7 chromium")));
        QLabel *subtitle = frame.subtitleLabel();
        const QFontMetrics metrics(subtitle->font());
        // Three times the subtitle's width plus 300 is ample for the titles and the button, so any
        // wrapping would not be for lack of room.
        frame.resize(metrics.horizontalAdvance(subtitle->text()) * 3 + 300, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_VERIFY(subtitle->width() >= metrics.horizontalAdvance(subtitle->text()));
        QVERIFY(subtitle->heightForWidth(subtitle->width()) < 2 * metrics.lineSpacing());
    }

    // An action's button turns busy (disabled) or its row is rebuilt (hidden) while it has the
    // focus: Qt moves the focus on, and the page keeps the user's place instead of jumping to the
    // control that took it. Tab still brings the newly focused control into view.
    void theScrollPositionSurvivesTheFocusedControlGoing_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("disabled") << false;
        QTest::newRow("hidden") << true;
    }

    void theScrollPositionSurvivesTheFocusedControlGoing()
    {
        QFETCH(bool, hide);
        QVBoxLayout *column = nullptr;
        // scrollingColumn returns the page and sets column to the layout inside it.
        std::unique_ptr<QScrollArea> page(scrollingColumn(column));
        auto *name = new QLineEdit;
        auto *create = new QPushButton(QStringLiteral("Create token"));
        auto *after = new QLineEdit;
        column->addWidget(name);
        // With 1500 pixels on both sides of the button and a page 400 high, the name field and the
        // button are never in view together, and the page can scroll on past the button.
        column->addSpacing(1500);
        column->addWidget(create);
        column->addWidget(after);
        column->addSpacing(1500);
        page->resize(500, 400);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->ensureWidgetVisible(create);
        create->setFocus();
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->value() + 200); // scrolled on
        // Read back from the bar, as setValue clamps to its range; this is the place that must
        // survive.
        const int place = page->verticalScrollBar()->value();
        if (hide)
            create->hide();
        else
            create->setEnabled(false);
        // Shows that the focus did leave; without that, an unchanged position would prove nothing.
        QVERIFY(!create->hasFocus());
        QCOMPARE(page->verticalScrollBar()->value(), place);

        page->verticalScrollBar()->setValue(0);
        // The button is still hidden or disabled, so Tab from name skips it and lands on after,
        // far below the top.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QVERIFY(page->verticalScrollBar()->value() > 0);
        // visibleRegion() leaves out what the viewport clips, so equal heights mean the whole
        // field came into view, not just an edge.
        QCOMPARE(after->visibleRegion().boundingRect().height(), after->height());
    }

    void aBodyReplacesTheScrollingColumn()
    {
        PageFrame frame(ShownText::ours(QStringLiteral("App")), {});
        QVBoxLayout *column = frame.column();
        QCOMPARE(frame.column(), column);
        QVERIFY(frame.scrollArea());
        auto *body = new QLabel(QStringLiteral("body"));
        frame.setBody(body);
        QVERIFY(!frame.scrollArea());
        QCOMPARE(body->parentWidget(), &frame);
    }

    // Each expected height is header + min(rows, cap) * row height + the border twice. Three rows
    // give 24 + 90 + 2 = 116; 15 and 16 rows both give 24 + 450 + 2 = 476.
    void cappedHeightCountsRowsUpToTheCap_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expected");
        QTest::newRow("none leaves the header") << 0 << 24 + 2;
        QTest::newRow("under the cap") << 3 << 24 + 3 * 30 + 2;
        QTest::newRow("at the cap") << 15 << 24 + 15 * 30 + 2;
        QTest::newRow("over the cap scrolls") << 16 << 24 + 15 * 30 + 2;
    }
    void cappedHeightCountsRowsUpToTheCap()
    {
        QFETCH(int, rows);
        QFETCH(int, expected);
        QCOMPARE(cappedTableHeight(rows, 15, 30, 24, 1), expected);
    }

    void tableHeightFollowsItsRows()
    {
        QStandardItemModel model(2, 1);
        QTableView view;
        view.setModel(&model);
        // The cap is 3 rows. The view is never shown and no event loop runs, so the height must be
        // right as soon as each model call returns.
        keepTableHeight(&view, 3);
        const int row = view.verticalHeader()->defaultSectionSize();
        const int two = view.height();
        model.appendRow(new QStandardItem(QStringLiteral("c")));
        QCOMPARE(view.height(), two + row);
        // At exactly the cap all rows fit and the bar stays off; a fourth row leaves the height
        // alone and lets the bar appear.
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        model.appendRow(new QStandardItem(QStringLiteral("d")));
        QCOMPARE(view.height(), two + row);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // Empties the table: two covered two rows, so taking off 2 * row leaves what stands
        // without rows.
        model.removeRows(0, 4);
        QCOMPARE(view.height(), two - 2 * row);
    }

    // A table that scrolls sideways grows by its scroll bar, so the bar never covers its last row;
    // with room again it gives the bar's height back.
    void aKeptHeightHoldsTheSidewaysScrollBar()
    {
        QStandardItemModel model(3, 4);
        QWidget window;
        auto *view = new QTableView(&window);
        view->setModel(&model);
        // Four columns of 200 need 800: at 900 wide they fit, at 300 they scroll sideways. The cap
        // of 15 rows is never reached, so rows are never what scrolls.
        for (int column = 0; column < 4; ++column)
            view->setColumnWidth(column, 200);
        keepTableHeight(view, 15);
        view->resize(900, view->height());
        window.resize(1000, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        const int rows = view->height();
        // Hands the current height back so that only the width changes; any gain in height is then
        // the view's own doing.
        view->resize(300, view->height());
        QTRY_VERIFY(view->horizontalScrollBar()->isVisible());
        // visualRect() is in viewport coordinates, and the viewport excludes the scroll bar, so a
        // bottom inside it means the last row is uncovered.
        QTRY_VERIFY(view->visualRect(model.index(2, 0)).bottom() < view->viewport()->height());
        QVERIFY(view->height() > rows);
        view->resize(900, view->height());
        QTRY_COMPARE(view->height(), rows);
        // More rows keep the bar's share.
        view->resize(300, view->height());
        QTRY_VERIFY(view->height() > rows);
        model.appendRow(new QStandardItem(QStringLiteral("d")));
        QTRY_VERIFY(view->visualRect(model.index(3, 0)).bottom() < view->viewport()->height());
    }
};

PELORIN_TEST(tst_PageFrame)
#include "tst_PageFrame.moc"
