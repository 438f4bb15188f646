#include "AutoTesting/AutoTestingView.h"

#include "AppModel/AppModel.h"
#include "AutoTesting/AutoTestSessionView.h"
#include "AutoTesting/AutoTestingTables.h"
#include "TestingKit/TestingCells.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

AutoTestingView::AutoTestingView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new AutoTestingModel(app, this))
{
    m_rows = new AutoSessionsTable(
        *m_model, [app = &app] { return app->clock().now(); }, this);
    m_stack = new NavStack(m_model->path(), buildList(), [this](const QVariant &route) -> QWidget * {
        if (route.typeId() != QMetaType::QString)
            return nullptr;
        return testingPushed(new AutoTestSessionView(m_app, route.toString()), m_model->path());
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    new ActionErrorAlert(m_model->actionError(), this);
    connect(m_model, &AutoTestingModel::formChanged, this, &AutoTestingView::syncForm);
    connect(m_model, &AutoTestingModel::sessionsChanged, this, &AutoTestingView::syncList);
    connect(m_model, &AutoTestingModel::loadStateChanged, this, &AutoTestingView::syncList);
    syncForm();
    syncList();
}

void AutoTestingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

QWidget *AutoTestingView::buildList()
{
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &AutoTestingModel::refresh);
    QHBoxLayout *header = pageHeader(ShownText::ours(tr("Auto Testing")), m_subtitle, { m_refresh });

    auto *title = textLabel(ShownText::ours(tr("Test any app automatically")), 1.15, QFont::DemiBold);
    auto *explain = textLabel(
        ShownText::ours(tr("Enter a web app URL or a GitHub repository. Pelorin detects the stack, finds the "
                           "deployment, sets up the right test projects and runs them.")),
        0.95, QFont::Normal, Theme::secondaryLabel());
    explain->setWordWrap(true);
    m_icon = new QLabel;
    m_icon->setFixedWidth(16);
    m_url = new QLineEdit;
    m_url->setAccessibleName(tr("URL"));
    m_url->setPlaceholderText(tr("https://myapp.example.com or https://github.com/owner/repo"));
    m_url->setMinimumWidth(180);
    connect(m_url, &QLineEdit::textChanged, m_model, &AutoTestingModel::setUrl);
    connect(m_url, &QLineEdit::returnPressed, this, [this] {
        if (m_model->canStart())
            start();
    });
    m_token = new QLineEdit;
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(tr("GitHub token (private repos)"));
    // Its prompt is all it says until a token is typed: room for the whole of it, up to its
    // widest.
    const int prompt = m_token->fontMetrics().horizontalAdvance(m_token->placeholderText()) + 16;
    m_token->setMinimumWidth(std::min(prompt, 220));
    m_token->setMaximumWidth(220);
    connect(m_token, &QLineEdit::textChanged, m_model, &AutoTestingModel::setToken);
    m_start = new QPushButton(Icons::get(QStringLiteral("wand.and.stars")), tr("Start"));
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, &AutoTestingView::start);
    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(m_icon);
    input->addWidget(m_url, 1);
    input->addWidget(m_token);
    input->addWidget(m_start);
    m_error = textLabel(ShownText(), 0.95, QFont::Normal, Theme::color(NamedColor::Red));
    m_error->setWordWrap(true);
    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 16);
    formLayout->setSpacing(10);
    formLayout->addWidget(title);
    formLayout->addWidget(explain);
    formLayout->addLayout(input);
    formLayout->addWidget(m_error);
    // What is typed for the next session is the page's edit, until a started session clears it.
    new HeldFields(form, {}, [model = m_model] {
        model->setUrl(QString());
        model->setToken(QString());
    });

    m_table = testingTable();
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    testingColumns(m_table, { { 220, 320 }, { 110, 140 }, { 60, 60 }, { 70, 110 }, { 80, 110 } },
        AutoSessionsTable::Target);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setSortIndicatorShown(true);
    columns->setSortIndicator(AutoSessionsTable::Started, Qt::DescendingOrder);
    connect(
        columns, &QHeaderView::sortIndicatorChanged, this, [this, columns](int column, Qt::SortOrder order) {
            if (column == AutoSessionsTable::Started)
                m_model->setSortOrder(order);
            else
                columns->setSortIndicator(AutoSessionsTable::Started, m_model->sortOrder());
        });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const AutoTestSession *s = m_rows->row(index.row()))
            m_model->open(s->id.wire());
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_table->indexAt(position);
        if (!index.isValid())
            return;
        QSet<QString> ids;
        for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
            ids.insert(row.data(TestingRoles::Id).toString());
        if (!ids.contains(index.data(TestingRoles::Id).toString()))
            ids = { index.data(TestingRoles::Id).toString() };
        if (QMenu *menu = makeMenu(ids, this)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_table->viewport()->mapToGlobal(position));
        }
    });

    auto *empty = new EmptyState(QStringLiteral("wand.and.stars"), ShownText::ours(tr("No Sessions Yet")),
        ShownText::ours(tr("Start one above.")));
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model->refresh(); }, empty);

    auto *list = new QWidget;
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("AutoTesting/AutoTestingView.cpp"), [this] { m_model->refresh(); });
    testingListColumn(list, header, { form, separatorLine(), m_loadError }, overlaid(m_table, m_overlay));
    return list;
}

void AutoTestingView::start()
{
    detach(m_model->startSession());
}

void AutoTestingView::syncForm()
{
    const bool github = m_model->isGitHub();
    m_icon->setPixmap(Icons::get(
        github ? QStringLiteral("chevron.left.forwardslash.chevron.right") : QStringLiteral("globe"),
        Theme::secondaryLabel())
                          .pixmap(16, 16));
    m_token->setVisible(github);
    m_start->setEnabled(m_model->canStart());
    m_start->setText(m_model->starting() ? tr("Starting…") : tr("Start"));
    if (m_url->text() != m_model->url())
        m_url->setText(m_model->url());
    if (m_token->text() != m_model->token())
        m_token->setText(m_model->token());
    m_error->setVisible(m_model->startError().has_value());
    m_error->setText(m_model->startError().value_or(ShownText()));
}

void AutoTestingView::syncList()
{
    setHeaderText(m_subtitle, m_model->subtitle());
    const bool empty = m_model->sessions().isEmpty();
    m_overlay->setListState(m_model->loadState(), empty);
    m_loadError->showReload(m_model->loadState(), !empty);
    m_table->setAlternatingRowColors(!empty);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
}

QMenu *AutoTestingView::makeMenu(const QSet<QString> &ids, QWidget *parent)
{
    const AutoTestSession *found = m_model->target(ids);
    if (!found)
        return nullptr;
    const AutoTestSession session = *found;
    QPointer<AutoTestingModel> page(m_model);
    auto *menu = new QMenu(parent);
    using Kind = AutoTestingModel::MenuItem::Kind;
    for (const auto &item : AutoTestingModel::menu(session)) {
        if (item.kind == Kind::Divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, page, session, kind = item.kind] {
            if (!page)
                return;
            if (kind == Kind::Open) {
                page->open(session.id.wire());
            } else if (kind == Kind::Stop) {
                detach(page->stop(session));
            } else if (kind == Kind::CopyId) {
                AutoTestingModel::copy(session.id.wire());
            } else if (kind == Kind::Delete) {
                askDestructive(this, ShownText::ours(tr("Delete this session?")),
                    ShownText::ours(tr("Projects it created are kept.")), ShownText::ours(tr("Delete")),
                    [page, session](bool confirmed) {
                        if (confirmed && page)
                            detach(page->remove(session));
                    });
            }
        });
    }
    return menu;
}

} // namespace Pelorin
