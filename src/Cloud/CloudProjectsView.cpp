/*
 * Builds the page of cloud projects and suites and keeps its widgets in step with the model and
 * the model's store. The constructor lays out the form and two cards, then wires signals to two
 * sync methods: syncForm() redraws the form from the creating flag and the form error,
 * syncContent() refills both lists from the store. User actions go the other way, as calls on
 * m_model: refresh, create, and delete once confirmed. Their outcome comes back through signals,
 * so no handler here changes the lists itself. showEvent() starts the model.
 */
#include "Cloud/CloudProjectsView.h"

#include "AppModel/AppModel.h"
#include "Cloud/BillingModel.h"
#include "Cloud/CloudAccountParts.h"
#include "Cloud/CloudProjectsModel.h"
#include "Cloud/CloudProjectsTables.h"
#include "Cloud/CloudViewKit.h"
#include "PelorinKit/ProjectsStore.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/StackingRow.h"
#include "Widgets/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Stacks a small caption over the field. The group takes the field as its child but has no parent
// itself, so the caller must put it in a layout.
QWidget *projectsField(const QString &caption, QLineEdit *field)
{
    auto *group = new QWidget;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new QLabel(caption);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // Scaled from the label's own size, so the caption follows the application font: 10 pt gives
    // 8.5 pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    layout->addWidget(field);
    return group;
}

// Puts a card's "none yet" line and its table in one column. Both are always added; syncContent()
// shows at most one of them, and a hidden widget takes no room in the layout.
QWidget *projectsCardBody(std::initializer_list<QWidget *> children)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *child : children)
        layout->addWidget(child);
    return body;
}

} // namespace

CloudProjectsView::CloudProjectsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new CloudProjectsModel(app, this))
    , m_refresh(new RefreshButton)
    , m_banner(new ErrorBanner(u"Cloud/CloudProjectsView.cpp"_s))
    , m_name(new QLineEdit)
    , m_description(new QLineEdit)
    , m_create(new QPushButton)
    , m_formError(new QLabel)
    , m_noProjects(new EmptyLine(ShownText::ours(tr("No projects yet. Create your first one above."))))
    , m_projects(new ProjectsTable([this](const CloudProject &project) { confirmDelete(project); }))
    , m_noSuites(accountSecondaryText(
          ShownText::ours(tr("Suites you create in App Testing appear here once synced to Pelorin Cloud."))))
    , m_suites(new SuitesTable)
{
    auto *browser = new QToolButton;
    browser->setText(tr("Open in Browser"));
    browser->setIcon(Icons::get(u"safari"_s));
    browser->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    browser->setAutoRaise(true);
    auto *frame = new PageFrame(ShownText::ours(tr("QA projects")), { m_refresh, browser });
    frame->setSubtitle(ShownText::ours(tr("Projects and automated test suites synced from this computer")));

    m_name->setObjectName(u"projectName"_s);
    m_description->setObjectName(u"projectDescription"_s);
    // The page holds the form's edit: a sign-out asks, an ended session keeps it for the user.
    holdFormEdit(this, app, { m_name, m_description });
    m_name->setPlaceholderText(tr("Checkout regression suite"));
    // The whole example, also in the smallest window, where the description gives way first.
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(m_name->placeholderText()) + 16);
    m_description->setPlaceholderText(tr("What this project tests"));
    m_create->setObjectName(u"createProject"_s);
    // In a dialog, Return can press a default or auto-default button. With both flags off, Return
    // in a field does not start a create.
    m_create->setDefault(false);
    m_create->setAutoDefault(false);
    QWidget *nameField = projectsField(tr("Name"), m_name);
    // The name gets one share of the row and the description two, but the name stops at 280 pixels
    // and leaves the rest to the description.
    nameField->setMaximumWidth(280);
    // Side by side where they get their widths, one above the other beside the agent and the sidebar.
    auto *formRow = new StackingRow(10);
    formRow->box()->addWidget(nameField, 1, Qt::AlignBottom);
    formRow->box()->addWidget(projectsField(tr("Description"), m_description), 2, Qt::AlignBottom);
    formRow->box()->addWidget(m_create, 0, Qt::AlignBottom | Qt::AlignLeft);
    auto *form = new QWidget;
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(8);
    formColumn->addWidget(formRow);
    m_formError->setObjectName(u"formError"_s);
    m_formError->setTextFormat(Qt::PlainText);
    m_formError->setWordWrap(true);
    formColumn->addWidget(m_formError);

    // Filled in by scrollingColumn(): the layout that the banner and the cards below are added to.
    QVBoxLayout *column = nullptr;
    QWidget *scroll = scrollingColumn(column);
    m_banner->setRetry([this] { m_model->refresh(); });
    column->addWidget(m_banner);
    column->addWidget(new SectionCard(ShownText::ours(tr("New project")), form));
    column->addWidget(
        new SectionCard(ShownText::ours(tr("Projects")), projectsCardBody({ m_noProjects, m_projects })));
    column->addWidget(new SectionCard(
        ShownText::ours(tr("App testing suites")), projectsCardBody({ m_noSuites, m_suites })));
    column->addStretch(1);

    // Made here and not in the initializer list, because it wraps the finished scroll area.
    // syncContent() uses it, so it must exist before the first sync.
    m_content = new AccountContent(
        ShownText::ours(tr("Couldn't load projects")), [this] { m_model->refresh(); }, scroll);

    frame->setBody(m_content);
    new ActionErrorAlert(m_model->actionError(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    ProjectsStore &store = m_model->store();
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model->refresh(); });
    connect(browser, &QToolButton::clicked, this,
        [this] { m_model->app().openInBrowser(BillingModel::productionPage(u"/projects"_s)); });
    // Only the name decides whether a project can be created, so the description needs no such
    // connection.
    connect(m_name, &QLineEdit::textChanged, this, &CloudProjectsView::syncForm);
    connect(m_create, &QPushButton::clicked, this, &CloudProjectsView::create);
    connect(m_model, &CloudProjectsModel::creatingChanged, this, &CloudProjectsView::syncForm);
    connect(m_model, &CloudProjectsModel::formErrorChanged, this, &CloudProjectsView::syncForm);
    // The fields are emptied on this signal and not in create(), so what was typed stays in the
    // form until the project is reported as created.
    connect(m_model, &CloudProjectsModel::created, this, [this] {
        m_name->clear();
        m_description->clear();
    });
    connect(&store, &ProjectsStore::projectsChanged, this, &CloudProjectsView::syncContent);
    connect(&store, &ProjectsStore::suitesChanged, this, &CloudProjectsView::syncContent);
    connect(&store, &LoadableStore::errorChanged, this, &CloudProjectsView::syncContent);
    connect(&store, &LoadableStore::isLoadingChanged, this,
        [this] { m_refresh->setLoading(m_model->store().isLoading()); });
    // The error's red is stored in the label's palette as a fixed colour, so it has to be looked
    // up again when the scheme changes.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &CloudProjectsView::syncForm);
    m_noProjects->setObjectName(u"noProjects"_s);
    // Neither sync waits for a signal here: these calls give the button its text and put both
    // cards in their first state.
    syncForm();
    syncContent();
}

CloudProjectsView::~CloudProjectsView() = default;

void CloudProjectsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each show event, not just the first, so start() is called repeatedly over the page's
    // life.
    m_model->start();
}

void CloudProjectsView::syncContent()
{
    const ProjectsStore &store = m_model->store();
    // Either list read shows the page; one never read shows neither its rows nor "none yet".
    const std::optional<ShownText> failure = storeFailure(store);
    m_content->sync(store.projects() || store.suites(), failure);
    syncAccountBanner(m_banner, failure);
    // An unread list and an empty one both become an empty list here, so the lines below ask the
    // store again to tell them apart. With projects unread and three suites read, the projects
    // card shows neither line nor table, and the suites card shows three rows.
    const QList<CloudProject> projects = store.projects().value_or(QList<CloudProject>());
    m_noProjects->setVisible(store.projects() && projects.isEmpty());
    m_projects->setVisible(!projects.isEmpty());
    m_projects->setProjects(projects);
    const QList<AppTestSuite> suites = store.suites().value_or(QList<AppTestSuite>());
    m_noSuites->setVisible(store.suites() && suites.isEmpty());
    m_suites->setVisible(!suites.isEmpty());
    m_suites->setSuites(suites);
}

void CloudProjectsView::syncForm()
{
    const bool creating = m_model->creating();
    m_create->setText(creating ? tr("Creating…") : tr("Create project"));
    // Disabled while a create is running, so a second click cannot send the same project again.
    m_create->setEnabled(!creating && CloudProjectsModel::canCreate(m_name->text()));
    const auto &error = m_model->formError();
    m_formError->setText(error.value_or(ShownText()));
    m_formError->setVisible(error.has_value());
    QPalette palette = m_formError->palette();
    palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_formError->setPalette(palette);
}

void CloudProjectsView::create()
{
    // Both texts are passed as typed.
    m_model->startCreate(m_name->text(), m_description->text());
}

void CloudProjectsView::confirmDelete(const CloudProject &project)
{
    // The callback holds its own copy of the project, because a reload may replace the table's
    // rows while the question is open. The model is held by a QPointer, so an answer given after
    // the page is gone does nothing.
    askDestructive(this, CloudProjectsModel::deleteTitle(&project),
        ShownText::ours(tr("This can't be undone.")), ShownText::ours(tr("Delete")),
        [model = QPointer(m_model), project](bool confirmed) {
            if (confirmed && model)
                model->startDelete(project);
        });
}

} // namespace Pelorin

#include "moc_CloudProjectsView.cpp"
