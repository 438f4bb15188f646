/*
 * Draws the integrations as five titled groups in a scroll area behind a RunnerPane, which loads
 * the model. Each changed() from the model runs rebuild(), which discards all the groups, makes
 * new ones from the model's getters and passes the new sections to sheets still open. The row
 * buttons open a sheet, and the sheet gets a callback that reloads the model, which leads back to
 * rebuild(). Since widgets live only until the next rebuild, lasting state belongs in the model or
 * in the sheet pointers, not in a row.
 */
#include "Settings/Connect/IntegrationsPane.h"

#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnGitHubSheet.h"
#include "Settings/Connect/ConnOAuthAppSheet.h"
#include "Settings/Connect/ConnServiceSheet.h"
#include "Settings/Connect/ConnStatusPill.h"
#include "Settings/Connect/IntegrationsModel.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/OutsideText.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Layout.h"
#include "Widgets/PageFrame.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// The pointer is taken by value, so the coroutine holds its own copy and a sheet that outlives the
// model reloads nothing.
QCoro::Task<> integrationsReload(QPointer<IntegrationsModel> model)
{
    if (!model)
        co_return;
    auto loading = model->load();
    co_await std::move(loading);
}

QWidget *integrationsRow(
    const QString &symbol, const ShownText &title, const ShownText &detail, const QList<QWidget *> &trailing)
{
    auto *row = new QWidget;
    auto *text = new QWidget;
    // An OAuth app's name and address are the runner's: they wrap, never widen the pane.
    auto *first = PaneStyle::plainLabel(title);
    // Replaces the text the label was made with by a wrapped form: word wrap alone breaks only
    // between words, and one long unbroken run would set the label's minimum width.
    first->setText(OutsideText::shownWrapped(title));
    first->setWordWrap(true);
    auto *second = PaneStyle::captionLabel(detail);
    second->setText(OutsideText::shownWrapped(detail));
    second->setWordWrap(true);
    second->setObjectName(QStringLiteral("detail"));
    Column { first, second, spacing(1), margins(0) }.attachTo(text);
    // The text column takes the spare width, which keeps the pill and the buttons at the right
    // edge. The trailing widgets join the line in list order before it is attached to the row.
    Row line { PaneStyle::symbolLabel(symbol, NamedColor::Secondary), sysGrow(text), margins(0, 4) };
    for (QWidget *widget : trailing)
        line.layout()->addWidget(widget);
    line.attachTo(row);
    // Never shorter than its lines: a short window scrolls the pane instead.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return row;
}

// A titled group; with `action`, the title and the action share a row above an untitled box.
QWidget *integrationsGroup(
    const ShownText &title, QWidget *content, const ShownText &footer = {}, QWidget *action = nullptr)
{
    auto *box = new QWidget;
    auto *caption = PaneStyle::captionLabel(footer);
    caption->setWordWrap(true);
    // Without a footer the caption is hidden and takes no room in the column.
    caption->setVisible(!footer.isEmpty());
    // A plain ampersand, not a mnemonic: the title is one of ours.
    const ShownText boxTitle = ShownText::ours(QString(title.text()).replace(u'&', QStringLiteral("&&")));
    if (action) {
        auto *header = Row { PaneStyle::plainLabel(title), Stretch(), action, margins(0) }.emerge();
        Column { header, Group { ShownText(), Column { content } }, caption, spacing(4), margins(0) }
            .attachTo(box);
    } else {
        // Only the box gets the doubled ampersand: "Zapier && webhooks" is drawn with one, whereas
        // a single one would vanish and underline the next character. The label in the other
        // branch takes the title as it is.
        Column { Group { boxTitle, Column { content } }, caption, spacing(4), margins(0) }.attachTo(box);
    }
    return box;
}

} // namespace

IntegrationsPane::IntegrationsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new IntegrationsModel(app, this))
    , m_content(new QWidget)
{
    // Must exist before rebuild() runs below, which fills it.
    m_sections = new QVBoxLayout(m_content);
    m_sections->setSpacing(16);
    IntegrationsModel *model = m_model;
    // Five groups of rows are taller than the window: the pane scrolls instead of squeezing them.
    auto *scroll = new PageScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content widget; rebuild() replaces what is inside it,
    // never the widget itself.
    scroll->setWidget(m_content);
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, scroll);
    Column { m_gate, margins(0) }.attachTo(this);
    // Connected before the gate's loads can finish, and followed by one direct call, so the groups
    // exist even before the first reply, drawn from an empty state with everything off.
    connect(model, &IntegrationsModel::changed, this, &IntegrationsPane::rebuild);
    rebuild();
}

// Empties the column and fills it again in a fixed order. Taking an item out of a layout passes
// the item to the caller but leaves its widget with the parent, so both are disposed of here.
void IntegrationsPane::rebuild()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        // The stretch at the end has no widget. The others are deleted later, from the event loop,
        // as one of them may still be handling the event that led here.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_sections->addWidget(githubSection());
    m_sections->addWidget(
        serviceSection(ShownText::ours(tr("Issue tracking & chat")), ConnServiceSpec::services(), {}));
    m_sections->addWidget(serviceSection(ShownText::ours(tr("Artifact storage & network")),
        ConnServiceSpec::storage(),
        ShownText::ours(tr(
            "Upload run artifacts to S3 or Google Cloud Storage, or route API calls through a gateway."))));
    m_sections->addWidget(zapierSection());
    m_sections->addWidget(oauthAppsSection());
    m_sections->addStretch();

    // Open sheets follow the reloaded settings.
    if (m_serviceSheet)
        m_serviceSheet->setSection(m_model->section(m_serviceSheet->model().spec()));
    // The pointer is null once the sheet has closed and been deleted. A null section is passed on
    // too when the runner no longer sends one.
    if (m_githubSheet)
        m_githubSheet->setGitHub(m_model->githubSection());
}

QWidget *IntegrationsPane::githubSection()
{
    auto *configure = new QPushButton(tr("Configure…"));
    configure->setObjectName(QStringLiteral("configure-github"));
    connect(configure, &QPushButton::clicked, this, &IntegrationsPane::openGitHub);
    // The row's text covers both states: what GitHub is for while it isn't connected, and the
    // method and user once it is.
    auto *row = integrationsRow(QStringLiteral("chevron.left.forwardslash.chevron.right"),
        ShownText::ours(tr("GitHub")), m_model->githubDetail(),
        { new ConnStatusPill(m_model->githubConnected()), configure });
    row->setObjectName(QStringLiteral("github"));
    return integrationsGroup(ShownText::ours(tr("Source control")), row);
}

// Makes one row per spec, in list order. The row and its button are named after the spec's key, as
// in "configure-" and the key, which tells the otherwise equal buttons apart.
QWidget *IntegrationsPane::serviceSection(
    const ShownText &title, const QList<ConnServiceSpec> &specs, const ShownText &footer)
{
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    for (const ConnServiceSpec &spec : specs) {
        auto *configure = new QPushButton(tr("Configure…"));
        configure->setObjectName(QStringLiteral("configure-") + spec.key);
        // The spec is copied into the slot, which then doesn't depend on the list passed in.
        connect(configure, &QPushButton::clicked, this, [this, spec] { openService(spec); });
        auto *pill = new ConnStatusPill(m_model->isOn(spec), spec.onText(), spec.offText());
        auto *row = integrationsRow(
            spec.symbol, ShownText::ours(spec.title), ShownText::ours(spec.summary), { pill, configure });
        row->setObjectName(spec.key);
        column->addWidget(row);
    }
    return integrationsGroup(title, rows, footer);
}

// Shows one of three states: the address with its setup steps, a failed read, or unavailable. The
// last covers both a 404 and a reply without an address, so the failure must be tested before it.
QWidget *IntegrationsPane::zapierSection()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (auto address = m_model->webhookAddress()) {
        // Two lines of it at most show; laid out whole, a long address held the window (Copy gives it whole).
        const QString shown = address->wrapped(400, 2);
        // An address that wrapping left unchanged is shown as it is; one that was broken or cut is
        // isolated, so its characters can't reorder the text around it.
        auto *value = new QLabel(shown == *address ? shown : OutsideText::isolated(shown));
        value->setTextFormat(Qt::PlainText);
        value->setObjectName(QStringLiteral("webhookUrl"));
        value->setFont(PaneStyle::monospaced(0.85));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        // A narrow pane can wrap the text again, so the label itself is limited to two lines as
        // well.
        PaneStyle::limitLines(value, 2);
        auto *copy = sysIconButton(QStringLiteral("doc.on.doc"), tr("Copy"));
        copy->setObjectName(QStringLiteral("copyWebhookUrl"));
        // The port is read again at the copy: the runner may have moved.
        connect(copy, &QPushButton::clicked, this, [this] {
            // Copies the whole address, not the shortened text of the label. If a later load left
            // no address, the clipboard keeps what it had.
            if (auto live = m_model->webhookAddress())
                QGuiApplication::clipboard()->setText(live->wire());
        });
        column->addWidget(Row {
            PaneStyle::plainLabel(ShownText::ours(tr("Webhook URL"))), sysGrow(value), copy, margins(0) }
                              .emerge());
        auto *toggle = new QToolButton;
        toggle->setText(tr("Setup steps"));
        toggle->setCheckable(true);
        toggle->setArrowType(Qt::RightArrow);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setAutoRaise(true);
        auto *steps = new QLabel(OutsideText::lines(m_model->setupSteps()));
        steps->setTextFormat(Qt::PlainText);
        steps->setObjectName(QStringLiteral("setupSteps"));
        steps->setWordWrap(true);
        steps->setTextInteractionFlags(Qt::TextSelectableByMouse);
        steps->setContentsMargins(0, 4, 0, 4);
        // Matches the unchecked toggle and its right arrow. A rebuild makes both anew, so the
        // steps are closed again after each reload.
        steps->hide();
        // With the steps as its context, the connection ends when their label is destroyed.
        connect(toggle, &QToolButton::toggled, steps, [toggle, steps](bool open) {
            toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            steps->setVisible(open);
        });
        column->addWidget(toggle);
        column->addWidget(steps);
    } else if (m_model->zapierFailed()) {
        auto *none = PaneStyle::secondaryLabel(ShownText::ours(tr("Couldn't load the webhook address.")));
        none->setObjectName(QStringLiteral("webhookUnread"));
        column->addWidget(none);
    } else {
        auto *none = PaneStyle::secondaryLabel(ShownText::ours(tr("Unavailable on this runner.")));
        none->setObjectName(QStringLiteral("webhookUnavailable"));
        column->addWidget(none);
    }
    return integrationsGroup(ShownText::ours(tr("Zapier & webhooks")), box,
        ShownText::ours(
            tr("Zapier (or any service) can start a workflow by POSTing to this URL. It must be able "
               "to reach this computer, for example through a tunnel. Create the API token under "
               "Developer.")));
}

// Lists the custom apps, or one line saying there are none, with Add beside the title in both
// cases.
QWidget *IntegrationsPane::oauthAppsSection()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *add = new QPushButton(tr("Add"));
    add->setObjectName(QStringLiteral("addOAuthApp"));
    connect(add, &QPushButton::clicked, this, &IntegrationsPane::openAddOAuthApp);
    const auto apps = m_model->oauthApps();
    if (apps.isEmpty()) {
        auto *none = new EmptyLine(ShownText::ours(tr("No custom OAuth apps.")));
        none->setObjectName(QStringLiteral("noOAuthApps"));
        column->addWidget(none);
    }
    // The index is the app's position in the runner's list, the only handle a removal has. The
    // buttons share one object name; the row's name carries the position, as in "oauthApp0" for
    // the first.
    for (int index = 0; index < apps.size(); ++index) {
        auto *remove = new QPushButton(tr("Remove…"));
        remove->setFlat(true);
        remove->setObjectName(QStringLiteral("removeOAuthApp"));
        // The index is copied into the slot and fits the list this row was drawn from; a reload
        // draws new rows with new positions.
        connect(remove, &QPushButton::clicked, this, [this, index] { confirmRemoveOAuthApp(index); });
        auto *row = integrationsRow(QStringLiteral("key"), apps[index].title, apps[index].detail, { remove });
        row->setObjectName(QStringLiteral("oauthApp%1").arg(index));
        column->addWidget(row);
    }
    return integrationsGroup(ShownText::ours(tr("Custom OAuth apps")), box,
        ShownText::ours(tr("Client-credential apps that workflows can use to fetch access tokens.")), add);
}

// At most one service sheet is tracked: one still open is closed before the pointer moves to the
// new one, since rebuild() updates only the sheet it points to.
void IntegrationsPane::openService(const ConnServiceSpec &spec)
{
    if (m_serviceSheet)
        m_serviceSheet->close();
    QPointer<IntegrationsModel> model(m_model);
    // The callback is a plain lambda, not a coroutine: it passes its captured pointer by value to
    // integrationsReload(), so a running reload doesn't depend on the lambda, which goes with the
    // sheet.
    auto *sheet = new ConnServiceSheet(
        m_app, spec, m_model->section(spec), [model]() -> QCoro::Task<> { return integrationsReload(model); },
        this);
    // Closing deletes the sheet, which clears the QPointer; serviceSheet() then returns null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_serviceSheet = sheet;
    // open() returns at once, unlike exec(), so the pane can reload and update the sheet while it
    // is shown.
    sheet->open();
}

// Works as openService() does, with its own pointer. The sheet gets the "github" member as the
// runner sent it, or null when there is none.
void IntegrationsPane::openGitHub()
{
    if (m_githubSheet)
        m_githubSheet->close();
    QPointer<IntegrationsModel> model(m_model);
    auto *sheet = new ConnGitHubSheet(
        m_app, m_model->githubSection(), [model]() -> QCoro::Task<> { return integrationsReload(model); },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_githubSheet = sheet;
    sheet->open();
}

// The sheet starts without any section, as it adds an app instead of editing one, so rebuild() has
// nothing to pass to it.
void IntegrationsPane::openAddOAuthApp()
{
    if (m_oauthSheet)
        m_oauthSheet->close();
    QPointer<IntegrationsModel> model(m_model);
    auto *sheet = new ConnOAuthAppSheet(
        m_app, [model]() -> QCoro::Task<> { return integrationsReload(model); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_oauthSheet = sheet;
    sheet->open();
}

void IntegrationsPane::confirmRemoveOAuthApp(int index)
{
    QMessageBox box(QMessageBox::Warning, tr("Remove this OAuth app?"),
        tr("Its client secret is deleted from this computer."), QMessageBox::Cancel, this);
    QPushButton *remove = box.addButton(tr("Remove"), QMessageBox::DestructiveRole);
    // Blocks in its own event loop until the box is closed.
    box.exec();
    // Only a click on Remove goes on; Cancel and Escape leave the app alone. The call returns
    // before the removal is done, and the row goes when the list has been loaded again.
    if (box.clickedButton() == remove)
        m_model->removeOAuthApp(index);
}

} // namespace Pelorin

#include "moc_IntegrationsPane.cpp"
