/*
 * Builds the token list and keeps it in step with ConnTokensModel: the changed signal rebuilds the
 * rows, and revealChanged brings up a newly created token. Loading goes through the RunnerPane,
 * which is given the model's state and a callable that starts a load. Creating and revoking each
 * open a window-modal dialog that answers through signals, so the calls that open them return at
 * once. m_sheet orders the two creation dialogs: while it is set, a second sheet can't open and
 * the reveal is held back.
 */
#include "Settings/Connect/ConnTokensView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnNewTokenSheet.h"
#include "Settings/Connect/ConnRevealSheet.h"
#include "Shared/Clock.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

ConnTokensView::ConnTokensView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new ConnTokensModel(app, this))
    , m_new(new QPushButton(Icons::get(u"plus"_s), tr("New Token")))
    , m_empty(
          new EmptyLine(ShownText::ours(tr("No tokens. Create one for scripts, CI or the Zapier webhook."))))
    , m_footer(PaneStyle::captionLabel(ShownText()))
    , m_list(new PaneList)
{
    m_new->setObjectName(u"newToken"_s);
    m_footer->setWordWrap(true);
    m_list->setObjectName(u"tokens"_s);
    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText(),
            Column {
                Row { PaneStyle::plainLabel(ShownText::ours(tr("Runner API tokens"))), Stretch {}, m_new },
                m_empty, m_list, m_footer } } });
    ConnTokensModel *model = m_model;
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_new, &QPushButton::clicked, this, &ConnTokensView::showNewTokenSheet);
    connect(model, &ConnTokensModel::changed, this, &ConnTokensView::refresh);
    connect(model, &ConnTokensModel::revealChanged, this, &ConnTokensView::showReveal);
    connect(m_list, &PaneList::actionClicked, this, [this](int row) {
        // The row comes from the list widget, so it is checked against the model's current tokens
        // before at() is called: with 2 tokens, row 2 is dropped.
        if (row < m_model->tokens().size())
            confirmRevoke(m_model->tokens().at(row));
    });
    // Fills the rows and the footer once by hand, since changed only reports later updates.
    refresh();
}

void ConnTokensView::refresh()
{
    // One reading of the clock serves every row, so a token's detail text and its Expired mark are
    // judged at the same moment.
    const QDateTime now = m_app.clock().now();
    const QList<ConnToken> &tokens = m_model->tokens();
    m_empty->setVisible(tokens.isEmpty());
    QList<PaneListRow> rows;
    for (const ConnToken &token : tokens) {
        const ShownText detail = ConnTokensModel::detail(token, now);
        rows.append({ ConnTokensModel::title(token), token.preview ? token.preview->row() : ShownText(),
            { detail }, ShownText::ours(ConnTokensModel::isExpired(token, now) ? tr("Expired") : QString()),
            {}, NamedColor::Red, ShownText::ours(tr("Revoke…")), true, detail, true, true });
    }
    m_list->setRows(std::move(rows));
    // Asks the model's tokens rather than rows, which has been moved from by now.
    m_list->setVisible(!tokens.isEmpty());
    m_footer->setText(tr("Tokens authenticate requests to this computer's runner at ")
        + m_app.supervisor().endpoint().api().toString()
        + tr(
            ". The full token is shown once, when it's created. Pelorin Cloud tokens are under Developers in "
            "the sidebar."));
}

void ConnTokensView::showNewTokenSheet()
{
    if (m_sheet)
        return;
    QPointer model(m_model);
    auto create = [model](QString name, QStringList scopes,
                      std::optional<QDateTime> expiry) -> QCoro::Task<std::optional<ShownText>> {
        return model->create(std::move(name), std::move(scopes), std::move(expiry));
    };
    m_sheet = new ConnNewTokenSheet(create, m_app.clock().now(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    // m_sheet is reset first because showReveal returns early while it is set. A reveal that
    // arrived with the sheet still open was held back there, and this second call is what shows
    // it.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_sheet = nullptr;
        showReveal();
    });
    m_sheet->open();
}

void ConnTokensView::showReveal()
{
    // The reveal waits until the new-token sheet is gone.
    if (m_sheet || !m_model->reveal())
        return;
    // The reveal is copied out before the model is told to clear it, and the copy then goes to the
    // sheet.
    ConnReveal reveal = *m_model->reveal();
    m_model->clearReveal();
    ConnRevealSheet::present(this, std::move(reveal));
}

void ConnTokensView::confirmRevoke(const ConnToken &token)
{
    auto *box = new QMessageBox(QMessageBox::Warning, ConnTokensModel::dialogTitle(token),
        tr("Anything using it stops working immediately."), QMessageBox::Cancel, this);
    box->setObjectName(u"revokeDialog"_s);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *revoke = box->addButton(tr("Revoke"), QMessageBox::DestructiveRole);
    // Return answers Cancel, so revoking takes a deliberate choice.
    box->setDefaultButton(QMessageBox::Cancel);
    QPointer model(m_model);
    // The token is captured by value: the argument may refer into the model's list, which a reload
    // can replace while the box is open.
    connect(revoke, &QPushButton::clicked, this, [model, token] {
        if (model)
            model->revoke(token);
    });
    box->open();
}

} // namespace Pelorin

#include "moc_ConnTokensView.cpp"
