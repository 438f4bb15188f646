/*
 * Places an empty state in real windows and checks that its texts are shown whole, then checks its
 * action button, its handling of markup and its colours. Window builds one of three layouts around
 * the widget, and firstCut measures the result, returning a description of the first text that
 * does not fit or an empty string when all fit. The layout tests show the window, wait until it is
 * exposed and poll firstCut, because sizes settle in the event loop. The remaining tests work on
 * an empty state that is never shown. The colour scheme is shared by the whole process, so the
 * test that flips it has to put it back.
 */
#include "TestRegistry.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Pelorin;

namespace {

// QBoxLayout asks a child for its heightForWidth, while QSplitter works from size hints and
// minimum sizes, so the same texts can pass in one host and be cut in another.
enum class Host { Column, ScrollColumn, Splitter };

const QString longMessage = QStringLiteral(
    "The runner answered with an error while reading this run: the connection was reset before the "
    "reply ended. Check that the runner is still running, then try again; if it keeps failing, the "
    "runner's log names the cause.");
// Far too long for one line at the narrow widths, so the title has to wrap and not just the
// message.
const QString longTitle
    = QStringLiteral("No Browser Testing Projects match what you typed in the search field");

// A window of `width` that gives the empty state only the height it asks for, the way a pane's column
// with rows below it does, through a parent that asks heightForWidth or one that does not.
struct Window
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Created without a parent; the constructor hands it to a layout or splitter under the window,
    // which then deletes it, so it must not be deleted here or used after the window is gone.
    EmptyState *empty = new EmptyState;

    Window(Host host, int width)
    {
        auto *outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        if (host == Host::Splitter) {
            auto *splitter = new QSplitter(Qt::Vertical);
            splitter->addWidget(empty);
            splitter->addWidget(new QWidget);
            // The second pane takes the spare height, so the empty state gets no surplus that
            // could hide a height asked too small.
            splitter->setStretchFactor(1, 1);
            splitter->setChildrenCollapsible(false);
            outer->addWidget(splitter);
        } else {
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            layout->addWidget(empty);
            // The stretch plays the part of the rows below: it takes up the spare height.
            layout->addStretch(1);
            if (host == Host::ScrollColumn) {
                auto *scroll = new QScrollArea;
                // Makes the column follow the viewport's width, so the texts wrap to the window
                // and not to the column's own size hint.
                scroll->setWidgetResizable(true);
                scroll->setWidget(column);
                outer->addWidget(scroll);
            } else {
                outer->addWidget(column);
            }
        }
        window->resize(width, 600);
    }
};

// Every line of every text shows: each label is as tall as its text at the width it got, lies inside
// the empty state, and the empty state inside the window.
QString firstCut(const EmptyState &empty, const QWidget &window)
{
    // A hidden label, such as the message when it has no text, has no line to cut and is passed
    // over.
    for (const QLabel *label : { empty.titleLabel(), empty.messageLabel() }) {
        if (label->isHidden())
            continue;
        if (label->height() < label->heightForWidth(label->width()))
            return QStringLiteral("%1: %2 px tall at width %3, its text needs %4")
                .arg(label->objectName())
                .arg(label->height())
                .arg(label->width())
                .arg(label->heightForWidth(label->width()));
        if (!empty.rect().contains(label->geometry()))
            return label->objectName() + QStringLiteral(" runs outside the empty state");
    }
    // The empty state may sit several parents deep, so its origin is mapped into the window's
    // coordinates first; mapTo needs the window to be one of its ancestors.
    const QRect placed(empty.mapTo(&window, QPoint()), empty.size());
    if (!window.rect().contains(placed))
        return QStringLiteral("the empty state runs outside the window");
    // Labels can fit while the rest is squeezed, so the whole widget is also held to the height it
    // asks for at its present width.
    if (empty.height() < empty.heightForWidth(empty.width()))
        return QStringLiteral("the empty state is shorter than its texts");
    return {};
}

} // namespace

class tst_EmptyState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLineShowsAtTheWidthItGets_data()
    {
        // The values streamed into a row must follow the order of these columns, and the test
        // fetches them by these names.
        QTest::addColumn<Host>("host");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("textsAfterShow");
        struct Size
        {
            const char *name;
            int width;
        };
        struct Place
        {
            const char *name;
            Host host;
        };
        for (const Place place : { Place { "column", Host::Column }, Place { "scroll", Host::ScrollColumn },
                 Place { "splitter", Host::Splitter } }) {
            // Three hosts, two widths and four sets of texts give 24 rows. The two "long message"
            // rows differ only in when the texts are set, which the name's suffix tells apart, as
            // in "splitter, narrow, long message, set after show".
            for (const Size size : { Size { "narrow", 220 }, Size { "wide", 1100 } }) {
                const auto row
                    = [&](const char *texts, const QString &title, const QString &message, bool after) {
                          QTest::addRow(
                              "%s, %s, %s%s", place.name, size.name, texts, after ? ", set after show" : "")
                              << place.host << size.width << title << message << after;
                      };
                row("short", QStringLiteral("No findings"), QString(), false);
                row("long message", QStringLiteral("Couldn't load run"), longMessage, false);
                row("long message", QStringLiteral("Couldn't load run"), longMessage, true);
                row("long title", longTitle, QStringLiteral("Try another search."), true);
            }
        }
    }

    void everyLineShowsAtTheWidthItGets()
    {
        QFETCH(Host, host);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, textsAfterShow);
        Window w(host, width);
        if (!textsAfterShow)
            w.empty->set(
                QStringLiteral("exclamationmark.triangle"), ShownText::ours(title), ShownText::ours(message));
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        if (textsAfterShow)
            w.empty->set(
                QStringLiteral("exclamationmark.triangle"), ShownText::ours(title), ShownText::ours(message));
        // Comparing with an empty string, not a bool, puts firstCut's description in the failure
        // output.
        QTRY_COMPARE(firstCut(*w.empty, *w.window), QString());

        // The texts keep to a centred column however wide the window.
        const QLabel *label = message.isEmpty() ? w.empty->titleLabel() : w.empty->messageLabel();
        QVERIFY(label->width() <= EmptyState::maxColumnWidth);
        // One pixel is allowed because integer centres round: in a width of 220 the centre is 109,
        // and a label 201 wide placed at 10 has its centre at 110.
        QVERIFY(qAbs(label->geometry().center().x() - w.empty->rect().center().x()) <= 1);
        // A short text keeps to one line where there is room for it.
        if (message.isEmpty() && width > 400)
            QCOMPARE(label->height(), label->heightForWidth(10000));

        // Narrowed and widened again, every line still shows.
        w.window->resize(width > 400 ? 260 : 900, 600);
        // A window of 1100 is now 260 wide and one of 220 is now 900, so the texts must wrap anew
        // in both directions.
        QTRY_COMPARE(firstCut(*w.empty, *w.window), QString());
    }

    // A page may set a line's text on its label: the empty state's height follows it as it does
    // its own setters, however often it was asked before.
    void aLineSetThroughItsLabelShowsWhole()
    {
        Window w(Host::Splitter, 260);
        w.empty->set(QStringLiteral("tray"), ShownText::ours(QStringLiteral("No Users")));
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        const int before = w.empty->heightForWidth(w.empty->width());
        // Asking twice with nothing changed must give the same height, and it makes sure a height
        // has already been answered before the text changes.
        QCOMPARE(w.empty->heightForWidth(w.empty->width()), before);
        w.empty->titleLabel()->setText(longTitle);
        QTRY_COMPARE(firstCut(*w.empty, *w.window), QString());
        QVERIFY(w.empty->heightForWidth(w.empty->width()) > before);
    }

    void theActionButtonRunsWhatItNames()
    {
        EmptyState empty(QStringLiteral("tray"), ShownText::ours(QStringLiteral("No Sessions Yet")));
        // isHidden reads the button's own state, so it tells the cases apart although the empty
        // state is never shown; isVisible would be false throughout.
        QVERIFY(empty.actionButton()->isHidden());
        int runs = 0;
        empty.setAction(ShownText::ours(QStringLiteral("Try Again")), [&runs] { ++runs; });
        QVERIFY(!empty.actionButton()->isHidden());
        QCOMPARE(empty.actionButton()->text(), QStringLiteral("Try Again"));
        QTest::mouseClick(empty.actionButton(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        const int withButton = empty.heightForWidth(400);
        empty.setAction(ShownText(), {});
        QVERIFY(empty.actionButton()->isHidden());
        // Both heights are taken at width 400, so the drop shows that a hidden button leaves no
        // gap behind.
        QVERIFY(empty.heightForWidth(400) < withButton);
    }

    void outsideTextShowsAsWritten()
    {
        const QString markup = QStringLiteral("<b>bold</b> & <a href=\"x\">link</a>");
        EmptyState empty(QStringLiteral("xmark.circle"), Outside(markup).shown());
        empty.setMessage(Outside(markup));
        // With QLabel's default AutoText the tags would be taken for rich text and the link
        // rendered.
        QCOMPARE(empty.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(empty.messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(empty.message(), markup);
        empty.setMessage(ShownText());
        QCOMPARE(empty.message(), QString());
        QVERIFY(empty.messageLabel()->isHidden());
    }

    void theSymbolAndMessageFollowTheScheme()
    {
        const bool wasDark = Theme::isDark();
        EmptyState empty(QStringLiteral("tray"), ShownText::ours(QStringLiteral("No Activity")),
            ShownText::ours(QStringLiteral("Nothing yet.")));
        // Looked up afresh at each call, so the test does not depend on the same label surviving a
        // scheme change.
        const auto symbol = [&] { return empty.findChild<QLabel *>(QStringLiteral("emptySymbol")); };
        const QImage before = symbol()->pixmap().toImage();
        Theme::apply(!wasDark);
        const QImage after = symbol()->pixmap().toImage();
        const QColor text = empty.messageLabel()->palette().color(QPalette::WindowText);
        const QColor secondary = Theme::secondaryLabel();
        // The scheme goes back before the first check, since a failing check returns at once and
        // would leave later tests in the flipped scheme. That is why the image and both colours
        // are read beforehand.
        Theme::apply(wasDark);
        QVERIFY(before != after);
        QCOMPARE(text, secondary);
        QCOMPARE(empty.messageLabel()->palette().color(QPalette::WindowText), Theme::secondaryLabel());
    }
};

PELORIN_TEST(tst_EmptyState)
#include "tst_EmptyState.moc"
