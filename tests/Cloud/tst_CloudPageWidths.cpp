// The cloud pages with a 300-character name from the cloud in them fit the window, at its default
// size and at its least: the Errors list (an issue's type), Code (a connected account) and the
// Metric explorer (the query line under the chart).
#include "AppFixture.h"
#include "Cloud/BillingView.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CodeView.h"
#include "Cloud/ErrorsListView.h"
#include "Cloud/ExplorerView.h"
#include "Cloud/MetricExplorerPanel.h"
#include "CloudAccountHarness.h"
#include "CloudInsightsFixture.h"
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// A run of one letter has no space to wrap at, so a label showing it can fit only by cutting it
// short or breaking inside it.
const QString longName = u"m"_s.repeated(300);

} // namespace

// Each test plants its reply before it makes the page, waits until the planted text is on screen
// and only then measures. Measured sooner, a page still without the text could fit and prove
// nothing.
class tst_CloudPageWidths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longNamesFitTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("window");
        // Three pages at two sizes give six rows, with names such as "errors at 960".
        for (const char *page : { "errors", "code", "explorer" }) {
            QTest::addRow("%s at 1280", page) << QString::fromLatin1(page) << QSize(1280, 820);
            QTest::addRow("%s at 960", page) << QString::fromLatin1(page) << QSize(960, 619);
        }
    }

    void longNamesFitTheWindow()
    {
        QFETCH(QString, page);
        QFETCH(QSize, window);
        CloudInsightsFixture f;
        // Declared after the fixture, so it is destroyed first, while the app it was built on
        // still exists.
        std::unique_ptr<QWidget> view;
        // What shows the planted name once the page has loaded.
        std::function<bool()> loaded;
        if (page == u"errors") {
            ErrorGroupsResponse reply = FakeCloud::sampleErrorGroups();
            reply.groups[0].type = Outside(longName);
            reply.groups[0].appName = Outside(longName);
            reply.groups[0].culprit = Outside(longName);
            // Set before the view exists, so even its first load gets the long name.
            f.cloud.answer("GET", u"/api/v1/errors"_s, FakeCloud::reply(reply.encode()));
            auto *errors = new ErrorsView(f.app());
            view.reset(errors);
            // Polled from before the reply is in, so the rows are checked for null before they are
            // asked whether they are visible.
            loaded = [errors] { return errors->list()->rows() && errors->list()->rows()->isVisible(); };
        } else if (page == u"code") {
            CodeStats stats = FakeCloud::sampleCodeStats();
            stats.installations.first().account = Outside(longName);
            stats.repos.first().fullName = Outside(longName);
            f.cloud.answer("GET", u"/api/v1/code"_s, FakeCloud::reply(stats.encode()));
            auto *code = new CodeView(f.app());
            view.reset(code);
            loaded = [code] {
                // Looked up again at each poll, because the label may not exist at the earlier
                // ones.
                auto *footnote = code->findChild<QLabel *>(u"footnote"_s);
                return footnote && footnote->isVisible();
            };
        } else {
            MetricNamesResponse names = FakeCloud::sampleMetricNames();
            names.metrics = { MetricName { Outside(longName), Outside(u"counter"_s), 1 } };
            f.cloud.answer("GET", u"/api/metrics/names"_s, FakeCloud::reply(names.encode()));
            auto *explorer = new ExplorerView(f.app(), {});
            view.reset(explorer);
            loaded = [explorer, &f] {
                // Each poll also moves the fixture's clock on by 200, so work that waits on this
                // clock can come due while the test waits.
                f.clock.advance(200);
                QLabel *footer = explorer->panel()->footer();
                // Four letters of the name are enough, so a footer that shortens it still counts
                // as loaded.
                return footer && footer->isVisible() && footer->text().contains(u"mmmm"_s);
            };
        }
        view->resize(window);
        view->show();
        QTRY_VERIFY(loaded());
        // The result names what is too wide and is empty when everything fits, so it also serves
        // as the failure message.
        const QString wide = tooWide(view.get(), window.width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A failed first load's reason from the cloud, 300 letters without a space or a megabyte,
    // wraps within Billing and Code at both window sizes and shows its start.
    void aLongFailureReasonFitsTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("reason");
        for (const char *page : { "billing", "code" }) {
            QTest::addRow("%s, 300 letters", page) << QString::fromLatin1(page) << u"r"_s.repeated(300);
            // 1 << 20 is 1,048,576 letters. With two pages and two reasons the test runs four
            // times.
            QTest::addRow("%s, a megabyte", page) << QString::fromLatin1(page) << u"r"_s.repeated(1 << 20);
        }
    }

    void aLongFailureReasonFitsTheWindow()
    {
        QFETCH(QString, page);
        QFETCH(QString, reason);
        // Only the fixture of the page under test is made. The view comes last of the three, so it
        // is destroyed before the fixture whose model or app it was given.
        std::unique_ptr<CloudAccountHarness> account;
        std::unique_ptr<CloudInsightsFixture> insights;
        std::unique_ptr<QWidget> view;
        if (page == u"billing") {
            account = std::make_unique<CloudAccountHarness>();
            account->cloud.answer("GET", u"/api/billing"_s, FakeCloud::errorReply(500, reason));
            view = std::make_unique<BillingView>(*account->model);
        } else {
            insights = std::make_unique<CloudInsightsFixture>();
            insights->cloud.answer("GET", u"/api/v1/code"_s, FakeCloud::errorReply(500, reason));
            view = std::make_unique<CodeView>(insights->app());
        }
        view->resize(960, 619);
        view->show();
        CloudUnavailable *failure = nullptr;
        // The condition also assigns, so the widget found by the successful poll is kept for the
        // label check below. Only the first 20 letters are compared, which lets the message be a
        // shortened one.
        QTRY_VERIFY((failure = [&]() -> CloudUnavailable * {
            for (auto *each : view->findChildren<CloudUnavailable *>())
                if (each->isVisible() && each->message().contains(reason.left(20)))
                    return each;
            return nullptr;
        }()));
        // Checks both window sizes itself, which is why the data has no size column.
        const QString wide = tooWideAtEitherSize(*view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // One fitting label is enough. A label with the start of the reason but more than twice
        // the shown limit of text does not count, so a page that put the whole megabyte in its
        // only label would fail here.
        bool shown = false;
        for (QLabel *label : failure->findChildren<QLabel *>())
            shown = shown
                || (label->isVisible() && label->text().contains(reason.left(20))
                    && label->text().size() <= OutsideText::shownLimit * 2);
        QVERIFY(shown);
    }
};

PELORIN_TEST(tst_CloudPageWidths)

#include "tst_CloudPageWidths.moc"
