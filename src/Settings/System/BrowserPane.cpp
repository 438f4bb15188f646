#include "Settings/System/BrowserPane.h"

#include "AppModel/AppModel.h"

#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/System/BrowserModel.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Badges.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include "Widgets/EditSheet.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;
using namespace Qt::StringLiterals;

namespace {

using BrowserChoices = QList<std::pair<QString, QString>>;

QMetaObject::Connection browserObserve(BrowserModel *model, QObject *context, std::function<void()> onChange)
{
    return QObject::connect(model, &BrowserModel::changed, context, std::move(onChange));
}

template<typename T> PaneValue<T> browserField(BrowserModel *model, T SysBrowserSettings::*field)
{
    return PaneValue<T>([model, field] { return model->settings().*field; },
        [model, field](const T &value) {
            auto settings = model->settings();
            settings.*field = value;
            model->setSettings(settings);
        },
        [model](QObject *context, std::function<void()> onChange) {
            return browserObserve(model, context, std::move(onChange));
        });
}

PaneValue<int> browserIntField(BrowserModel *model, qint64 SysBrowserSettings::*field)
{
    return PaneValue<int>(
        [model, field] { return int(std::clamp<qint64>(model->settings().*field, INT_MIN, INT_MAX)); },
        [model, field](const int &value) {
            auto settings = model->settings();
            settings.*field = value;
            model->setSettings(settings);
        },
        [model](QObject *context, std::function<void()> onChange) {
            return browserObserve(model, context, std::move(onChange));
        });
}

// A text member as a field or a picker edits it: the runner's characters as they came (a field
// bounds what it shows of them, a picker only compares them), and what the user typed or picked.
PaneValue<QString> browserTextField(BrowserModel *model, Outside SysBrowserSettings::*field)
{
    return PaneValue<QString>([model, field] { return (model->settings().*field).wire(); },
        [model, field](const QString &value) {
            auto settings = model->settings();
            settings.*field = Outside(value);
            model->setSettings(settings);
        },
        [model](QObject *context, std::function<void()> onChange) {
            return browserObserve(model, context, std::move(onChange));
        });
}

QComboBox *browserPicker(
    BrowserModel *model, Outside SysBrowserSettings::*field, const BrowserChoices &choices)
{
    return bindTo(new QComboBox, PaneChoice<QString> { browserTextField(model, field), choices });
}

QLineEdit *browserText(BrowserModel *model, Outside SysBrowserSettings::*field, const QString &prompt = {})
{
    auto *edit = bindTo(new QLineEdit, browserTextField(model, field));
    edit->setPlaceholderText(prompt);
    edit->setMinimumWidth(260);
    return edit;
}

QCheckBox *browserToggle(BrowserModel *model, bool SysBrowserSettings::*field, const QString &title)
{
    return bindTo(new QCheckBox(title), browserField(model, field));
}

// A provider key's field: stored while the runner holds one and it was not cleared.
SecretField *browserKeyField(BrowserModel *model, const QString &member, bool SysBrowserSettings::*flag)
{
    return new SecretField(ShownText::ours(QObject::tr("API key")), std::nullopt,
        PaneValue<bool>(
            [model, member, flag] { return model->settings().*flag && !model->keyCleared(member); }, {},
            [model](QObject *c, std::function<void()> f) { return browserObserve(model, c, std::move(f)); }),
        PaneValue<QString>([model, member] { return model->providerKey(member); },
            [model, member](const QString &key) { model->setProviderKey(member, key); },
            [model](QObject *c, std::function<void()> f) { return browserObserve(model, c, std::move(f)); }),
        [model, member] { model->clearKey(member); });
}

NamedColor browserDot(const Outside &status)
{
    if (status == u"active")
        return NamedColor::Green;
    if (status == u"error")
        return NamedColor::Red;
    if (status == u"starting")
        return NamedColor::Orange;
    return NamedColor::Secondary;
}

} // namespace

BrowserPane::BrowserPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new BrowserModel(app, this))
    , m_unknownProvider(new ElidedLabel)
    , m_switchLocal(new QPushButton(tr("Switch to Local")))
    , m_outsideNote(PaneStyle::captionLabel(ShownText::ours(
          tr("This provider is configured outside this pane; its settings are kept as they are."))))
    , m_problem(sysTinted(PaneStyle::captionLabel(ShownText()), NamedColor::Red))
    , m_missing(sysTinted(PaneStyle::captionLabel(ShownText()), NamedColor::Orange))
    , m_saveNote(PaneStyle::captionLabel(ShownText::ours(tr("Save to use this provider for new tunnels."))))
    , m_tunnels(new QVBoxLayout)
    , m_start(new QPushButton(tr("Start Tunnel")))
{
    BrowserModel *model = m_model;
    const auto observe
        = [model](QObject *c, std::function<void()> f) { return browserObserve(model, c, std::move(f)); };
    using S = SysBrowserSettings;

    auto *privateUrls = browserToggle(model, &S::allowPrivateUrls, tr("Allow private network URLs"));
    auto *privateDetail = PaneStyle::captionLabel(ShownText::ours(
        tr("Lets tests open localhost and 10.x / 192.168.x addresses. Turn on for local development only.")));
    m_provider = browserPicker(model, &S::browserProvider,
        { { u"local"_s, tr("Local (Playwright on this computer)") }, { u"steel"_s, tr("Steel") },
            { u"claude-chrome"_s, tr("Claude in Chrome (CDP)") }, { u"browserless"_s, tr("Browserless") },
            { u"browserbase"_s, tr("Browserbase") }, { u"stagehand"_s, tr("Stagehand (AI browser agent)") },
            { u"browser-use"_s, tr("Browser Use (AI browser agent)") } });
    m_provider->setObjectName(QStringLiteral("provider"));
    // Its own width where there is room, shrinking to an ellipsis where there is not.
    m_unknownProvider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_unknownRow = Row { m_unknownProvider, Stretch(), m_switchLocal, margins(0) }.emerge();

    // Steel
    auto *steelUrl = browserText(model, &S::steelBaseUrl, u"http://localhost:3000"_s);
    steelUrl->setObjectName(QStringLiteral("steelBaseUrl"));
    auto *blockAds = browserToggle(model, &S::steelBlockAds, tr("Block ads"));
    auto *useProxy = browserToggle(model, &S::steelUseProxy, tr("Use proxy"));
    m_proxyUrl = browserText(model, &S::steelProxyUrl, u"http://user:pass@proxy:8080"_s);
    // Claude in Chrome
    auto *devTools = browserText(model, &S::claudeChromeWsUrl, u"http://localhost:9222"_s);
    auto *devToolsHint = PaneStyle::captionLabel(
        ShownText::ours(tr("Start Chrome with --remote-debugging-port=9222, then point Pelorin at it.")));
    // Browserless
    auto *browserlessUrl
        = browserText(model, &S::browserlessUrl, SysBrowserSettings::defaultBrowserlessUrl());
    auto *browserlessToken = new SecretField(ShownText::ours(tr("API token")), std::nullopt,
        PaneValue<bool>(
            [model] { return model->settings().browserlessTokenSet && !model->clearBrowserless(); }, {},
            observe),
        PaneValue<QString>([model] { return model->browserlessToken(); },
            [model](const QString &token) { model->setBrowserlessToken(token); }, observe),
        [model] { model->setClearBrowserless(); });
    // Browserbase
    auto *browserbaseKey = browserKeyField(model, u"browserbaseApiKey"_s, &S::browserbaseApiKeySet);
    auto *projectId = browserText(model, &S::browserbaseProjectId);
    // The two AI browser agents
    const BrowserChoices modelProviders { { u"anthropic"_s, tr("Anthropic") },
        { u"openai"_s, tr("OpenAI") } };
    auto *stagehandProvider = browserPicker(model, &S::stagehandModelProvider, modelProviders);
    auto *stagehandModel = browserText(model, &S::stagehandModelName);
    auto *stagehandKey = browserKeyField(model, u"stagehandApiKey"_s, &S::stagehandApiKeySet);
    auto *useProvider = browserPicker(model, &S::browserUseModelProvider, modelProviders);
    auto *useModel = browserText(model, &S::browserUseModelName);
    auto *useKey = browserKeyField(model, u"browserUseApiKey"_s, &S::browserUseApiKeySet);
    const auto modelPrompt = [model](QLineEdit *edit, Outside SysBrowserSettings::*provider) {
        browserObserve(model, edit, [edit, model, provider] {
            edit->setPlaceholderText(
                model->settings().*provider == u"openai" ? u"gpt-4o"_s : u"claude-sonnet-4-5"_s);
        });
    };
    modelPrompt(stagehandModel, &S::stagehandModelProvider);
    modelPrompt(useModel, &S::browserUseModelProvider);

    auto *providerForm = new QWidget;
    Form { ShownText::ours(tr("Provider")), m_provider, br, ShownText::ours(tr("Provider")), m_unknownRow, br,
        m_outsideNote, br, ShownText::ours(tr("Steel URL")), steelUrl, br, blockAds, br, useProxy, br,
        ShownText::ours(tr("Proxy URL")), m_proxyUrl, br, ShownText::ours(tr("DevTools endpoint")), devTools,
        br, devToolsHint, br, ShownText::ours(tr("Browserless URL")), browserlessUrl, br, browserlessToken,
        br, browserbaseKey, br, ShownText::ours(tr("Project ID")), projectId, br,
        ShownText::ours(tr("Model provider")), stagehandProvider, br, ShownText::ours(tr("Model")),
        stagehandModel, br, stagehandKey, br, ShownText::ours(tr("Model provider")), useProvider, br,
        ShownText::ours(tr("Model")), useModel, br, useKey }
        .attachTo(providerForm);
    m_providerRows = {
        { u"steel"_s, { steelUrl, blockAds, useProxy } },
        { u"claude-chrome"_s, { devTools, devToolsHint } },
        { u"browserless"_s, { browserlessUrl, browserlessToken } },
        { u"browserbase"_s, { browserbaseKey, projectId } },
        { u"stagehand"_s, { stagehandProvider, stagehandModel, stagehandKey } },
        { u"browser-use"_s, { useProvider, useModel, useKey } },
    };

    // Display
    auto *display = browserPicker(model, &S::displayMode,
        { { u"native"_s, tr("Native (this computer's screen)") }, { u"xquartz"_s, tr("XQuartz (X11)") },
            { u"xvfb"_s, tr("Xvfb (virtual framebuffer)") },
            { u"novnc"_s, tr("noVNC (view in a browser)") } });
    auto *xDisplay = browserText(model, &S::xquartzDisplay, u":0"_s);
    auto *xHint = PaneStyle::captionLabel(
        ShownText::ours(tr("Requires XQuartz installed and running (xquartz.org).")));
    auto *xvfb = new IntField(
        ShownText::ours(tr("Display number")), browserIntField(model, &S::xvfbDisplay), 0, 999);
    auto *novncPort
        = new IntField(ShownText::ours(tr("noVNC port")), browserIntField(model, &S::novncPort), 1024, 65535);
    auto *novncPath = browserText(model, &S::novncPath, u"/usr/share/novnc"_s);
    auto *displayForm = new QWidget;
    Form { ShownText::ours(tr("Display")), display, br, ShownText::ours(tr("X display")), xDisplay, br, xHint,
        br, xvfb, br, novncPort, br, ShownText::ours(tr("noVNC path")), novncPath }
        .attachTo(displayForm);
    m_displayRows = { { u"xquartz"_s, { xDisplay, xHint } }, { u"xvfb"_s, { xvfb } },
        { u"novnc"_s, { novncPort, novncPath } } };

    m_problem->setObjectName(QStringLiteral("problem"));
    m_actions = PaneActions::forState(
        model->state(), [model] { model->save(); }, m_problem);

    // Tunnels
    auto *refreshTunnels = sysIconButton(QStringLiteral("arrow.clockwise"), tr("Refresh tunnel status"));
    auto *tunnelProvider = browserPicker(model, &S::tunnelProvider,
        { { u"ngrok"_s, tr("ngrok") }, { u"cloudflare"_s, tr("Cloudflare Tunnel") } });
    m_ngrokToken = new SecretField(ShownText::ours(tr("ngrok auth token")), std::nullopt,
        PaneValue<bool>(
            [model] { return model->settings().ngrokAuthTokenSet && !model->clearNgrok(); }, {}, observe),
        PaneValue<QString>([model] { return model->ngrokAuthToken(); },
            [model](const QString &token) { model->setNgrokAuthToken(token); }, observe),
        [model] { model->setClearNgrok(); });
    m_missing->setObjectName(QStringLiteral("missingProgram"));
    m_missingRow
        = Row { PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle"), NamedColor::Orange, 12),
              sysGrow(m_missing), margins(0) }
              .emerge();
    m_tunnels->setContentsMargins(0, 0, 0, 0);
    auto *port = new IntField(ShownText::ours(tr("Local port")),
        PaneValue<int>([model] { return int(model->tunnelPort()); },
            [model](const int &value) { model->setTunnelPort(value); }, observe),
        1, 65535);
    markNotAnEdit(port); // the port a tunnel is started for, an action's argument: nothing is saved
    auto *tunnelHeader = new QLabel(tr("Tunnels"));
    QFont bold = tunnelHeader->font();
    bold.setBold(true);
    tunnelHeader->setFont(bold);

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Browser")),
                     Column { Form { ShownText::ours(tr("Default browser")),
                                  browserPicker(model, &S::defaultBrowser,
                                      { { u"chrome"_s, tr("Google Chrome") }, { u"firefox"_s, tr("Firefox") },
                                          { u"edge"_s, tr("Microsoft Edge") } }) },
                         privateUrls, privateDetail } },
            Group { ShownText::ours(tr("Browser provider")),
                Column { providerForm,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Where test browsers run. Remote providers need their service "
                                           "reachable from this computer."))) } },
            Group { ShownText::ours(tr("Display environment")),
                Column { displayForm,
                    PaneStyle::captionLabel(ShownText::ours(
                        tr("Headed browsers draw here. Native is right for nearly everyone."))) } },
            m_actions,
            Column { Row { tunnelHeader, Stretch(), refreshTunnels },
                Group { ShownText(),
                    Column { Form { ShownText::ours(tr("Tunnel provider")), tunnelProvider }, m_missingRow,
                        m_ngrokToken, m_saveNote, m_tunnels, Row { port, Stretch(), m_start },
                        PaneStyle::captionLabel(ShownText::ours(
                            tr("Expose a local port publicly, for webhooks from CI or GitHub. "
                               "Tunnels stop when the runner restarts."))) } } } });

    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_switchLocal, &QPushButton::clicked, this, [model] {
        auto settings = model->settings();
        settings.browserProvider = Outside(QStringLiteral("local"));
        model->setSettings(settings);
    });
    connect(refreshTunnels, &QPushButton::clicked, this, [model] { model->reloadTunnels(); });
    connect(m_start, &QPushButton::clicked, this, [model] { model->startTunnel(); });
    connect(model, &BrowserModel::changed, this, &BrowserPane::refresh);
    connect(model, &BrowserModel::changed, this, &BrowserPane::rebuildTunnels);
    connect(&model->state(), &PaneState::busyChanged, this, &BrowserPane::refresh);
    connect(&model->state(), &PaneState::busyChanged, this, &BrowserPane::rebuildTunnels);
    refresh();
    rebuildTunnels();
}

QPushButton *BrowserPane::saveButton() const
{
    return m_actions->saveButton();
}

void BrowserPane::refresh()
{
    const BrowserModel &model = *m_model;
    const SysBrowserSettings &s = model.settings();
    const bool known = SysBrowserSettings::providers().contains(s.browserProvider.wire());
    PaneStyle::setRowShown(m_provider, known);
    // The runner's name for a provider we don't know: its first line, ending in an ellipsis.
    m_unknownProvider->setText(s.browserProvider.shown(OutsideText::shownLimit, 1));
    m_unknownProvider->setToolTip(s.browserProvider.toolTip());
    PaneStyle::setRowShown(m_unknownRow, !known);
    PaneStyle::setRowShown(m_outsideNote, !known);
    for (const auto &[provider, rows] : m_providerRows) {
        for (QWidget *row : rows)
            PaneStyle::setRowShown(row, provider == s.browserProvider);
    }
    PaneStyle::setRowShown(m_proxyUrl, s.browserProvider == u"steel" && s.steelUseProxy);
    for (const auto &[mode, rows] : m_displayRows) {
        for (QWidget *row : rows)
            PaneStyle::setRowShown(row, mode == s.displayMode);
    }

    const auto problem = model.validationProblem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_actions->setSaveDisabled(!model.dirty() || problem.has_value());

    const bool ngrok = s.tunnelProvider == u"ngrok";
    m_missingRow->setVisible(model.tunnelProgramMissing());
    m_missing->setText(
        tr("%1 isn't installed or on PATH. Install it with your package manager to start tunnels.")
            .arg(ngrok ? u"ngrok"_s : u"cloudflared"_s));
    m_ngrokToken->setVisible(ngrok);
    m_saveNote->setVisible(s.tunnelProvider != model.saved().tunnelProvider
        || !model.ngrokAuthToken().isEmpty() || model.clearNgrok());
    const bool starting = model.state().isBusy(QStringLiteral("tunnel-start"));
    m_start->setText(starting ? tr("Starting…") : tr("Start Tunnel"));
    m_start->setEnabled(model.canStartTunnel());
}

void BrowserPane::rebuildTunnels()
{
    while (QLayoutItem *item = m_tunnels->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_model->tunnels().isEmpty() && m_model->tunnelsRead()) {
        m_tunnels->addWidget(new EmptyLine(ShownText::ours(tr("No active tunnels."))));
        return;
    }
    for (const SysTunnel &tunnel : m_model->tunnels())
        m_tunnels->addWidget(tunnelRow(tunnel));
}

QWidget *BrowserPane::tunnelRow(const SysTunnel &tunnel)
{
    const Outside status = tunnel.status;
    auto *dot = new StatusDot([status] { return Theme::color(browserDot(status)); }, 8);
    auto *title
        = PaneStyle::plainLabel(ShownText::ours((tunnel.provider == u"ngrok" ? u"ngrok"_s : u"Cloudflare"_s)
            + u" → :"_s + (tunnel.localPort ? QString::number(*tunnel.localPort) : u"—"_s)));
    QLabel *detail = nullptr;
    if (tunnel.publicUrl) {
        detail = PaneStyle::plainLabel(tunnel.publicUrl->wrapped());
        detail->setWordWrap(true);
        detail->setFont(PaneStyle::monospaced(0.85));
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else if (tunnel.error) {
        detail = sysTinted(PaneStyle::captionLabel(tunnel.error->wrapped()), NamedColor::Red);
    } else {
        // A status of the runner's own, cased from its bounded start, ends in an ellipsis instead of
        // widening the pane.
        detail = new ElidedLabel(
            status == u"starting" ? ShownText::ours(tr("Starting…")) : AIProviderOption::capitalized(status));
        detail->setForegroundRole(QPalette::PlaceholderText);
        QFont caption = detail->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        detail->setFont(caption);
    }
    auto *label
        = Column { Row { dot, title, Stretch(), spacing(6) }, detail, spacing(1), margins(0) }.emerge();
    auto *row = new QWidget;
    row->setObjectName(tunnel.id.key());
    auto *stop = new QPushButton(tr("Stop"));
    stop->setObjectName(QStringLiteral("stop"));
    stop->setEnabled(tunnel.hasId() && status != u"stopped"
        && !m_model->state().isBusy(QStringLiteral("tunnel-") + tunnel.id.key()));
    if (!tunnel.hasId())
        stop->setToolTip(tr("The runner gave this tunnel no id."));
    QPushButton *copy = nullptr;
    if (tunnel.publicUrl) {
        copy = new QPushButton(tr("Copy URL"));
        const Outside url = *tunnel.publicUrl;
        BrowserModel *model = m_model;
        connect(copy, &QPushButton::clicked, this, [model, url] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(url.wire());
            model->state().flash(OutsideText::sentence(tr("Copied %1"), url));
        });
    }
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(label);
    line->addStretch();
    if (copy)
        line->addWidget(copy);
    line->addWidget(stop);
    BrowserModel *model = m_model;
    const SysTunnel copyOf = tunnel;
    connect(stop, &QPushButton::clicked, this, [model, copyOf] { model->stopTunnel(copyOf); });
    return row;
}

} // namespace Pelorin

#include "moc_BrowserPane.cpp"
