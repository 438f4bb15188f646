/*
 * Builds the pages of the GitHub connection settings and keeps them in step with their models. A
 * constructor creates the widgets, puts them in a layout, wires edits and clicks to model calls,
 * connects the model's changed signal to refresh or rebuild, and draws the first state itself.
 * Input goes from widget to model, and what is displayed comes back through changed, so the click
 * handlers seldom touch the page. The open state of the repository groups is different: it lives
 * in the tab. Slots are connected before shown() or startLoad() runs, so a change made there
 * reaches the page.
 */
#include "Settings/Connect/ConnGitHubTabs.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/PaneValue.h"
#include "Panes/SecretField.h"
#include "PelorinKit/Fmt.h"
#include "Settings/Connect/ConnGitHubAppModel.h"
#include "Settings/Connect/ConnGitHubOAuthModel.h"
#include "Settings/Connect/ConnGitHubReposModel.h"
#include "Settings/Connect/ConnGitHubTokenModel.h"
#include "Settings/Connect/ConnOutsideList.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

// Read-only binding for a field that needs to know whether a value is stored. The setter does
// nothing, so the flag can change just through the model, and onChange is hooked to the model's
// changed signal.
template<typename Model> PaneValue<bool> connFlag(Model *model, std::function<bool()> get)
{
    return PaneValue<bool>(
        std::move(get), [](const bool &) {},
        [model](QObject *context, std::function<void()> onChange) {
            // The caller's context object bounds the connection: Qt drops it when the context or
            // the model is destroyed, so onChange isn't called for a field that is gone.
            return QObject::connect(model, &ConnGitHubTabModel::changed, context, std::move(onChange));
        });
}

// Two-way counterpart of connFlag: edits go through set, and the model's changed signal tells the
// field to read get again. The model pointer isn't owned here, so the caller must keep the model
// alive.
template<typename Model>
PaneValue<QString> connText(
    Model *model, std::function<QString()> get, std::function<void(const QString &)> set)
{
    return PaneValue<QString>(
        std::move(get), std::move(set), [model](QObject *context, std::function<void()> onChange) {
            return QObject::connect(model, &ConnGitHubTabModel::changed, context, std::move(onChange));
        });
}

// Colours a label by changing one role in a copy of its own palette, which leaves the other roles
// as they were. It can be called again with another color, as the refresh methods do when a state
// changes.
void connTint(QLabel *label, const QColor &color)
{
    label->setForegroundRole(QPalette::WindowText); // captions draw in another role
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *connFooter(const ShownText &text)
{
    auto *label = PaneStyle::captionLabel(text);
    label->setWordWrap(true);
    return label;
}

QToolButton *connRefreshButton()
{
    auto *button = new QToolButton;
    button->setIcon(Icons::get(QStringLiteral("arrow.clockwise")));
    button->setAutoRaise(true);
    button->setToolTip(QObject::tr("Refresh"));
    button->setAccessibleName(QObject::tr("Refresh"));
    setPointer(button);
    return button;
}

// A one-line caption of a text from outside: ends in "…" when short of room instead of widening the pane.
QLabel *connElidedCaption(const ShownText &text)
{
    auto *label = new ElidedLabel(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    // Scales the label's own font instead of setting a fixed size, so the caption follows the
    // user's font: 10 pt becomes 8.5 pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

// The most characters of a name a button shows.
constexpr qsizetype connButtonLimit = 48;

// A stored value too long to edit shows its start read-only; the model keeps it whole.
void connSetText(QLineEdit *field, const QString &text)
{
    keepStoredText(field, Outside(text));
}

} // namespace

// ---- token ----

ConnGitHubTokenTab::ConnGitHubTokenTab(std::shared_ptr<ConnGitHubTokenModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_result(new PaneTestResultLabel)
    , m_remove(new QPushButton(tr("Remove")))
    , m_save(new QPushButton(tr("Save && Test")))
{
    // The lambdas capture this raw pointer, not the shared_ptr. The tab's m_model holds the model
    // meanwhile, and connections that name the tab as context end with the tab.
    ConnGitHubTokenModel *tab = m_model.get();
    // The field gets its own subscription to the model through connFlag and connText, which is why
    // refresh() below doesn't mention it.
    m_field = new SecretField(ShownText::ours(tr("Personal access token")),
        ShownText::ours(tr("Fine-grained or classic, with repo and read:org.")),
        connFlag(tab, [tab] { return tab->stored(); }),
        connText(
            tab, [tab] { return tab->token(); }, [tab](const QString &text) { tab->setToken(text); }));
    // In a dialog the default button is the one Enter presses.
    m_save->setDefault(true);
    // %1 is the site and %2 the translated caption, so translators never handle the address. The
    // query asks GitHub to preselect the repo and read:org scopes that the field's hint names.
    auto *link = new QLabel(
        QStringLiteral("<a href=\"%1/settings/tokens/new?scopes=repo,read:org&description=Pelorin\">%2</a>")
            .arg(QString::fromLatin1(ConnGitHub::site), tr("Create a token on GitHub ↗")));
    // The label isn't set to open external links, so a click merely emits linkActivated, and the
    // app's own openInBrowser decides how the address is opened.
    connect(link, &QLabel::linkActivated, this,
        [tab](const QString &url) { tab->app().openInBrowser(QUrl(url)); });
    setPointer(link);
    PaneStyle::attachForm(this,
        Column { Group { ShownText(),
                     Column { m_field, Row { m_result, Stretch(), m_remove, m_save },
                         connFooter(ShownText::ours(
                             tr("Create one at %1 → Settings → Developer settings → Personal access tokens. "
                                "Saving switches the active method to Token.")
                                 .arg(QString::fromLatin1(ConnGitHub::site)))) } },
            Group { ShownText(), Column { link } }, Stretch() });
    // startSaveAndTest and startRemove check canSave() and busy() again themselves, so the enabled
    // state set in refresh() is a hint to the user and not the sole guard.
    connect(m_save, &QPushButton::clicked, this, [tab] { tab->startSaveAndTest(); });
    connect(m_remove, &QPushButton::clicked, this, [tab] { tab->startRemove(); });
    connect(tab, &ConnGitHubTabModel::changed, this, &ConnGitHubTokenTab::refresh);
    // The changed signal reports later changes only, so the first state has to be drawn by hand.
    refresh();
}

// Copies the model's state into the widgets. It changes nothing in the model, so running it on any
// changed signal can't start another round.
void ConnGitHubTokenTab::refresh()
{
    m_result->setResult(m_model->result());
    // Remove appears only while a token is stored, and is greyed out during a running action
    // instead of vanishing, which keeps the row from jumping.
    m_remove->setVisible(m_model->stored());
    m_remove->setEnabled(!m_model->busy());
    m_save->setEnabled(m_model->canSave());
}

// ---- OAuth app ----

ConnGitHubOAuthTab::ConnGitHubOAuthTab(std::shared_ptr<ConnGitHubOAuthModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_clientId(new QLineEdit)
    , m_save(new QPushButton(tr("Save Credentials")))
    , m_status(new ElidedLabel)
    , m_scopes(new ElidedLabel)
    , m_scopesRow(new QWidget)
    , m_portWarning(new QLabel)
    , m_warningRow(new QWidget)
    , m_result(new PaneTestResultLabel)
    , m_disconnect(new QPushButton(tr("Disconnect")))
    , m_authorize(new QPushButton(tr("Authorize in Browser…")))
{
    // Raw pointer for the lambdas; m_model keeps the model alive while the tab exists.
    ConnGitHubOAuthModel *tab = m_model.get();
    m_clientId->setPlaceholderText(QStringLiteral("Iv1.8a61f9…"));
    m_clientId->setAccessibleName(tr("Client ID"));
    m_secret = new SecretField(ShownText::ours(tr("Client secret")), std::nullopt,
        connFlag(tab, [tab] { return tab->secretStored(); }),
        connText(
            tab, [tab] { return tab->clientSecret(); },
            [tab](const QString &text) { tab->setClientSecret(text); }));
    // QLabel guesses the format by default and would render text that looks like markup. Plain
    // text shows status and scopes literally.
    m_status->setTextFormat(Qt::PlainText);
    m_scopes->setTextFormat(Qt::PlainText);
    // The caption and the value share one container widget, so refresh() can hide the whole row
    // when there are no scopes, not just the value.
    Row { ShownText::ours(tr("Scopes")), Stretch(), m_scopes, margins(0) }.attachTo(m_scopesRow);
    m_portWarning->setWordWrap(true);
    connTint(m_portWarning, Theme::color(NamedColor::Orange));
    // The warning text wraps, so the symbol is aligned to the top and stays beside the first line.
    // The container lets the symbol and the text be hidden together.
    Row { align(PaneStyle::symbolLabel(
                    ShownText::ours(QStringLiteral("exclamationmark.triangle.fill")), NamedColor::Orange),
              Qt::AlignTop),
        m_portWarning, margins(0) }
        .attachTo(m_warningRow);
    m_authorize->setDefault(true);
    PaneStyle::attachForm(this,
        Column {
            Group { ShownText::ours(tr("Your OAuth app")),
                Column { Form { ShownText::ours(tr("Client ID")), m_clientId }, m_secret,
                    Row { Stretch(), m_save },
                    connFooter(ShownText::ours(tr(
                        "Register an OAuth app at github.com → Settings → Developer settings with the "
                        "callback URL http://localhost:3847/api/integrations/github/oauth/callback."))) } },
            Group { ShownText::ours(tr("Authorization")),
                Column { Row { ShownText::ours(tr("Status")), Stretch(), m_status }, m_scopesRow,
                    m_warningRow, Row { m_result, Stretch(), m_disconnect, m_authorize } } },
            Stretch() });
    // textEdited fires for typing but not for setText, so text that refresh() puts into the field
    // isn't sent back to the model as if the user had entered it.
    connect(m_clientId, &QLineEdit::textEdited, this, [tab](const QString &text) { tab->setClientId(text); });
    connect(m_save, &QPushButton::clicked, this, [tab] { tab->startSave(); });
    connect(m_disconnect, &QPushButton::clicked, this, [tab] { tab->startDisconnect(); });
    // One button has two jobs. The model's state at the moment of the click decides between them,
    // not the caption, so a translated or outdated caption can't pick the wrong action.
    connect(m_authorize, &QPushButton::clicked, this, [tab] {
        if (tab->waiting())
            tab->cancelWait();
        else
            tab->startAuthorize();
    });
    connect(tab, &ConnGitHubTabModel::changed, this, &ConnGitHubOAuthTab::refresh);
    // The supervisor can change without the model emitting anything, so its signal also makes the
    // tab read the model again.
    connect(&tab->app().supervisor(), &RunnerSupervisor::changed, this, &ConnGitHubOAuthTab::refresh);
    // Called after the connections are made, so changes it signals reach refresh(). The explicit
    // refresh() after it covers the case where nothing is signalled.
    tab->shown();
    refresh();
}

// Redraws the tab from the model. It runs for the model's signal, for the supervisor's signal and
// once from the constructor, so it must give the same result however often it is called.
void ConnGitHubOAuthTab::refresh()
{
    const ConnGitHubOAuthModel &tab = *m_model;
    connSetText(m_clientId, tab.clientId());
    m_save->setEnabled(tab.canSave());
    m_status->setText(tab.statusText());
    // The tint is set on both branches, since a label that was green while connected would
    // otherwise stay green after a disconnect.
    connTint(m_status, tab.connected() ? Theme::color(NamedColor::Green) : Theme::secondaryLabel());
    const QList<Outside> scopes = tab.scopes();
    m_scopes->setText(connShownList(scopes));
    m_scopesRow->setVisible(!scopes.isEmpty());
    const auto warning = tab.portWarning();
    // Without a warning the text is cleared too, so an old message doesn't linger in the hidden
    // row.
    m_portWarning->setText(warning.value_or(QString()));
    m_warningRow->setVisible(warning.has_value());
    m_result->setResult(tab.result());
    m_disconnect->setVisible(tab.connected());
    m_disconnect->setEnabled(!tab.busy());
    // The caption follows the same waiting() test as the click handler: while waiting it reads
    // Cancel and a click calls cancelWait(), otherwise a click calls startAuthorize().
    m_authorize->setText(tab.waiting() ? tr("Cancel") : tr("Authorize in Browser…"));
    m_authorize->setEnabled(tab.canAuthorize());
}

// ---- GitHub App ----

ConnGitHubAppTab::ConnGitHubAppTab(std::shared_ptr<ConnGitHubAppModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_form(new QWidget)
    , m_appId(new QLineEdit)
    , m_slug(new QLineEdit)
    , m_keyStatus(new QLabel)
    , m_choose(new QPushButton(tr("Choose .pem…")))
    , m_paste(new QPushButton(tr("Paste")))
    , m_formResult(new PaneTestResultLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_verify(new QPushButton(tr("Verify && Save")))
    , m_configured(new QWidget)
    , m_storedId(PaneStyle::plainLabel(ShownText()))
    , m_storedSlug(PaneStyle::plainLabel(ShownText()))
    , m_storedInstallation(PaneStyle::plainLabel(ShownText()))
    , m_appResult(new PaneTestResultLabel)
    , m_disconnect(new QPushButton(tr("Disconnect…")))
    , m_replace(new QPushButton(tr("Replace Credentials…")))
    , m_loading(new BusyIndicator(16))
    , m_empty(new EmptyLine(
          ShownText::ours(tr("No installations. Install the app on an account or organization first."))))
    , m_rows(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rows))
{
    // Raw pointer for the lambdas; m_model keeps the model alive while the tab exists.
    ConnGitHubAppModel *tab = m_model.get();
    m_appId->setPlaceholderText(QStringLiteral("840917"));
    m_slug->setPlaceholderText(tr("Optional"));
    // The stored flag is fixed at false, so this field never reports a secret already saved. Its
    // setter passes the current App ID and slug along, because setFields takes the three values
    // together.
    m_webhook = new SecretField(ShownText::ours(tr("Webhook secret")), std::nullopt,
        connFlag(tab, [] { return false; }),
        connText(
            tab, [tab] { return tab->webhookSecret(); },
            [tab](const QString &text) { tab->setFields(tab->appId(), tab->appSlug(), text); }));
    m_verify->setDefault(true);
    auto *keyLabel = PaneStyle::titleAndDetail(
        ShownText::ours(tr("Private key")), ShownText::ours(tr("Stored in your keyring by the runner.")));
    // The tab holds two pages, this credentials form and the configured view below. Both are built
    // once and stay in the layout; refresh() shows one and hides the other.
    PaneStyle::attachForm(m_form,
        Column {
            Group { ShownText::ours(tr("GitHub App credentials")),
                Column { Form { ShownText::ours(tr("App ID")), m_appId, br, ShownText::ours(tr("App slug")),
                             m_slug, br, keyLabel, Row { m_keyStatus, Stretch(), m_choose, m_paste } },
                    m_webhook, Row { m_formResult, Stretch(), m_cancel, m_verify },
                    connFooter(ShownText::ours(
                        tr("Create an app at %1 → Settings → Developer settings → GitHub Apps and "
                           "generate a private key. The runner verifies it with GitHub before saving.")
                            .arg(QString::fromLatin1(ConnGitHub::site)))) } },
            Stretch() });
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    auto *refreshButton = connRefreshButton();
    auto *header = new QWidget;
    auto *title = new QLabel(tr("Installations"));
    // Works on a copy of the title's font, so only the weight differs from the default.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    Row { title, Stretch(), refreshButton, margins(0) }.attachTo(header);
    PaneStyle::attachForm(m_configured,
        Column {
            Group { ShownText::ours(tr("GitHub App")),
                Column { Form { ShownText::ours(tr("App ID")), m_storedId, br, ShownText::ours(tr("Slug")),
                             m_storedSlug, br, ShownText::ours(tr("Installation")), m_storedInstallation },
                    Row { m_appResult, Stretch(), m_disconnect, m_replace } } },
            header, Row { Stretch(), m_loading, Stretch() }, m_empty, m_rows, Stretch() });
    Column { m_form, m_configured, margins(0) }.attachTo(this);

    // Each edit replaces one value and passes the model's current ones for the rest. Typing 84 as
    // App ID calls setFields with 84, the present slug and the present webhook secret. Swapping
    // arguments would mix up the fields without a compile error, as they are all strings.
    connect(m_appId, &QLineEdit::textEdited, this,
        [tab](const QString &text) { tab->setFields(text, tab->appSlug(), tab->webhookSecret()); });
    connect(m_slug, &QLineEdit::textEdited, this,
        [tab](const QString &text) { tab->setFields(tab->appId(), text, tab->webhookSecret()); });
    connect(m_choose, &QPushButton::clicked, this, &ConnGitHubAppTab::chooseKey);
    // The clipboard is read at the moment of the click. Whatever text it holds goes to the model,
    // and refresh() then reports whether it is a PEM key.
    connect(m_paste, &QPushButton::clicked, this,
        [tab] { tab->setPrivateKey(QGuiApplication::clipboard()->text()); });
    // Cancel and Replace are a pair: Replace sets the reconfiguring flag, Cancel clears it, and
    // the page shown follows from the model's showsForm().
    connect(m_cancel, &QPushButton::clicked, this, [tab] { tab->setReconfiguring(false); });
    connect(m_verify, &QPushButton::clicked, this, [tab] { tab->startConfigure(); });
    connect(m_replace, &QPushButton::clicked, this, [tab] { tab->setReconfiguring(true); });
    connect(refreshButton, &QToolButton::clicked, this, [tab] { tab->startLoadInstallations(); });
    // Disconnecting deletes secrets, so it asks first. exec() runs a nested event loop and returns
    // once the box is closed.
    connect(m_disconnect, &QPushButton::clicked, this, [this, tab] {
        QMessageBox confirm(QMessageBox::Warning, tr("Disconnect the GitHub App?"),
            tr("Disconnect the GitHub App?"), QMessageBox::Cancel, this);
        confirm.setInformativeText(tr("The private key and webhook secret are deleted from your keyring."));
        QPushButton *go = confirm.addButton(tr("Disconnect"), QMessageBox::DestructiveRole);
        confirm.exec();
        // The added button has no standard button value, so the pressed button is compared by
        // pointer. Cancel and Escape both end here without a match, and nothing is disconnected.
        if (confirm.clickedButton() == go)
            tab->startDisconnect();
    });
    connect(tab, &ConnGitHubTabModel::changed, this, &ConnGitHubAppTab::refresh);
    // Comes after the changed connection, so updates it triggers are drawn, and before the
    // refresh() that draws the first state.
    tab->shown();
    refresh();
}

// Asks for a key file and passes its path on; reading and judging the content is left to the
// model. A cancelled dialog leaves an earlier key in place.
void ConnGitHubAppTab::chooseKey()
{
    QFileDialog dialog(this, tr("Choose a private key"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({ tr("PEM key (*.pem)"), tr("All files (*)") });
    // Hidden adds dot files and dot folders to the listing, where keys are often kept, such as
    // .ssh. NoDotAndDotDot leaves out the entries for the current and parent folder.
    dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // constFirst() needs a non-empty list, so the selection is checked as well as the dialog's
    // result.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_model->loadKeyFile(dialog.selectedFiles().constFirst());
}

// Fills both pages, including the hidden one, so switching between them needs no further work.
void ConnGitHubAppTab::refresh()
{
    const ConnGitHubAppModel &tab = *m_model;
    m_form->setVisible(tab.showsForm());
    m_configured->setVisible(!tab.showsForm());
    connSetText(m_appId, tab.appId());
    connSetText(m_slug, tab.appSlug());
    // Three states: no key, a valid PEM key, and text that isn't one. The empty case is tested
    // first, so a form not yet filled in shows a neutral note instead of a red error.
    if (tab.privateKey().isEmpty()) {
        m_keyStatus->setText(tr("Not chosen"));
        connTint(m_keyStatus, Theme::secondaryLabel());
    } else if (tab.pemValid()) {
        m_keyStatus->setText(tr("PEM key loaded"));
        connTint(m_keyStatus, Theme::color(NamedColor::Green));
    } else {
        m_keyStatus->setText(tr("Not a PEM private key"));
        connTint(m_keyStatus, Theme::color(NamedColor::Red));
    }
    // Both pages have a result label of their own and get the same result, so the message stays
    // visible when the page switches after an action.
    m_formResult->setResult(tab.result());
    m_appResult->setResult(tab.result());
    m_cancel->setVisible(tab.reconfiguring());
    m_verify->setEnabled(tab.canVerify());
    m_storedId->setText(tab.storedAppId());
    m_storedSlug->setText(tab.storedSlug());
    // Passing the shown flag each time brings the row back when a slug turns up later.
    PaneStyle::setRowShown(m_storedSlug, !tab.storedSlug().isEmpty());
    // A stored id is shown with a number sign, so 5012 reads #5012. An empty one means no
    // installation has been picked yet.
    m_storedInstallation->setText(
        tab.storedInstallation().isEmpty() ? tr("None selected") : u"#" + tab.storedInstallation());
    m_disconnect->setEnabled(!tab.busy());
    m_loading->setVisible(tab.loadingInstallations());
    // The empty line needs all three: no load running, a list that has been read, and nothing in
    // it. Without the middle test it would claim there are no installations before anyone had
    // looked.
    m_empty->setVisible(
        !tab.loadingInstallations() && tab.installationsRead() && tab.installations().isEmpty());
    rebuildInstallations();
}

// Throws away the rows and builds new ones from the model. Nothing in a row is updated in place,
// so the In use mark and the enabled state of the Use buttons are right for the state just read.
void ConnGitHubAppTab::rebuildInstallations()
{
    // takeAt hands over the layout item but the item doesn't own its widget, so both are deleted.
    // The loop ends when takeAt returns null for an empty layout.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ConnGitHubAppModel *tab = m_model.get();
    for (const ConnGitHubInstallation &installation : tab->installations()) {
        // The id is copied so the click handler carries its own value; the loop's reference is
        // gone by the time of the click.
        const qint64 id = installation.id;
        auto *row = new QWidget;
        auto *detail = connElidedCaption(OutsideText::sentence(tr("%1 · installed %2"),
            installation.targetType.value_or(Outside()), Fmt::relative(installation.createdAt)));
        QWidget *control = nullptr;
        // The stored id is text while the list has numbers, so the number is converted: 5012
        // matches the string 5012. The matching row gets a mark, the others a button.
        if (tab->storedInstallation() == QString::number(id)) {
            auto *inUse = new QWidget;
            auto *text = new QLabel(tr("In use"));
            connTint(text, Theme::color(NamedColor::Green));
            Row { PaneStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green), text,
                margins(0) }
                .attachTo(inUse);
            control = inUse;
        } else {
            auto *use = new QPushButton(tr("Use"));
            use->setEnabled(!tab->busy());
            // Picking a row only starts the action; the mark moves when the model changes and the
            // rows are rebuilt.
            connect(use, &QPushButton::clicked, this, [tab, id] { tab->startSelect(id); });
            control = use;
        }
        Row { Column { new ElidedLabel(ConnGitHubAppModel::installationTitle(installation)), detail,
                  spacing(1), margins(0) },
            Stretch(), control, margins(0) }
            .attachTo(row);
        m_rowsLayout->addWidget(row);
    }
}

// ---- repositories ----

ConnGitHubReposTab::ConnGitHubReposTab(std::shared_ptr<ConnGitHubReposModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_banner(new QLabel)
    , m_retry(new QPushButton(tr("Retry")))
    , m_bannerRow(new PaneStyle::TintedBox(NamedColor::Orange, 0.12))
    , m_error(new QLabel)
    , m_repos(new QWidget)
    , m_log(new QWidget)
{
    // Raw pointer for the lambdas; m_model keeps the model alive while the tab exists.
    ConnGitHubReposModel *tab = m_model.get();
    m_banner->setWordWrap(true);
    m_banner->setTextFormat(Qt::PlainText);
    // The banner can carry a failure message, and selectable text lets the user copy it.
    m_banner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Row { PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange),
        m_banner, Stretch(), m_retry, margins(10, 6) }
        .attachTo(m_bannerRow);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    connTint(m_error, Theme::color(NamedColor::Red));
    // Both boxes get their vertical layout here, once. rebuild() relies on that: it calls layout()
    // without a null check and casts the result to QVBoxLayout.
    new QVBoxLayout(m_repos);
    new QVBoxLayout(m_log);
    auto *refreshButton = connRefreshButton();
    auto *header = new QWidget;
    auto *title = new QLabel(tr("Linked repositories"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    Row { title, Stretch(), refreshButton, margins(0) }.attachTo(header);
    PaneStyle::attachForm(this,
        Column { m_bannerRow, m_error, header, m_repos,
            connFooter(ShownText::ours(
                tr("Auto-trigger runs a project's tests when a pull request opens or updates; on push also "
                   "runs them for pushes to the default branch. Webhooks reach this computer through the "
                   "GitHub App webhook URL."))),
            Group { ShownText::ours(tr("Recent webhook deliveries")), Column { m_log } }, Stretch() });
    connect(m_retry, &QPushButton::clicked, this, [tab] { tab->startLoad(); });
    connect(refreshButton, &QToolButton::clicked, this, [tab] { tab->startLoad(); });
    connect(tab, &ConnGitHubReposModel::changed, this, &ConnGitHubReposTab::rebuild);
    // Draws what the shared model already has before a fresh load begins, so the tab isn't blank
    // in between.
    rebuild();
    tab->startLoad();
}

// Empties both lists and builds them again from the model. Widget state is lost in this, so the
// names of open groups are kept in m_open and applied to the new widgets.
void ConnGitHubReposTab::rebuild()
{
    // The const reference is for reading here; the plain pointer is what the check box handlers
    // capture to write.
    const ConnGitHubReposModel &tab = *m_model;
    ConnGitHubReposModel *model = m_model.get();
    // Two causes share the banner. When both hold, the load failure wins and the unread note isn't
    // shown.
    m_bannerRow->setVisible(tab.phase().isFailed() || tab.unread());
    m_banner->setText(tab.phase().isFailed() ? tab.phase().message : tab.unread().value_or(ShownText()));
    m_error->setVisible(tab.error().has_value());
    m_error->setText(tab.error().value_or(ShownText()));
    for (QWidget *box : { m_repos, m_log }) {
        // Deletes the widget as well as its layout item, since the item doesn't own the widget.
        while (QLayoutItem *item = box->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        box->layout()->setContentsMargins(0, 0, 0, 0);
    }
    auto *repos = static_cast<QVBoxLayout *>(m_repos->layout());
    // The spinner takes the place of the empty line, not of the list: the loop below runs in
    // either case and still draws the repositories the model has.
    if (tab.phase().kind == LoadState::Kind::Loading)
        repos->addWidget(new BusyIndicator(16), 0, Qt::AlignHCenter);
    else if (tab.repos().isEmpty())
        repos->addWidget(
            new EmptyLine(ShownText::ours(tr("No projects are linked to a GitHub repository. Set "
                                             "one in an App Testing or Beta Testing project."))));
    // The handlers made here address a project by its positions r and p. They hold only for the
    // lists as they are now, which is why a change of the model must rebuild the rows.
    for (int r = 0; r < tab.repos().size(); ++r) {
        const Outside repo = ConnGitHubReposModel::repoName(tab.repos().at(r));
        const QString name = repo.wire(); // what keeps the group open across a reload
        // A disclosure arrow before the name says the group opens; either opens it.
        auto *disclosure = new QToolButton;
        disclosure->setObjectName(QStringLiteral("disclosure"));
        disclosure->setArrowType(Qt::RightArrow);
        disclosure->setAutoRaise(true);
        disclosure->setCheckable(true);
        disclosure->setAccessibleName(repo.shown());
        auto *toggle = new QToolButton;
        // A button asks for its whole text: a long name is cut so the group stays inside the pane.
        toggle->setText(repo.shown(connButtonLimit));
        toggle->setToolTip(repo.toolTip());
        toggle->setIcon(Icons::get(QStringLiteral("folder")));
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        toggle->setFont(PaneStyle::monospaced());
        auto *projects = new QWidget;
        auto *list = new QVBoxLayout(projects);
        // The left margin of 22 indents the projects under the repository name.
        list->setContentsMargins(22, 0, 0, 0);
        const QList<ConnLinkedProject> items = tab.projects(r);
        for (int p = 0; p < items.size(); ++p) {
            auto *row = new QWidget;
            auto *onPRs = new QCheckBox(tr("Auto-trigger on PRs"));
            auto *onPush = new QCheckBox(tr("Also on push"));
            onPRs->setChecked(tab.flag(r, p, QStringLiteral("autoTrigger")));
            onPush->setChecked(tab.flag(r, p, QStringLiteral("triggerOnPush")));
            // The push option depends on the first box, which was set just above. This is worked
            // out while the row is built, so it follows a click on the first box at the next
            // rebuild.
            onPush->setEnabled(onPRs->isChecked());
            // clicked reports the user's own clicks, unlike toggled, which setChecked would emit
            // too. So filling a box from the model can't write back to it.
            connect(onPRs, &QCheckBox::clicked, this,
                [model, r, p](bool on) { model->setFlag(r, p, QStringLiteral("autoTrigger"), on); });
            connect(onPush, &QCheckBox::clicked, this,
                [model, r, p](bool on) { model->setFlag(r, p, QStringLiteral("triggerOnPush"), on); });
            Column { Row { new ElidedLabel(ConnGitHubReposModel::projectName(items.at(p)).shown()),
                         PaneStyle::captionLabel(
                             ShownText::ours(ConnGitHubReposModel::kindLabel(items.at(p)))),
                         Stretch() },
                Row { onPRs, onPush, Stretch(), spacing(16) }, spacing(4), margins(0, 2) }
                .attachTo(row);
            list->addWidget(row);
        }
        // Takes up the user's earlier choice by name, not by position, so a group stays open when
        // a reload changes the order.
        const bool open = m_open.contains(name);
        projects->setVisible(open);
        toggle->setChecked(open);
        disclosure->setChecked(open);
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // Shared by both buttons, each of which sets the other. A click on the name emits
        // toggled(true), setOpen checks the arrow button, whose toggled(true) runs setOpen again;
        // now both are already checked, setChecked emits nothing, and it stops.
        const auto setOpen = [this, name, projects, toggle, disclosure](bool on) {
            if (on)
                m_open.insert(name);
            else
                m_open.remove(name);
            projects->setVisible(on);
            toggle->setChecked(on);
            disclosure->setChecked(on);
            disclosure->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        };
        // Connected after the initial setChecked calls, so restoring a group doesn't run setOpen.
        // With projects as context, the handlers end when the widget they show and hide is
        // deleted.
        connect(toggle, &QToolButton::toggled, projects, setOpen);
        connect(disclosure, &QToolButton::toggled, projects, setOpen);
        repos->addWidget(Row { disclosure, toggle, Stretch(), spacing(0), margins(0) }.emerge());
        // The projects sit beside the header row, not in it, so hiding them leaves the header in
        // place.
        repos->addWidget(projects);
    }
    auto *log = static_cast<QVBoxLayout *>(m_log->layout());
    // An empty log counts as no deliveries only if nothing was left unread; otherwise the banner
    // speaks and this line stays out.
    if (tab.log().isEmpty() && !tab.unread())
        log->addWidget(PaneStyle::secondaryLabel(ShownText::ours(tr("None yet."))));
    for (const ConnWebhookDelivery &delivery : tab.log()) {
        auto *row = new QWidget;
        // A status of the runner's own ends in an ellipsis instead of widening the tab.
        auto *status = new ElidedLabel(delivery.status.value_or(Outside()).row());
        // The status has little room, so the error text, if there is one, goes into the tooltip.
        status->setToolTip(delivery.error ? delivery.error->toolTip() : QString());
        connTint(status,
            ConnGitHubReposModel::deliveryFailed(delivery) ? Theme::color(NamedColor::Red)
                                                           : Theme::secondaryLabel());
        Row { Column { new ElidedLabel(ConnGitHubReposModel::deliveryTitle(delivery)),
                  connElidedCaption(ConnGitHubReposModel::deliveryDetail(delivery)), spacing(1), margins(0) },
            Stretch(), status, margins(0) }
            .attachTo(row);
        log->addWidget(row);
    }
}

} // namespace Pelorin

#include "moc_ConnGitHubTabs.cpp"
