/*
 * Builds the page once from cards, then keeps it current by copying model state into the widgets.
 * The card builders create each widget the sync methods later write to, so they run in the
 * constructor before signals are connected and before the first sync. User actions go to
 * DevelopersModel, whose signals, with those of its TokensStore, come back to syncApps, syncTokens
 * and syncCreate. Each of these reads the present state afresh instead of relying on what a signal
 * carried, so they can run in any order and repeatedly.
 */
#include "Cloud/DevelopersView.h"
#include "Shared/Outside.h"

#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "Cloud/BillingModel.h"
#include "Cloud/CloudAccountParts.h"
#include "Cloud/CloudViewKit.h"
#include "Cloud/DevelopersModel.h"
#include "Cloud/IngestSnippets.h"
#include "Cloud/TokenTable.h"
#include "PelorinKit/DeveloperSnippets.h"
#include "PelorinKit/TokensStore.h"
#include "Shared/OutsideText.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

const QString DevelopersView::keyPlaceholder = u"pl_ingest_…"_s;

namespace {

// The card takes the still empty content widget, and the caller fills it afterwards through
// `body`. Each call overwrites `body`, so a caller that reuses one variable must finish a card
// before starting the next.
QWidget *developersCard(const ShownText &title, QVBoxLayout *&body)
{
    auto *content = new QWidget;
    body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    return new SectionCard(title, content);
}

// Resources and Limits: 320 wide beside the others, the row's width under them. A fixed width held
// the page at 320 where the row had less (beside the agent and the sidebar).
class DevelopersSideColumn : public QWidget
{
public:
    QSize sizeHint() const override { return { 320, QWidget::sizeHint().height() }; }
};

// The cards one under the other in `column`.
QWidget *developersColumn(QWidget *column, std::initializer_list<QWidget *> cards)
{
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget *card : cards)
        layout->addWidget(card);
    // Takes the spare height, so a column shorter than its neighbour keeps its cards at the top
    // instead of stretching them.
    layout->addStretch(1);
    return column;
}

// The session's origin with a resource's path after it.
QUrl developersResourceURL(QUrl origin, const QString &path)
{
    // Drops one trailing slash so the join doesn't double it: with the path "/docs", an origin
    // path of "/" becomes "" and gives "/docs", and "/base/" gives "/base/docs". `origin` is a
    // copy, so the caller's URL stays as it was.
    QString base = origin.path();
    if (base.endsWith(u'/'))
        base.chop(1);
    origin.setPath(base + path);
    return origin;
}

} // namespace

DevelopersView::DevelopersView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new DevelopersModel(app, this))
    , m_refresh(new RefreshButton)
    , m_banner(new ErrorBanner(u"Cloud/DevelopersView.cpp"_s))
{
    auto *browser = new QToolButton;
    browser->setText(tr("Open in Browser"));
    browser->setIcon(Icons::get(u"safari"_s));
    browser->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    browser->setAutoRaise(true);
    auto *frame = new PageFrame(ShownText::ours(tr("Developers")), { m_refresh, browser });
    frame->setSubtitle(
        ShownText::ours(tr("Send metrics from any app, read them back from your own tools, or let an AI "
                           "assistant do the integration")));

    QVBoxLayout *column = frame->column();
    column->setSpacing(16);
    m_banner->setRetry([this] { m_model->refresh(); });
    column->addWidget(m_banner);
    auto *row = new QWidget;
    auto *adaptive = new AdaptiveRowLayout(820, 16, row);
    // Must come before the connections and syncs below: it creates the app text, the prompt's slot
    // and, through tokensCard(), the name field, the buttons, the secret's row and the table, all
    // of which they use without a null check.
    QWidget *left = gettingStarted();
    QWidget *right = developersColumn(new DevelopersSideColumn, { resourcesCard(), limitsCard() });
    adaptive->addWidget(left);
    adaptive->addWidget(right);
    column->addWidget(row);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    m_alert = new ActionErrorAlert(m_model->actionError(), this);

    TokensStore &store = m_model->tokens();
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model->refresh(); });
    // Goes to the production page, whereas the resource buttons follow the session's own origin.
    connect(browser, &QToolButton::clicked, this,
        [this] { m_model->app().openInBrowser(BillingModel::productionPage(u"/developers"_s)); });
    connect(m_model, &DevelopersModel::appsChanged, this, &DevelopersView::syncApps);
    connect(m_model, &DevelopersModel::creatingChanged, this, &DevelopersView::syncCreate);
    // Clearing the field also emits textChanged, which runs syncCreate and so disables the button
    // again. A failed creation doesn't emit created(), so the typed name stays for another try.
    connect(m_model, &DevelopersModel::created, m_tokenName, &QLineEdit::clear);
    // The page holds the new token's name: a sign-out asks, an ended session keeps it for the user.
    holdFormEdit(this, app, { m_tokenName });
    // Four different changes share one slot because the banner, the table and the secret's box are
    // all derived from the same store.
    connect(&store, &TokensStore::tokensChanged, this, &DevelopersView::syncTokens);
    connect(&store, &TokensStore::busyIdChanged, this, &DevelopersView::syncTokens);
    connect(&store, &TokensStore::newTokenChanged, this, &DevelopersView::syncTokens);
    connect(&store, &LoadableStore::errorChanged, this, &DevelopersView::syncTokens);
    connect(&store, &LoadableStore::isLoadingChanged, this,
        [this] { m_refresh->setLoading(m_model->tokens().isLoading()); });
    // Signals announce only later changes, so the first state is copied by hand. This syncApps
    // call also builds the first prompt buttons.
    syncApps();
    syncTokens();
    syncCreate();
}

DevelopersView::~DevelopersView() = default;

void DevelopersView::showEvent(QShowEvent *event)
{
    // The view asks for loading here and not in its constructor. Qt sends a show event each time
    // the page reappears, so start() is called repeatedly during the page's life and has to accept
    // that.
    QWidget::showEvent(event);
    m_model->start();
}

QWidget *DevelopersView::gettingStarted()
{
    // Read once: the two snippets keep this origin for as long as the view lives. The prompt
    // buttons read it again whenever syncApps rebuilds them.
    const QUrl origin = m_model->origin();
    QVBoxLayout *body = nullptr;
    QWidget *create = developersCard(ShownText::ours(tr("1 · Create an app")), body);
    // Left empty here, since its sentence depends on the apps; syncApps writes it.
    m_createApp = accountSecondaryText(ShownText());
    m_createApp->setObjectName(u"createAppText"_s);
    body->addWidget(m_createApp);

    QWidget *send = developersCard(ShownText::ours(tr("2 · Send data")), body);
    body->addWidget(accountSecondaryText(
        ShownText::ours(tr("Websites: one script tag. Servers: POST batches of points."))));
    // Neither snippet is given one of the account's keys: the website tag carries keyPlaceholder
    // and the server command receives only the origin.
    body->addWidget(new CodeBlock(DeveloperSnippets::websiteTag(origin, keyPlaceholder), tr("Website")));
    body->addWidget(new CodeBlock(DeveloperSnippets::curlWithKeyVariable(origin), tr("Any server")));

    QWidget *assistant = developersCard(ShownText::ours(tr("Integrate with an AI assistant")), body);
    body->addWidget(accountSecondaryText(
        ShownText::ours(tr("Paste into Claude Code, Cursor or any assistant. The full-docs variant "
                           "works even when the assistant can’t browse."))));
    // Remembered because this card's last item is replaced during the page's life: syncApps
    // deletes the old prompt buttons and appends new ones here.
    m_promptSlot = body;

    return developersColumn(new QWidget, { create, send, assistant, tokensCard() });
}

QWidget *DevelopersView::tokensCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = developersCard(ShownText::ours(tr("API tokens")), body);
    body->addWidget(accountSecondaryText(
        ShownText::ours(tr("Read your metrics from scripts and dashboards: GET /api/metrics/overview, "
                           "/api/metrics/query, /api/apps. Send as Authorization: Bearer …")),
        0.85));

    m_tokenName = new QLineEdit;
    m_tokenName->setObjectName(u"tokenName"_s);
    m_tokenName->setPlaceholderText(tr("Grafana, CI script, …"));
    m_tokenName->setMaximumWidth(280);
    m_create = new QPushButton;
    m_create->setObjectName(u"createToken"_s);
    // In a dialog, Qt lets Return press an auto-default button. The field's returnPressed already
    // starts a creation, so the button stays out of it.
    m_create->setAutoDefault(false);
    auto *createRow = new QHBoxLayout;
    createRow->addWidget(m_tokenName, 1);
    createRow->addWidget(m_create);
    createRow->addStretch(0);
    body->addLayout(createRow);
    connect(m_tokenName, &QLineEdit::textChanged, this, &DevelopersView::syncCreate);
    // Return works even while the button is disabled, so this path relies on startCreate() itself
    // refusing a blank name or a second creation.
    connect(
        m_tokenName, &QLineEdit::returnPressed, this, [this] { m_model->startCreate(m_tokenName->text()); });
    connect(m_create, &QPushButton::clicked, this, [this] { m_model->startCreate(m_tokenName->text()); });

    // The new secret, shown until "Done".
    m_secretBox = new QWidget;
    m_secretBox->setObjectName(u"newTokenBox"_s);
    auto *secretColumn = new QVBoxLayout(m_secretBox);
    secretColumn->setContentsMargins(0, 0, 0, 0);
    secretColumn->setSpacing(6);
    auto *lockRow = new QHBoxLayout;
    lockRow->setSpacing(4);
    auto *lock = new QLabel;
    lock->setPixmap(Icons::pixmap(u"lock.fill"_s, 12, Theme::secondaryLabel(), devicePixelRatioF()));
    lockRow->addWidget(lock);
    lockRow->addWidget(
        accountSecondaryText(ShownText::ours(tr("Copy it now — it won't be shown again.")), 0.85), 1);
    secretColumn->addLayout(lockRow);
    // Kept as a member because syncTokens later inserts the copy button between the two widgets
    // added here.
    m_secretRow = new QHBoxLayout;
    m_secret = new QLabel;
    m_secret->setObjectName(u"newTokenSecret"_s);
    // A QLabel guesses the format by default and could render markup found in the text; the secret
    // has to appear character for character.
    m_secret->setTextFormat(Qt::PlainText);
    m_secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_secret->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_secret->setMargin(8);
    m_secret->setMinimumWidth(120);
    // With an ignored width hint, a long secret can't widen the page: the label takes what the row
    // leaves it, down to the minimum of 120.
    m_secret->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Needed for the tint syncTokens puts in the Window colour, which a child label doesn't paint
    // by default.
    m_secret->setAutoFillBackground(true);
    auto *done = new QPushButton(tr("Done"));
    done->setObjectName(u"dismissSecret"_s);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, [this] { m_model->dismissSecret(); });
    m_secretRow->addWidget(m_secret, 1);
    m_secretRow->addWidget(done);
    secretColumn->addLayout(m_secretRow);
    body->addWidget(m_secretBox);

    m_noTokens = new EmptyLine(ShownText::ours(tr("No API tokens yet.")));
    m_noTokens->setObjectName(u"noTokens"_s);
    body->addWidget(m_noTokens);
    // Starts with no tokens and no busy row; syncTokens supplies both. The table's revoke action
    // leads to the confirmation, never straight to the model.
    m_table = new TokenTable({}, std::nullopt, [this](const ApiToken &token) { confirmRevoke(token); });
    body->addWidget(m_table);
    return card;
}

QWidget *DevelopersView::resourcesCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = developersCard(ShownText::ours(tr("Resources")), body);
    for (const DeveloperResource &resource : DeveloperResource::all()) {
        auto *button = new QPushButton;
        makePlainPointerButton(button);
        auto *label = new QVBoxLayout(button);
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(2);
        auto *title = new QLabel(resource.title + u" ↗"_s);
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setWeight(QFont::Medium);
        title->setFont(font);
        title->setForegroundRole(QPalette::Text);
        label->addWidget(title);
        label->addWidget(accountSecondaryText(ShownText::ours(resource.body), 0.85));
        // The labels cover the button, so they let the mouse through and hovering or pressing the
        // text acts on the button itself.
        for (QLabel *part : button->findChildren<QLabel *>())
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button sizes itself from its own text and icon, not from a layout placed inside
        // it. Without this minimum the two labels could be cut off.
        button->setMinimumHeight(label->sizeHint().height());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The path is copied because `resource` is only a loop reference. The origin is read at
        // the click, so the link follows the session's cloud at that moment.
        connect(button, &QPushButton::clicked, this, [this, path = resource.path] {
            m_model->app().openInBrowser(developersResourceURL(m_model->origin(), path));
        });
        body->addWidget(button);
    }
    return card;
}

QWidget *DevelopersView::limitsCard()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = developersCard(ShownText::ours(tr("Limits")), body);
    body->setSpacing(6);
    for (const auto &[label, value] : DeveloperSnippets::limits()) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(label);
        name->setTextFormat(Qt::PlainText);
        name->setForegroundRole(QPalette::PlaceholderText);
        auto *amount = new QLabel(value);
        amount->setTextFormat(Qt::PlainText);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(amount);
        body->addLayout(row);
    }
    return card;
}

void DevelopersView::syncApps()
{
    syncTokens(); // the banner says what either read left
    const auto &apps = m_model->apps();
    // The app's name is outside text, so it enters the sentence through OutsideText and not
    // through a plain arg().
    m_createApp->setText(apps.isEmpty()
            ? tr("Each app gets its own write-only ingest key. Create your first app from Overview.")
            : OutsideText::shownWrapped(OutsideText::sentence(
                tr("Each app gets its own write-only ingest key. Your keys live on each "
                   "app's page (e.g. %1) — or create another app from Overview."),
                apps.first().name)));
    // The buttons depend on the first app's name, so a reload that leaves it unchanged keeps them.
    // Going from no apps to a first app "Shop" changes "my app" to "Shop" and rebuilds them. The
    // null test lets the first call through.
    if (m_prompt && m_promptName == m_model->appName())
        return;
    m_promptName = m_model->appName();
    // Deleted at once, not later, so the old buttons have left the layout before the new ones are
    // added. On the first call the pointer is null and this does nothing.
    delete m_prompt;
    m_prompt = new AIPromptButtons(m_model->app(), m_model->origin(), m_promptName, std::nullopt, true);
    m_promptSlot->addWidget(m_prompt);
}

void DevelopersView::syncTokens()
{
    const TokensStore &store = m_model->tokens();
    syncAccountBanner(m_banner, m_model->loadFailure());
    const QList<ApiToken> tokens = store.apiTokens();
    // The "no tokens" line needs a list that was read and is empty. Before the first successful
    // read it stays hidden, so a page still loading, or one whose load failed, doesn't claim that
    // the account has no tokens.
    m_noTokens->setVisible(store.tokens().has_value() && tokens.isEmpty());
    m_table->setVisible(!tokens.isEmpty());
    // This slot also runs for busy, error and secret changes; the comparison spares the table a
    // refill when its tokens are the same.
    if (m_table->tokens() != tokens)
        m_table->setTokens(tokens);
    m_table->setBusyId(store.busyId());

    const auto &secret = store.newToken();
    m_secretBox->setVisible(secret.has_value());
    // Only a secret not yet on show gets here. Reloads that keep the same one leave the label, and
    // any selection in it, alone.
    if (secret && m_secretShown != *secret) {
        // The secret is the cloud's: the label shows its row's start, Copy copies it whole.
        m_secretShown = *secret;
        m_secret->setText(secret->row());
        QPalette palette = m_secret->palette();
        palette.setColor(QPalette::Window, Theme::withAlpha(Theme::quaternaryFill(), 0.4));
        m_secret->setPalette(palette);
        // Built anew for each secret, because the text to copy is handed over at construction.
        // Index 1 below puts it after the label and before "Done".
        delete m_copySecret;
        m_copySecret = new CopyButton(secret->wire(), tr("Copy"));
        m_copySecret->setObjectName(u"copySecret"_s);
        m_copySecret->setSecret(true);
        m_secretRow->insertWidget(1, m_copySecret);
    }
    // Hiding the box isn't enough: the label's text is dropped too, and the remembered value is
    // reset so that the next secret counts as new.
    if (!secret) {
        m_secret->clear();
        m_secretShown = Outside();
    }
}

void DevelopersView::syncCreate()
{
    const bool creating = m_model->creating();
    m_create->setText(creating ? tr("Creating…") : tr("Create token"));
    // Two sources decide this, the model and the field, so both creatingChanged and textChanged
    // lead here. A name of only spaces trims to nothing and keeps the button disabled.
    m_create->setEnabled(!creating && DevelopersModel::canCreate(m_tokenName->text()));
}

void DevelopersView::confirmRevoke(const ApiToken &token)
{
    // The answer arrives later through the callback. The token is captured by value because the
    // list it came from may be reloaded meanwhile, and the model through a QPointer because the
    // page may be gone by then. Declining does nothing.
    askDestructive(this, OutsideText::sentence(tr("Revoke %1?"), token.name),
        ShownText::ours(tr("Anything using this token stops working immediately.")),
        ShownText::ours(tr("Revoke")), [model = QPointer(m_model), token](bool confirmed) {
            if (confirmed && model)
                model->startRevoke(token);
        });
}

} // namespace Pelorin

#include "moc_DevelopersView.cpp"
