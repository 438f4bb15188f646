// The Billing page's sections over summaries from the fake cloud.
#include "CloudAccountHarness.h"
#include "TestRegistry.h"

#include "Charts/AutoRefresh.h"
#include "Cloud/BillingModel.h"
#include "Cloud/BillingParts.h"
#include "Cloud/BillingText.h"
#include "Cloud/BillingView.h"
#include "PelorinKit/BillingStore.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the state of the application: in front and visible at all times, with activate()
// playing the user's return. The tests create it with new, hand it to the view and don't delete it
// themselves.
class BillingFakeAppState final : public ApplicationStateSource
{
public:
    bool isActive() const override { return true; }
    bool isHidden() const override { return false; }
    bool isVisible() const override { return true; }
    void activate() { Q_EMIT becameActive(); }
};

// The name is the id in capitals, so "pro" becomes "PRO". The type decides the section a tier
// lands in; price, credits and currency are the same for all.
BillingTier billingTier(const QString &id, const QString &type, std::optional<bool> popular = {})
{
    return { Outside(id), Outside(id.toUpper()), 1000, 10, Outside(u"usd"_s), Outside(type), std::nullopt,
        popular };
}

// Sums up a section as one text per card. Dropping five characters removes "tier-" from the object
// name, so an enabled "tier-max" card gives "max:Subscribe", and a disabled one gives
// "max:Subscribe (off)".
QStringList billingCardsIn(QWidget *section)
{
    QStringList names;
    for (auto *card : section->findChildren<TierCard *>())
        names.append(card->objectName().mid(5) + u':' + card->button()->text()
            + (card->button()->isEnabled() ? u""_s : u" (off)"_s));
    return names;
}

// Reads through the table's own model, so the texts come in the order the user sees, after
// sorting.
QStringList billingColumn(QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts.append(table->model()->index(row, column).data().toString());
    return texts;
}

} // namespace

// The page tests build a real view over the fake cloud and wait for its summary before looking at
// widgets. The text and model tests need no cloud at all.
class tst_BillingView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. Expected texts such as "$49.00", "50,000" and "Mar 5, 2026"
    // depend on the locale, so the machine's own must not show through.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void texts()
    {
        QCOMPARE(BillingText::words(Outside(u"past_due"_s)), u"Past Due"_s);
        QCOMPARE(BillingText::signedCredits(0), u"+0"_s);
        // The sign is the typographic minus, not the hyphen of the keyboard; zero carries a plus.
        QCOMPARE(BillingText::signedCredits(-1500), u"−1,500"_s);
        BillingSummary summary;
        // Without a subscription there is no date to name, so the message speaks of the current
        // period.
        QCOMPARE(BillingText::cancelMessage(summary),
            u"Your plan stays active until the end of the current period and then ends. It won't renew."_s);
        // The tier "gone" isn't in the summary, whose tier list is empty. The detail line must
        // manage with the subscription's own figures: 49 becomes $49.00/mo and 50000 becomes
        // 50,000 credits.
        summary.subscription = BillingSubscription { Outside(u"s"_s), Outside(u"active"_s),
            Outside(u"gone"_s), 50000, 49, QDateTime(QDate(2026, 3, 5), QTime(12, 0)), false };
        QCOMPARE(BillingText::planDetail(summary), u"$49.00/mo · 50,000 credits"_s);
        QCOMPARE(BillingText::cancelMessage(summary),
            u"Your plan stays active until Mar 5, 2026 and then ends. It won't renew."_s);
    }

    // Plans and packs, a tier of another kind in both, the current plan, and one checkout opening.
    void tierSections()
    {
        Test::CloudAccountHarness h;
        BillingSummary summary = Test::FakeCloud::sampleBilling();
        // "weekly" is neither of the two known types. Such a tier is listed in both sections, so
        // that it can't vanish from the page.
        summary.tiers = { billingTier(u"pro"_s, u"recurring"_s, true), billingTier(u"max"_s, u"recurring"_s),
            billingTier(u"pack"_s, u"one_time"_s), billingTier(u"odd"_s, u"weekly"_s) };
        // Makes "pro" the current plan, the one card whose button is off before anything is
        // clicked.
        summary.subscription->tierId = Outside(u"pro"_s);
        h.cloud.answer("GET", u"/api/billing"_s, Test::FakeCloud::reply(summary.encode()));
        BillingView view(*h.model, new BillingFakeAppState);
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.model().store().summary());
        auto *plans = view.findChild<SectionCard *>(u"plans"_s);
        auto *packs = view.findChild<SectionCard *>(u"packs"_s);
        QCOMPARE(billingCardsIn(plans),
            (QStringList { u"pro:Current plan (off)"_s, u"max:Subscribe"_s, u"odd:Subscribe"_s }));
        QCOMPARE(billingCardsIn(packs), (QStringList { u"pack:Buy"_s, u"odd:Buy"_s }));
        Test::cloudAccountShot(view, u"billing"_s);

        // Holding the reply keeps the checkout in its opening state long enough to look at.
        h.cloud.hold("POST", u"/api/billing/checkout"_s);
        plans->findChild<TierCard *>(u"tier-max"_s)->button()->click();
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        // The sections are looked up again, so the test doesn't lean on widgets from before the
        // click, which the page may have replaced.
        plans = view.findChild<SectionCard *>(u"plans"_s);
        packs = view.findChild<SectionCard *>(u"packs"_s);
        // The clicked card alone changes its text, but the buttons in both sections go off, so a
        // second checkout can't start beside the first.
        QCOMPARE(billingCardsIn(plans),
            (QStringList { u"pro:Current plan (off)"_s, u"max:Opening… (off)"_s, u"odd:Subscribe (off)"_s }));
        QCOMPARE(billingCardsIn(packs), (QStringList { u"pack:Buy (off)"_s, u"odd:Buy (off)"_s }));
        QVERIFY(h.cloud.release(0, Test::FakeCloud::reply(Test::FakeCloud::sampleCheckout().encode())));
        QTRY_COMPARE(h.opened.size(), 1);
        // The busy tier is already cleared by the time the browser has been asked to open.
        QVERIFY(!view.model().store().busyTierId());
    }

    // Not configured: the banner, no plan actions, every tier button off.
    void notConfigured()
    {
        Test::CloudAccountHarness h;
        BillingSummary summary = Test::FakeCloud::sampleBilling();
        summary.enabled = false;
        h.cloud.answer("GET", u"/api/billing"_s, Test::FakeCloud::reply(summary.encode()));
        BillingView view(*h.model, new BillingFakeAppState);
        view.show();
        QTRY_VERIFY(view.model().store().summary());
        // isVisible() is true just when the parents are shown as well, which is why the view was
        // shown first.
        QVERIFY(view.findChild<QWidget *>(u"notConfigured"_s)->isVisible());
        // The actions don't exist at all in this state, rather than being hidden.
        QVERIFY(!view.findChild<QWidget *>(u"planActions"_s));
        for (auto *card : view.findChildren<TierCard *>())
            QVERIFY(!card->button()->isEnabled());
    }

    // Newest first; Credits sorts by amount; Description does not sort; signs and colours.
    void activityTable()
    {
        Test::CloudAccountHarness h;
        BillingSummary summary = Test::FakeCloud::sampleBilling();
        const QDateTime day(QDate(2026, 3, 5), QTime(15, 4), Qt::LocalTime);
        // Given out of order on purpose: a is two days old, b is today's, c is yesterday's. Newest
        // first therefore reads b, c, a.
        summary.transactions
            = { { Outside(u"a"_s), Outside(u"usage_charge"_s), -1500, std::nullopt, day.addDays(-2) },
                  { Outside(u"b"_s), Outside(u"purchase"_s), 0, Outside(u"Top-up"_s), day },
                  { Outside(u"c"_s), Outside(u"grant"_s), 50000, std::nullopt, day.addDays(-1) } };
        h.cloud.answer("GET", u"/api/billing"_s, Test::FakeCloud::reply(summary.encode()));
        BillingView view(*h.model, new BillingFakeAppState);
        view.show();
        QTRY_VERIFY(view.model().store().summary());
        QTableView *table = view.activityTable();
        // Watches the model for broken signals and indexes from here on, through the sorting and
        // the reload below, and reports them as test failures.
        QAbstractItemModelTester tester(
            table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A given description is shown as it is; without one the type is turned into words, as
        // with "usage_charge".
        QCOMPARE(billingColumn(table, 1), (QStringList { u"Top-up"_s, u"Grant"_s, u"Usage Charge"_s }));
        QCOMPARE(billingColumn(table, 2), (QStringList { u"+0"_s, u"+50,000"_s, u"−1,500"_s }));
        // The first row's amount is 0, so zero takes the colour of a credit.
        QCOMPARE(table->model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(),
            Theme::color(NamedColor::Green));
        QVERIFY(table->alternatingRowColors());

        // The order follows the numbers -1500, 0 and 50000, not the formatted texts.
        table->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
        QCOMPARE(billingColumn(table, 2), (QStringList { u"−1,500"_s, u"+0"_s, u"+50,000"_s }));
        // Asking for a sort by Description is refused: the indicator goes back to Credits, and the
        // rows keep their order.
        table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(billingColumn(table, 2), (QStringList { u"−1,500"_s, u"+0"_s, u"+50,000"_s }));

        // The order survives a reload; an empty list shows its own view over the headers.
        summary.transactions.clear();
        h.cloud.answer("GET", u"/api/billing"_s, Test::FakeCloud::reply(summary.encode()));
        QCoro::waitFor(view.model().load());
        QCOMPARE(table->model()->rowCount(), 0);
        // The stripes go off with the last row, so none are drawn behind the view for an empty
        // list.
        QVERIFY(!table->alternatingRowColors());
        QVERIFY(view.findChild<QWidget *>(u"noActivity"_s)->isVisible());
        QVERIFY(table->horizontalHeader()->isVisible());
    }

    // A description is made once, when the rows are set: each paint and hover reads what was made
    // (bounding a megabyte reason at each paint held the page), and the row holds only its start.
    void activityTextsAreMadeOnce()
    {
        // The model is used without a view, so data() is called here just as a paint or a hover
        // would call it.
        TransactionsModel model;
        const QDateTime day(QDate(2026, 3, 5), QTime(15, 4), Qt::LocalTime);
        // One row has a description of 1,048,576 characters; the other has none and takes its text
        // from the type.
        model.setRecords(
            { { Outside(u"a"_s), Outside(u"purchase"_s), 5, Outside(QString(1 << 20, u'r')), day },
                { Outside(u"b"_s), Outside(u"usage_charge"_s), -1, std::nullopt, day } });
        const auto description = [&](int row) {
            return model.data(model.index(row, TransactionsModel::Description), Qt::DisplayRole).toString();
        };
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString first = description(row);
            // Compares addresses, not letters. "first" keeps its buffer alive, so a string made
            // anew would have to lie elsewhere; an equal address means that the stored one was
            // handed out again.
            QCOMPARE(description(row).constData(), first.constData()); // the same string, not made anew
        }
        QVERIFY2(description(0).size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(description(0).size())));
        QCOMPARE(description(1), u"Usage Charge"_s);

        // New records must replace the texts made for the old ones, or row 0 would still show the
        // long description.
        model.setRecords({ { Outside(u"c"_s), Outside(u"grant"_s), 1, Outside(u"Welcome"_s), day } });
        QCOMPARE(description(0), u"Welcome"_s);
    }

    // A transaction type or a currency of the cloud's own shows as its bounded start, where a
    // megabyte one went whole into the row and the tier's price.
    void wordsOfTheCloudsOwnShowTheirStart()
    {
        TransactionsModel model;
        const QDateTime day(QDate(2026, 3, 5), QTime(15, 4), Qt::LocalTime);
        // With no description the text is made from the type, so the type needs the same bound as
        // a description.
        model.setRecords({ { Outside(u"a"_s), Outside(QString(1 << 20, u't')), 5, std::nullopt, day } });
        const QString description
            = model.data(model.index(0, TransactionsModel::Description), Qt::DisplayRole).toString();
        QVERIFY2(
            description.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(description.size())));
        // Words are still capitalised after the cut: the run of "t" starts with "Ttt".
        QVERIFY(description.startsWith(u"Ttt"_s));

        const QString price = PLFormat::money(49, QString(1 << 20, u'x'));
        QVERIFY2(price.size() <= OutsideText::shownLimit + 10, qPrintable(QString::number(price.size())));
        // An unknown currency is put in capitals after the amount. U+2068 opens a direction
        // isolate, so letters of a right-to-left script in it can't reorder the text around them.
        QVERIFY(price.startsWith(u"49.00 \u2068XXX"_s));
        // A known code still gets its symbol, even in small letters.
        QCOMPARE(PLFormat::money(49, u"usd"_s), u"$49.00"_s);
    }

    // Coming back to the application while the page shows checks for the payment; not while hidden.
    void activationChecksWhileShown()
    {
        Test::CloudAccountHarness h;
        auto *state = new BillingFakeAppState;
        BillingView view(*h.model, state);
        view.show();
        QTRY_VERIFY(view.model().store().summary());
        // There must be an open checkout, or an activation would have nothing to check and both
        // halves of the test would look the same.
        QCoro::waitFor(view.model().checkout(view.model().store().summary()->tiers.at(1)));
        // 25 s is past the 20 s limit, so time can't be the reason why the hidden page does
        // nothing.
        h.clock.advance(25'000);
        view.hide();
        state->activate();
        QVERIFY(!view.model().checkingCheckout());
        view.show();
        // Showing the page comes first; the activation that follows finds it visible and starts
        // the check at once, with no waiting in the test.
        state->activate();
        QVERIFY(view.model().checkingCheckout());
        QVERIFY(view.findChild<QWidget *>(u"checkingPayment"_s)->isVisible());
    }

    void cancelConfirmationKeepsThePlanByDefault()
    {
        Test::CloudAccountHarness h;
        BillingView view(*h.model, new BillingFakeAppState);
        view.show();
        // The button depends on the loaded summary, so its appearance also shows that the load is
        // done.
        QTRY_VERIFY(view.findChild<QPushButton *>(u"cancelPlan"_s));
        view.findChild<QPushButton *>(u"cancelPlan"_s)->click();
        // click() returns while the question is still open, so the box doesn't block, and the test
        // can find and answer it from outside.
        auto *box = view.findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Cancel your plan?"_s);
        QCOMPARE(box->defaultButton()->text(), u"Keep Plan"_s);
        // Return presses the default button, so a hasty key press keeps the plan.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::qWait(20); // nothing is sent meanwhile
        QCOMPARE(h.requestsTo("POST", u"/api/billing/cancel"_s).size(), 0);

        view.findChild<QPushButton *>(u"cancelPlan"_s)->click();
        box = view.findChild<QMessageBox *>();
        QTRY_VERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            // The button is found by its text, which doesn't depend on how a platform arranges the
            // buttons.
            if (button->text() == u"Cancel Plan"_s)
                button->click();
        }
        // The label appears after the cloud has answered the cancellation, so the notice can be
        // read right after it.
        QTRY_VERIFY(view.findChild<QLabel *>(u"planEnds"_s));
        QCOMPARE(view.model().notice()->text, BillingModel::planWillEnd);
    }
};

PELORIN_TEST(tst_BillingView)
#include "tst_BillingView.moc"
