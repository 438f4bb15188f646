#include "Settings/System/MCPPane.h"

#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Platform/FileReveal.h"
#include "Settings/System/MCPModel.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

void mcpClearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void mcpCopy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

MCPPane::MCPPane(AppModel &app, const QString &home, QWidget *parent)
    : QWidget(parent)
    , m_model(new MCPModel(app, home, this))
    , m_checks(new QVBoxLayout)
    , m_homeWarning(sysTinted(PaneStyle::plainLabel(ShownText()), NamedColor::Orange))
    , m_entry(PaneStyle::plainLabel(ShownText()))
    , m_override(new QLineEdit)
    , m_clear(new QPushButton(tr("Clear")))
    , m_hint(PaneStyle::captionLabel(
          ShownText::ours(tr("Build it with `pnpm --filter @pelorin/mcp-server build` in the Pelorin repo, "
                             "then choose packages/mcp-server/dist/index.js."))))
    , m_copyJson(new QPushButton(tr("Copy JSON")))
    , m_clients(new QVBoxLayout)
    , m_message(sysTinted(PaneStyle::plainLabel(ShownText()), NamedColor::Green))
    , m_writeError(sysTinted(PaneStyle::plainLabel(ShownText()), NamedColor::Red))
    , m_optikon(PaneStyle::plainLabel(ShownText()))
    , m_optikonBusy(new BusyIndicator(14))
    , m_optikonRetry(new QPushButton(tr("Try Again")))
{
    MCPModel *model = m_model;
    m_checks->setContentsMargins(0, 0, 0, 0);
    m_clients->setContentsMargins(0, 0, 0, 0);
    m_homeWarning->setWordWrap(true);
    m_entry->setObjectName(QStringLiteral("entryPoint"));
    m_entry->setFont(PaneStyle::monospaced(0.85));
    m_entry->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_entry->setWordWrap(true);
    m_entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_override->setPlaceholderText(QStringLiteral("…/packages/mcp-server/dist/index.js"));
    m_override->setFont(PaneStyle::monospaced(0.92));
    m_override->setAccessibleName(tr("Override"));
    markNotAnEdit(m_override); // a setting, kept as it is typed
    bindTo(m_override,
        PaneValue<QString>([model] { return model->serverPath(); },
            [model](const QString &path) { model->setServerPath(path); },
            [model](QObject *c, std::function<void()> f) {
                return QObject::connect(model, &MCPModel::changed, c, std::move(f));
            }));
    auto *choose = new QPushButton(tr("Choose…"));
    m_hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_hint->setWordWrap(true);
    m_copyJson->setObjectName(QStringLiteral("copyJson"));
    m_message->setObjectName(QStringLiteral("message"));
    m_writeError->setObjectName(QStringLiteral("writeError"));
    m_writeError->setWordWrap(true);
    m_optikon->setObjectName(QStringLiteral("optikon"));
    PaneStyle::limitLines(m_optikon, 2);
    auto *optikonSettings = new QPushButton(tr("Optikon Settings…"));
    auto *agentRules = new QPushButton(tr("Agent Rules…"));

    PaneStyle::attachForm(this,
        Column {
            Group { ShownText::ours(tr("Status")),
                Column { m_checks, m_homeWarning,
                    PaneStyle::captionLabel(ShownText::ours(tr(
                        "MCP clients such as Claude Desktop and Claude Code start the server themselves over "
                        "stdio. It drives this computer through the runner, within the limits set in Agent "
                        "Rules."))) } },
            Group { ShownText::ours(tr("Server")),
                Column { Form { ShownText::ours(tr("Entry point")), m_entry },
                    Row { m_override, choose, m_clear }, m_hint,
                    Form { ShownText::ours(tr("Client config")), Row { Stretch(), m_copyJson } } } },
            Group { ShownText::ours(tr("MCP clients")),
                Column { m_clients, m_message, m_writeError,
                    PaneStyle::captionLabel(ShownText::ours(
                        tr("Adding writes a `pelorin` entry to the client's config (the original "
                           "is kept as .bak). Restart the client afterwards. Claude Code registers "
                           "through its own CLI."))) } },
            Group { ShownText::ours(tr("Vision && guardrails")),
                Column { Form { ShownText::ours(tr("Optikon")),
                             Row { Stretch(), m_optikonBusy, m_optikon, m_optikonRetry } },
                    Row { optikonSettings, agentRules, Stretch() },
                    PaneStyle::captionLabel(ShownText::ours(
                        tr("Optikon is the local vision model MCP tools like find_element and "
                           "scene_graph use when it's enabled."))) } } });

    connect(choose, &QPushButton::clicked, this, [this, model] {
        if (findChild<QFileDialog *>())
            return;
        auto *dialog = new QFileDialog(this, tr("Choose packages/mcp-server/dist/index.js"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({ tr("JavaScript (*.js *.mjs *.cjs)"), tr("Any file (*)") });
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, [model](const QString &file) {
            if (!file.isEmpty())
                model->setServerPath(file);
        });
        dialog->open();
    });
    connect(m_clear, &QPushButton::clicked, this, [model] { model->setServerPath(QString()); });
    connect(m_optikonRetry, &QPushButton::clicked, this, [model] { detach(model->refreshOptikon()); });
    connect(m_copyJson, &QPushButton::clicked, this, [model] {
        mcpCopy(model->snippet());
        model->noteCopied();
    });
    connect(optikonSettings, &QPushButton::clicked, this,
        [model] { model->openPane(QStringLiteral("optikon")); });
    connect(
        agentRules, &QPushButton::clicked, this, [model] { model->openPane(QStringLiteral("agentRules")); });
    connect(model, &MCPModel::changed, this, &MCPPane::refresh);
    connect(model, &MCPModel::changed, this, &MCPPane::rebuildClients);
    refresh();
    rebuildClients();
}

void MCPPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_model->detect();
    detach(m_model->refreshOptikon());
}

void MCPPane::refresh()
{
    const MCPModel &model = *m_model;
    mcpClearLayout(m_checks);
    for (const MCPModel::Check &check : model.checks()) {
        auto *row = new QWidget;
        row->setObjectName(check.title);
        Row { sysGrow(PaneStyle::titleAndDetail(ShownText::ours(check.title), ShownText::ours(check.detail))),
            PaneStyle::symbolLabel(check.ok ? QStringLiteral("checkmark.circle.fill")
                                            : QStringLiteral("exclamationmark.triangle.fill"),
                check.ok ? NamedColor::Green : NamedColor::Orange),
            margins(0) }
            .attachTo(row);
        m_checks->addWidget(row);
    }
    const auto warning = model.homeWarning();
    m_homeWarning->setVisible(warning.has_value());
    m_homeWarning->setText(warning.value_or(QString()));

    const auto server = model.server();
    m_entry->setText(server.value_or(tr("Not found")));
    m_entry->setForegroundRole(server ? QPalette::WindowText : QPalette::PlaceholderText);
    m_clear->setVisible(!model.serverPath().isEmpty());
    m_hint->setVisible(!server);
    m_copyJson->setEnabled(server.has_value());
    m_message->setVisible(model.message().has_value());
    m_message->setText(
        model.message() ? OutsideText::sentence(QStringLiteral("✓ %1"), *model.message()) : ShownText());
    m_writeError->setVisible(model.writeError().has_value());
    m_writeError->setText(model.writeError().value_or(ShownText()));

    const auto optikon = model.optikonStatus();
    m_optikonBusy->setVisible(optikon.look == MCPModel::OptikonLook::Spinner);
    m_optikon->setVisible(optikon.look != MCPModel::OptikonLook::Spinner);
    // A failed read may be asked again; an ended session is ended by signing in.
    m_optikonRetry->setVisible(optikon.look == MCPModel::OptikonLook::ErrorText && m_model->runnerReady());
    m_optikon->setText(
        optikon.look == MCPModel::OptikonLook::Good ? QStringLiteral("✓ ") + optikon.text : optikon.text);
    if (optikon.look == MCPModel::OptikonLook::Good)
        sysTinted(m_optikon, NamedColor::Green);
    else
        sysTinted(m_optikon, NamedColor::Secondary);
}

void MCPPane::rebuildClients()
{
    mcpClearLayout(m_clients);
    const bool found = m_model->server().has_value();
    for (const MCPClientConfig &client : m_model->clients()) {
        auto *row = new QWidget;
        row->setObjectName(client.name);
        auto *label = sysGrow(PaneStyle::titleAndDetail(
            ShownText::ours(client.name), Outside(m_model->displayPath(client.path)).shown()));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(label);
        if (client.registered) {
            line->addWidget(
                PaneStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green));
            line->addWidget(
                sysTinted(PaneStyle::plainLabel(ShownText::ours(tr("Registered"))), NamedColor::Green));
        } else if (client.name == u"Claude Code" || client.exists) {
            line->addWidget(PaneStyle::secondaryLabel(ShownText::ours(tr("Not registered"))));
            const bool code = client.name == u"Claude Code";
            auto *button = new QPushButton(code ? tr("Copy Command") : tr("Add…"));
            button->setObjectName(code ? QStringLiteral("copyCommand") : QStringLiteral("add"));
            button->setEnabled(found);
            if (code)
                button->setToolTip(tr("Claude Code manages its own config; run this in a terminal"));
            MCPModel *model = m_model;
            if (code) {
                connect(button, &QPushButton::clicked, this, [model] {
                    mcpCopy(model->commandLine());
                    model->noteCopied();
                });
            } else {
                connect(button, &QPushButton::clicked, this, [this, client] { confirmAdd(client); });
            }
            line->addWidget(button);
        } else {
            line->addWidget(PaneStyle::secondaryLabel(ShownText::ours(tr("Not installed"))));
        }
        if (client.exists) {
            auto *show
                = sysIconButton(QStringLiteral("folder"), tr("Show the config file in the file manager"));
            const QString path = client.path;
            connect(show, &QPushButton::clicked, this,
                [path] { revealFile(path, [path] { sysOpenFolder(QFileInfo(path).path()); }); });
            line->addWidget(show);
        }
        m_clients->addWidget(row);
    }
}

void MCPPane::confirmAdd(const MCPClientConfig &client)
{
    if (m_confirm)
        m_confirm->close();
    auto *box = new QMessageBox(QMessageBox::Question, tr("Add Pelorin to %1?").arg(client.name),
        tr("Add Pelorin to %1?").arg(client.name), QMessageBox::Cancel, this);
    box->setInformativeText(tr("Adds an `mcpServers.pelorin` entry to %1 and keeps a backup.")
                                .arg(QFileInfo(client.path).fileName()));
    auto *add = box->addButton(tr("Add"), QMessageBox::AcceptRole);
    box->setDefaultButton(add);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm = box;
    MCPModel *model = m_model;
    connect(add, &QPushButton::clicked, this, [model, client] { model->registerClient(client); });
    box->open();
}

} // namespace Pelorin

#include "moc_MCPPane.cpp"
