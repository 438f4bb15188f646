/*
 * Lays out the Billing page and keeps it in step with BillingModel and its store. Clicks call the
 * model; changes come back as signals that run one of the sync methods, which read the current
 * state afresh instead of taking it from the signal. syncContent() handles the summary and the
 * load error and ends in syncSections(), which rebuilds tiles, plan actions and tier cards from
 * scratch and then refills the activity table. The table, banners and checking row are built once
 * and live as long as the page.
 */
#include "Cloud/BillingView.h"

#include "AppModel/AppModel.h"
#include "Charts/AutoRefresh.h"
#include "Cloud/BillingModel.h"
#include "Cloud/BillingParts.h"
#include "Cloud/BillingText.h"
#include "Cloud/CloudAccountParts.h"
#include "Cloud/CloudViewKit.h"
#include "PelorinKit/BillingStore.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const QString billingSource = u"Cloud/BillingView.cpp"_s;

// The status word's colour: green while active or trialing, orange past due, red otherwise.
QColor billingStatusColor(const Outside &status)
{
    // The status is mapped to run-status words so that the colours come from the same palette as
    // run states. A status not listed here counts as failed.
    const QString word = status == u"active" || status == u"trialing" ? u"ok"_s
        : status == u"past_due"                                       ? u"high"_s
                                                                      : u"failed"_s;
    return Theme::color(RunStatus::color(word));
}

// Makes a new row of tiles at each rebuild: balance and plan in every case, the renewal date only
// with a subscription.
QWidget *billingTiles(const BillingSummary &summary)
{
    auto *box = new QWidget;
    box->setObjectName(u"summaryTiles"_s);
    auto *grid = new TileGridLayout(200, 12, box);
    // Copied out because the tint function below outlives this call, while the summary is only
    // borrowed. A balance of exactly 0 shows red.
    const double balance = summary.balance;
    grid->addWidget(new StatTile({ .title = OutsideText::sentence(u"%1 balance"_s, summary.creditTypeName),
        .value = ShownText::ours(PLFormat::credits(balance)),
        .detail = ShownText::ours(u"Ingest is metered daily at 1 credit per 1,000 points"_s),
        .detailColor = {},
        .symbol = u"creditcard.fill"_s,
        .tint = [balance] { return balance > 0 ? Theme::accent() : Theme::color(NamedColor::Red); } }));
    // Three cases: the tier's own name, "Subscription" when its tier can't be found in the
    // summary, and "Pay as you go" with no subscription at all.
    const auto tier = BillingText::currentTier(summary);
    const ShownText plan = tier ? OutsideText::sentence(u"%1"_s, tier->name)
        : summary.subscription  ? ShownText::ours(u"Subscription"_s)
                                : ShownText::ours(u"Pay as you go"_s);
    grid->addWidget(new StatTile({ .title = ShownText::ours(u"Current plan"_s),
        .value = plan,
        // Our figures; the currency shows only as a three-letter code the formatter knows.
        .detail = summary.subscription ? std::optional(ShownText::ours(BillingText::planDetail(summary)))
                                       : std::nullopt,
        .detailColor = {},
        .symbol = u"shippingbox"_s,
        .tint = {} }));
    if (const auto &sub = summary.subscription) {
        // A copy for the colour function, which runs later and must not refer into the summary.
        const Outside status = sub->status;
        grid->addWidget(
            new StatTile({ .title = ShownText::ours(sub->cancelAtPeriodEnd ? u"Ends"_s : u"Renews"_s),
                .value = ShownText::ours(
                    sub->currentPeriodEnd ? BillingText::periodDate(*sub->currentPeriodEnd) : u"—"_s),
                .detail = BillingText::words(status),
                .detailColor = [status] { return billingStatusColor(status); },
                .symbol = u"calendar"_s,
                .tint = {} }));
    }
    return box;
}

} // namespace

BillingView::BillingView(AppModel &app, ApplicationStateSource *state, QWidget *parent)
    : QWidget(parent)
    , m_model(new BillingModel(app, this))
    , m_state(state ? state : new GuiApplicationState(this))
    , m_refresh(new RefreshButton)
    , m_portal(new QToolButton)
    , m_banner(new ErrorBanner(billingSource))
    , m_notice(new NoticeBanner)
    , m_checking(new QWidget)
    , m_notConfigured(new ErrorBanner(billingSource))
    , m_sections(new QWidget)
    , m_sectionsLayout(new QVBoxLayout(m_sections))
    , m_transactions(new TransactionsModel(this))
    , m_sorted(new TransactionsSortProxy(this))
    , m_activity(new QTableView)
    , m_noActivity(new QWidget)
{
    // A source passed in without a parent is adopted and dies with the page; one that has a parent
    // stays with its owner.
    if (!m_state->parent())
        m_state->setParent(this);
    m_portal->setObjectName(u"portalToolbar"_s);
    // The doubled ampersand shows as one; a single one would be taken as a shortcut marker.
    m_portal->setText(tr("Payment && invoices"));
    m_portal->setIcon(Icons::get(u"arrow.up.forward.app"_s));
    m_portal->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_portal->setAutoRaise(true);
    auto *frame = new PageFrame(ShownText::ours(tr("Billing")), { m_refresh, m_portal });
    frame->setSubtitle(ShownText::ours(
        tr("Pelorin runs on credits. Plans refill your balance every month; packs top it up once.")));

    auto *checkingRow = new QHBoxLayout(m_checking);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    checkingRow->setSpacing(8);
    checkingRow->addWidget(new BusyIndicator(14));
    checkingRow->addWidget(accountSecondaryText(ShownText::ours(tr("Checking for your payment…")), 0.95));
    checkingRow->addStretch(1);
    m_checking->setObjectName(u"checkingPayment"_s);

    m_notConfigured->setObjectName(u"notConfigured"_s);
    m_notConfigured->setMessage(ShownText::ours(BillingModel::notConfigured));
    m_notConfigured->setRetry({});
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionsLayout->setSpacing(16);

    // The activity table stays across reloads, so its sort order does too.
    m_sorted->setSourceModel(m_transactions);
    m_activity->setObjectName(u"activity"_s);
    m_activity->setModel(m_sorted);
    styleAccountTable(m_activity, 26);
    m_activity->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_activity->horizontalHeader()->setStretchLastSection(false);
    fitTableColumns(m_activity, { { 130, 160 }, { 160, 160 }, { 80, 100 } }, TransactionsModel::Description);
    m_activity->setSortingEnabled(true);
    // Newest first. This runs before the handler below is connected, so its starting values, Date
    // and descending, must be the same as here.
    m_activity->sortByColumn(TransactionsModel::Date, Qt::DescendingOrder);
    m_activity->setMinimumHeight(220);
    // The description does not sort: a click there keeps the order there was.
    connect(m_activity->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this, column = int(TransactionsModel::Date), order = Qt::DescendingOrder](
            int section, Qt::SortOrder next) mutable {
            // The captured pair remembers the last real sort. With Credits ascending, a click on
            // Description sets the indicator back to Credits ascending; that emits the signal
            // again, now with the Credits section, which takes the lower path and ends there.
            if (section == TransactionsModel::Description) {
                m_activity->horizontalHeader()->setSortIndicator(column, order);
                return;
            }
            column = section;
            order = next;
        });
    auto *emptyColumn = new QVBoxLayout(m_noActivity);
    emptyColumn->addWidget(
        new EmptyState(u"list.bullet.rectangle"_s, ShownText::ours(tr("No credit activity yet")),
            ShownText::ours(tr("Credit purchases and usage will appear here."))));
    m_noActivity->setObjectName(u"noActivity"_s);
    // The empty message lies over the table, so mouse events must pass through it to the header
    // and rows beneath.
    m_noActivity->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *activityBox = new QWidget;
    auto *activityStack = new QStackedLayout(activityBox);
    // Both widgets stay visible at once, as the message is laid over the table and does not
    // replace it.
    activityStack->setStackingMode(QStackedLayout::StackAll);
    activityStack->addWidget(m_noActivity);
    activityStack->addWidget(m_activity);
    auto *activityCard = new SectionCard(ShownText::ours(tr("Recent activity")), activityBox);
    activityCard->setObjectName(u"activityCard"_s);

    QVBoxLayout *column = nullptr;
    // The call fills in column through its reference parameter; the layout is null until then.
    QWidget *scroll = scrollingColumn(column);
    m_banner->setRetry([this] { m_model->refresh(); });
    column->addWidget(m_banner);
    column->addWidget(m_notice);
    column->addWidget(m_checking);
    column->addWidget(m_sections);
    column->addWidget(activityCard);
    column->addWidget(accountSecondaryText(ShownText::ours(BillingText::footer()), 0.85));
    column->addStretch(1);

    m_content = new AccountContent(
        ShownText::ours(tr("Couldn't load billing")), [this] { m_model->refresh(); }, scroll);

    frame->setBody(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    BillingStore &store = m_model->store();
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model->refresh(); });
    connect(m_portal, &QToolButton::clicked, this, [this] { m_model->openPortal(); });
    // A new summary or error goes through syncContent(), which includes the sections. The busy,
    // portal and cancel signals change only buttons and labels there, so they go straight to
    // syncSections().
    connect(&store, &BillingStore::summaryChanged, this, &BillingView::syncContent);
    connect(&store, &BillingStore::busyTierIdChanged, this, &BillingView::syncSections);
    connect(&store, &LoadableStore::errorChanged, this, &BillingView::syncContent);
    connect(&store, &LoadableStore::isLoadingChanged, this,
        [this] { m_refresh->setLoading(m_model->store().isLoading()); });
    connect(m_model, &BillingModel::noticeChanged, this, &BillingView::syncNotice);
    connect(m_model, &BillingModel::checkingCheckoutChanged, this,
        [this] { m_checking->setVisible(m_model->checkingCheckout()); });
    connect(m_model, &BillingModel::openingPortalChanged, this, &BillingView::syncSections);
    connect(m_model, &BillingModel::cancellingChanged, this, &BillingView::syncSections);
    // syncSections() also reads the cancelled subscription's id from the app, so a change there
    // has to rebuild the plan row.
    connect(&app, &AppModel::billingChanged, this, &BillingView::syncSections);
    // The application can become active while another page is in front; the model is told only
    // when this one is shown.
    connect(m_state, &ApplicationStateSource::becameActive, this, [this] {
        if (m_shown)
            m_model->becameActive();
    });
    // The signals report only later changes, so the first state is set by hand.
    m_checking->setVisible(false);
    syncNotice();
    syncContent();
}

BillingView::~BillingView() = default;

// Runs at each show, also when a minimised window is restored, so start() is called many times
// over the page's life.
void BillingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
    m_model->start();
}

// Only stops becameActive() from reaching the model; work already under way is not cancelled here.
void BillingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_shown = false;
}

// The content area learns whether a summary exists as well as the error, since a failed reload can
// leave both present at once.
void BillingView::syncContent()
{
    const BillingStore &store = m_model->store();
    m_content->sync(store.summary().has_value(), store.error());
    syncAccountBanner(m_banner, store.error());
    syncSections();
}

void BillingView::syncNotice()
{
    const auto &notice = m_model->notice();
    m_notice->setVisible(notice.has_value());
    // With no notice the banner is just hidden, keeping its old text and actions until the next
    // set().
    if (!notice)
        return;
    // Left empty unless the notice offers a refresh, which makes the banner hide its Refresh
    // button. Dismiss is given every time.
    std::function<void()> refresh;
    if (notice->offersRefresh)
        refresh = [this] { m_model->refresh(); };
    m_notice->set(*notice, std::move(refresh), [this] { m_model->dismissNotice(); });
}

// Rebuilds everything between the banners and the activity card. Cards and buttons carry their
// state from construction, so any change of busy tier, portal or cancelling state replaces them
// all. Anything that must survive a rebuild has to be kept out of this layout or spared in the
// loop, as m_notConfigured is.
void BillingView::syncSections()
{
    m_portal->setEnabled(!m_model->openingPortal());
    const auto &loaded = m_model->store().summary();
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget is deleted later because this can run inside the click of a button being removed,
    // as when a checkout marks its tier busy; deleting it at once would destroy the sender during
    // its own signal. Hiding it first keeps the old row from showing until then.
    while (QLayoutItem *item = m_sectionsLayout->takeAt(0)) {
        QWidget *widget = item->widget();
        if (widget && widget != m_notConfigured) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The loop took it out of the layout without deleting it; it goes back first and so stays on
    // top.
    m_sectionsLayout->addWidget(m_notConfigured);
    m_notConfigured->setVisible(loaded && !loaded->enabled);
    // Nothing loaded yet: the sections stay empty and the activity table is left as it was.
    if (!loaded)
        return;
    const BillingSummary &summary = *loaded;
    m_sectionsLayout->addWidget(billingTiles(summary));
    // With billing switched off the tiles and tiers still show, but there is no row for managing
    // the plan.
    if (summary.enabled && summary.subscription) {
        const BillingSubscription &sub = *summary.subscription;
        auto *row = new QWidget;
        row->setObjectName(u"planActions"_s);
        auto *actions = new QHBoxLayout(row);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(8);
        auto *portal = new QPushButton(m_model->openingPortal() ? tr("Opening…") : tr("Payment && invoices"));
        portal->setObjectName(u"portal"_s);
        portal->setEnabled(!m_model->openingPortal());
        portal->setAutoDefault(false);
        connect(portal, &QPushButton::clicked, this, [this] { m_model->openPortal(); });
        actions->addWidget(portal);
        // The plan counts as ending by the summary's flag or by the app's record of a cancelled
        // subscription. The second covers a summary that does not carry the flag yet. Comparing
        // ids keeps an old cancellation from marking a different subscription.
        if (sub.cancelAtPeriodEnd || m_model->app().billingCancelledSubscription() == sub.id) {
            auto *ends = accountSecondaryText(ShownText::ours(BillingText::planEndLine(sub)), 0.95);
            ends->setObjectName(u"planEnds"_s);
            actions->addWidget(ends);
        } else {
            auto *cancel = new QPushButton(m_model->cancelling() ? tr("Cancelling…") : tr("Cancel plan"));
            cancel->setObjectName(u"cancelPlan"_s);
            cancel->setEnabled(!m_model->cancelling());
            cancel->setAutoDefault(false);
            connect(cancel, &QPushButton::clicked, this, &BillingView::confirmCancel);
            actions->addWidget(cancel);
        }
        actions->addStretch(1);
        m_sectionsLayout->addWidget(row);
    }
    // A group without tiers gets no card, so no empty heading appears.
    if (!summary.plans().isEmpty())
        m_sectionsLayout->addWidget(
            tierSection(ShownText::ours(tr("Monthly plans")), u"/mo"_s, tr("Subscribe"), true, summary));
    if (!summary.packs().isEmpty())
        m_sectionsLayout->addWidget(
            tierSection(ShownText::ours(tr("Credit packs")), QString(), tr("Buy"), false, summary));
    syncActivity(summary);
}

// Builds the card for either plans or packs; the flag picks both the list and the object name.
QWidget *BillingView::tierSection(const ShownText &title, const QString &suffix, const QString &cta,
    bool plans, const BillingSummary &summary)
{
    auto *grid = new QWidget;
    auto *layout = new TileGridLayout(220, 12, grid);
    const auto &busy = m_model->store().busyTierId();
    for (const BillingTier &tier : plans ? summary.plans() : summary.packs()) {
        // One busy tier locks every card in both groups, since each group reads the same id. If
        // "pro" is busy, its card reads "Opening…" and the others keep their label but are
        // disabled. With billing off, all are disabled.
        const TierCard::State state { .current = BillingText::isCurrentPlan(summary, tier),
            .opening = busy == tier.id,
            .enabled = !busy && summary.enabled };
        // The action holds its own copy of the tier, because the loop variable is gone by the time
        // of a click.
        layout->addWidget(
            new TierCard(tier, suffix, cta, state, [this, tier] { m_model->startCheckout(tier); }));
    }
    auto *card = new SectionCard(title, grid);
    card->setObjectName(plans ? u"plans"_s : u"packs"_s);
    return card;
}

// Refills the lasting model in place, which lets the table keep its sort column and order. The
// empty message and the row striping exclude each other.
void BillingView::syncActivity(const BillingSummary &summary)
{
    m_transactions->setRecords(summary.transactions);
    const bool empty = summary.transactions.isEmpty();
    m_activity->setAlternatingRowColors(!empty);
    m_noActivity->setVisible(empty);
    // In a stack that shows all its widgets, the order decides what is on top; the message has to
    // be above the table to be seen.
    m_noActivity->raise();
}

// Asks before cancelling and returns at once, as open() does not block. The box belongs to the
// page and not to the plan row, so a rebuild of the sections while it is open leaves it alone.
// Enter and Escape both keep the plan; only a click on the cancel button goes on.
void BillingView::confirmCancel()
{
    auto *box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(tr("Cancel your plan?"));
    // The text is fixed when the box opens. Without a loaded summary or an end date it speaks of
    // the end of the current period.
    box->setInformativeText(BillingText::cancelMessage(m_model->store().summary()));
    QPushButton *cancel = box->addButton(tr("Cancel Plan"), QMessageBox::DestructiveRole);
    QPushButton *keep = box->addButton(tr("Keep Plan"), QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    // With custom buttons the result code says little, so the clicked button is compared instead.
    // The box still exists here, since closing only schedules its deletion.
    connect(box, &QMessageBox::finished, this, [this, box, cancel] {
        if (box->clickedButton() == cancel)
            m_model->startCancelPlan();
    });
    box->open();
}

} // namespace Pelorin

#include "moc_BillingView.cpp"
