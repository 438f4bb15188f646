/*
 * Puts the workflows page together: it owns the page model, shows the library pane at the bottom
 * of a navigation stack and builds the page for each pushed route. Control runs through the
 * model's state. A change there calls syncSheets(), which compares the wanted sheets with those in
 * m_presented and presents or withdraws the difference; a dismissed sheet clears the state that
 * asked for it. Pages and sheets may outlast the model, so their callbacks hold it through a
 * QPointer and check it first. The host must outlive the model, which sets the order of work in
 * the destructor.
 */
#include "WorkflowsView.h"

#include "AppWorkflowsHost.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "WFTagSheet.h"
#include "WorkflowGenerateSheet.h"
#include "WorkflowRowMenu.h"
#include "WorkflowTemplatesView.h"
#include "WorkflowsLibraryPane.h"
#include "WorkflowsTableView.h"

#include "Platform/FileReveal.h"
#include "Shared/EditGuard.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Icons.h"
#include "Widgets/NavStack.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/StoredTextEdit.h"
#include "Workflows/TauriImportSheet.h"
#include "Workflows/WFInputsSheet.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The page closed while its sheet stayed: nothing was sent.
QCoro::Task<std::optional<ShownText>> pageGone()
{
    co_return ShownText::ours(QObject::tr("The run wasn't started."));
}

// The same answer for the tag sheet. Both are coroutines because the sheets' callbacks must return
// a task even when there is nothing left to wait for.
QCoro::Task<std::optional<ShownText>> tagsNotSaved()
{
    co_return ShownText::ours(QObject::tr("The tags weren't saved."));
}

// Returns an empty list when the user cancels. The patterns are given in both cases because some
// platforms match them case-sensitively.
QStringList openWithPanel(QWidget *parent)
{
    return QFileDialog::getOpenFileNames(parent, QObject::tr("Import Workflows"), QString(),
        QObject::tr("Workflows (*.json *.zip *.JSON *.ZIP)"));
}

// Starts in the home folder with the proposed name filled in. The dialog returns an empty path on
// cancel, which becomes nullopt so that callers need not know that convention.
std::optional<QString> saveWithPanel(QWidget *parent, const QString &proposedName)
{
    const QString path = QFileDialog::getSaveFileName(
        parent, QString(), QDir::home().filePath(proposedName), QObject::tr("ZIP archive (*.zip)"));
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

// A page that has not landed yet: its title, centred.
QWidget *viewPlaceholder(const QString &title)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(title);
    // A QLabel otherwise guesses the format, and a title can carry a workflow's name, whose markup
    // must show as typed.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label, 0, Qt::AlignCenter);
    return page;
}

} // namespace

// Uses the host by reference without owning it: a caller of this constructor has to keep the host
// alive longer than the view. create() is the variant that hands the host over.
WorkflowsView::WorkflowsView(
    WorkflowsHost &host, SheetPresenter &sheets, WorkflowsPageFactories factories, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_sheets(&sheets)
    , m_factories(std::move(factories))
    , m_model(new WorkflowsPageModel(host, this))
    , m_openPanel(openWithPanel)
    , m_savePanel(saveWithPanel)
{
    // The pane gets its export, row menu and folder actions as callbacks, since these need the
    // save panel or other parts of the view.
    WorkflowsLibraryPane::Actions actions;
    actions.exportListed = [this] { exportItems(m_model->exportTargets()); };
    actions.fillRowMenu = [this](QMenu *menu, const QSet<QString> &ids) { fillRowMenu(menu, ids); };
    actions.showLibraryFolder = [this] { showLibraryFolder(); };
    m_pane = new WorkflowsLibraryPane(*m_model, std::move(actions));
    // The stack works on the model's own path, so the model navigates by changing that path and
    // destination() supplies the widget for each route.
    m_stack
        = new NavStack(m_model->path(), m_pane, [this](const QVariant &route) { return destination(route); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);

    // Import is kept apart from the sheets below because it opens a file panel, not a sheet of the
    // presenter.
    connect(m_model, &WorkflowsPageModel::importingChanged, this, &WorkflowsView::syncImporting);
    // One slot serves all of these states. It goes through every sheet each time, which is cheap
    // because syncSheet() returns early for those that have not changed.
    for (auto signal : { &WorkflowsPageModel::inputsForChanged, &WorkflowsPageModel::generatingChanged,
             &WorkflowsPageModel::tagEditingChanged, &WorkflowsPageModel::importSheetChanged,
             &WorkflowsPageModel::projectSheetChanged, &WorkflowsPageModel::confirmDeleteProjectChanged,
             &WorkflowsPageModel::confirmTrashChanged })
        connect(m_model, signal, this, &WorkflowsView::syncSheets);
}

// The host has to exist before the view, whose constructor takes a reference to it. Moving the
// unique_ptr afterwards does not move the host itself, so that reference stays valid.
WorkflowsView *WorkflowsView::create(AppModel &app, SheetPresenter &sheets, WorkflowsPageFactories factories)
{
    auto host = std::make_unique<AppWorkflowsHost>(app);
    auto *view = new WorkflowsView(*host, sheets, std::move(factories));
    view->m_ownedHost = std::move(host);
    return view;
}

// Sheets belong to the presenter, not to this widget, so the ones still up are withdrawn here. The
// presenter may already be gone, hence the check.
WorkflowsView::~WorkflowsView()
{
    for (const QString &id : std::as_const(m_presented)) {
        if (m_sheets)
            m_sheets->withdraw(id);
    }
    // The model goes before the host it holds.
    delete m_stack;
    // Left to the parent-child cleanup, the stack and the model would be deleted only in the base
    // destructor, after the member m_ownedHost had been destroyed. The stack goes first because it
    // was built on the model's path and its pages use the model's library.
    delete m_model;
}

// Replaces the two file dialogs, for example with functions that return fixed paths. Both are
// called without a check, so neither may be empty.
void WorkflowsView::setPanels(OpenPanel open, SavePanel save)
{
    m_openPanel = std::move(open);
    m_savePanel = std::move(save);
}

// Together with hideEvent() this tells the model whether the page is on screen. The pair can come
// many times in the life of one view, for instance on each switch between pages.
void WorkflowsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

void WorkflowsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->disappear();
}

// --- Destinations ---------------------------------------------------------------------------------

QWidget *WorkflowsView::pushed(QWidget *page, const QString &title)
{
    // A pushed page gets a way back to what lies beneath it.
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new QToolButton;
    back->setText(tr("\u2039 Back"));
    back->setAutoRaise(true);
    back->setToolTip(tr("Back (Alt+Left)"));
    // Back drops the pushed page: its unsaved edits (a comment typed in a run's tab) ask first.
    const auto goBack = [this, frame = QPointer<QWidget>(frame)] {
        // Taken anew because leave() may ask the user first and call `pop` later, when the view
        // could be gone.
        QPointer self(this);
        const auto pop = [self] {
            if (self)
                self->m_model->path().pop();
        };
        // Without a guard there are no edits to ask about, and the page is popped at once. With
        // one, the scope limits the question to edits inside this frame, so edits elsewhere do not
        // hold Back up.
        EditGuard *edits = frame ? EditGuard::of(frame) : nullptr;
        if (edits)
            edits->leave(EditGuard::Scope::within(frame), pop);
        else
            pop();
    };
    connect(back, &QToolButton::clicked, this, goBack);
    // Works only while the focus is inside this frame, so of several stacked pages just the one in
    // use answers Alt+Left.
    auto *shortcut = new QShortcut(
        QKeySequence(Qt::ALT | Qt::Key_Left), frame, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, goBack);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(back);
    auto *label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    bar->addWidget(label);
    bar->addStretch();
    column->addLayout(bar);
    column->addWidget(page, 1);
    return frame;
}

// Builds the widget for one route. A page whose factory is not set gets a placeholder with its
// title, so each route still leads somewhere. Apart from a real editor, every page is wrapped by
// pushed() and gets its Back bar there.
QWidget *WorkflowsView::destination(const QVariant &value)
{
    // value() returns a default-constructed route when the variant holds another type; it does not
    // fail.
    const auto route = value.value<WorkflowRoute>();
    QPointer<WorkflowsPageModel> model(m_model);
    const auto openRun = [model](const QString &runId) {
        if (model)
            model->openRun(runId);
    };
    switch (route.kind) {
    case WorkflowRoute::Kind::Run:
        return pushed(m_factories.runDetail
                ? m_factories.runDetail(route.runId)
                : viewPlaceholder(OutsideText::sentence(tr("Run %1"), route.runId)),
            tr("Workflows"));
    // A real editor is returned without the Back bar: it leaves through onClose, which asks the
    // model to close it. The placeholder has no such way out and therefore gets the bar.
    case WorkflowRoute::Kind::Editor: {
        if (!m_factories.editor)
            return pushed(viewPlaceholder(tr("Workflow Editor")), tr("Workflows"));
        WorkflowEditorHooks hooks;
        hooks.onClose = [model] {
            if (model)
                model->closeEditor();
        };
        hooks.onRun = openRun;
        hooks.onSaved = [model](const QString &id) {
            if (model)
                model->editorSaved(id);
        };
        return m_factories.editor(m_model->library(), route.seed, std::move(hooks));
    }
    case WorkflowRoute::Kind::Analytics:
        return pushed(m_factories.analytics
                ? m_factories.analytics(route.workflowId, route.name, openRun)
                : viewPlaceholder(OutsideText::sentence(tr("Analytics of %1"), route.name)),
            tr("Workflows"));
    case WorkflowRoute::Kind::Templates:
        return pushed(new WorkflowTemplatesView(m_host, *m_sheets,
                          [model](const JSONValue &document) {
                              if (model)
                                  model->useTemplate(document);
                          }),
            tr("Workflows"));
    case WorkflowRoute::Kind::Schedules: {
        const auto open = [model](const QString &id) {
            if (model)
                model->openWorkflow(id);
        };
        return pushed(m_factories.schedules ? m_factories.schedules(m_model->library(), open)
                                            : viewPlaceholder(tr("Schedules")),
            tr("Workflows"));
    }
    }
    // Reached when the kind matches no case. The switch has no default label, so compilers can
    // warn when a newly added kind is not handled.
    return nullptr;
}

// --- Row actions ----------------------------------------------------------------------------------

void WorkflowsView::fillRowMenu(QMenu *menu, const QSet<QString> &ids)
{
    // The menu is filled afresh for the given ids, and its export and reveal entries come back to
    // the two methods below.
    WorkflowRowMenu::fill(menu, ids,
        { *m_model, [this](const QList<WorkflowItem> &items) { exportItems(items); },
            [this](const WorkflowItem &item) { reveal(item); } });
}

void WorkflowsView::exportItems(const QList<WorkflowItem> &items)
{
    // The model asks for the target path through this callback, possibly after the view is gone.
    // It then gets nullopt, the same answer as a cancelled panel.
    QPointer<WorkflowsView> self(this);
    detach(m_model->exportItems(items, [self](const QString &proposed) -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        return self->m_savePanel(self->window(), proposed);
    }));
}

void WorkflowsView::reveal(const WorkflowItem &item)
{
    // An item without a file has nothing to show in a file manager.
    if (!item.fileURL)
        return;
    const QString path = item.fileURL->toLocalFile();
    // The second argument opens the folder that holds the file: for /a/b/x.json that is /a/b. It
    // captures the path by value, so it does not depend on the item.
    revealFile(
        path, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); });
}

void WorkflowsView::showLibraryFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(WorkflowLibrary::folder()));
}

// --- Sheets ---------------------------------------------------------------------------------------

void WorkflowsView::syncImporting()
{
    // The flag is a request, not a lasting state: it is reset as soon as it is seen, so the next
    // request counts as a change again. A signal caused by that reset ends at this check.
    if (!m_model->importing())
        return;
    m_model->setImporting(false);
    // The panel runs its own loop: not inside the key press or menu click that asked for it.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to this view, so nothing opens if the view is destroyed before the
        // event loop gets here. An empty list means the user cancelled, and no import starts.
        const QStringList paths = m_openPanel(window());
        if (!paths.isEmpty())
            detach(m_model->importFiles(paths));
    });
}

// Brings one kind of sheet in line with the model. The identity names what the sheet is about, and
// nullopt means no sheet. For "workflows.tags" and id a1 the sheet id is "workflows.tags/a1":
// another call with a1 changes nothing, b2 withdraws the old sheet and presents a new one, and
// nullopt just withdraws. `make` is called by the presenter, so it must not rely on references to
// local state.
void WorkflowsView::syncSheet(const QString &kind, const std::optional<QString> &identity,
    std::function<QDialog *(QWidget *parent)> make, std::function<void()> dismissed)
{
    if (!m_sheets)
        return;
    // No identity gives an empty string, the same as a missing entry in m_presented, so "none
    // wanted, none shown" ends at the comparison below.
    const QString wanted = identity ? kind + u'/' + *identity : QString();
    const QString shown = m_presented.value(kind);
    if (shown == wanted)
        return;
    if (!shown.isEmpty()) {
        // The entry goes before the call, so anything withdraw() sets off already finds the sheet
        // gone from the record.
        m_presented.remove(kind);
        m_sheets->withdraw(shown);
    }
    if (wanted.isEmpty())
        return;
    // Recorded before present(), so a nested syncSheets() sees the sheet as shown and does not
    // present it twice.
    m_presented.insert(kind, wanted);
    SheetPresenter::Sheet sheet;
    sheet.id = wanted;
    sheet.make = std::move(make);
    sheet.rank = SheetPresenter::Other;
    sheet.place = this;
    QPointer<WorkflowsView> self(this);
    sheet.dismissed = [self, kind, wanted, dismissed = std::move(dismissed)] {
        if (!self)
            return;
        // Compared because a late dismissal of an old sheet must not erase the entry of the one
        // that replaced it. The removal has to precede dismissed(): that call clears the model's
        // state, which can lead straight back here, and a leftover entry would make syncSheet()
        // withdraw a sheet that has already closed.
        if (self->m_presented.value(kind) == wanted)
            self->m_presented.remove(kind);
        dismissed();
    };
    m_sheets->present(std::move(sheet));
}

void WorkflowsView::syncSheets()
{
    QPointer<WorkflowsPageModel> model(m_model);
    // Wraps a setter as a `dismissed` callback that does nothing once the model is gone.
    const auto clear = [model](auto setter) {
        return [model, setter] {
            if (model)
                setter(*model);
        };
    };
    const auto &inputs = m_model->inputsFor();
    // The lambda is built even when no sheet is wanted, hence value_or() with an empty item. It
    // keeps its own copy of the item, because the model's state may have changed by the time the
    // presenter calls it.
    syncSheet(
        QStringLiteral("workflows.inputs"), inputs ? std::optional(inputs->id) : std::nullopt,
        [this, item = inputs.value_or(WorkflowItem {})](
            QWidget *parent) { return inputsSheet(parent, item); },
        clear([](WorkflowsPageModel &m) { m.setInputsFor(std::nullopt); }));

    // There is nothing to tell two of these sheets apart, so a fixed identity stands for "open".
    syncSheet(
        QStringLiteral("workflows.generate"),
        m_model->generating() ? std::optional(QStringLiteral("sheet")) : std::nullopt,
        [this](QWidget *parent) { return generateSheet(parent); },
        clear([](WorkflowsPageModel &m) { m.setGenerating(false); }));

    const auto &tagged = m_model->tagEditing();
    syncSheet(
        QStringLiteral("workflows.tags"), tagged ? std::optional(tagged->id) : std::nullopt,
        [this, item = tagged.value_or(WorkflowItem {})](QWidget *parent) { return tagSheet(parent, item); },
        clear([](WorkflowsPageModel &m) { m.setTagEditing(std::nullopt); }));

    // Each request has an id of its own, so a request with a new id replaces the sheet of the one
    // before.
    const auto &request = m_model->importSheet();
    syncSheet(
        QStringLiteral("workflows.import"), request ? std::optional(request->id.toString()) : std::nullopt,
        [this, r = request.value_or(WFImportRequest {})](QWidget *parent) { return importSheet(parent, r); },
        clear([](WorkflowsPageModel &m) { m.setImportSheet(std::nullopt); }));

    // Nothing is captured besides the view: projectAlert() reads the edit and the name from the
    // model when it is called.
    const auto &edit = m_model->projectSheet();
    syncSheet(
        QStringLiteral("workflows.project"), edit ? std::optional(edit->id()) : std::nullopt,
        [this](QWidget *parent) { return projectAlert(parent); },
        clear([](WorkflowsPageModel &m) { m.setProjectSheet(std::nullopt); }));

    const auto &deleting = m_model->confirmDeleteProject();
    syncSheet(
        QStringLiteral("workflows.deleteProject"),
        deleting ? std::optional(deleting->id.key()) : std::nullopt,
        [this, p = deleting.value_or(WFProject {})](
            QWidget *parent) { return deleteProjectConfirmation(parent, p); },
        clear([](WorkflowsPageModel &m) { m.setConfirmDeleteProject(std::nullopt); }));

    // The joined ids form the identity, such as "a" and "b" with a line break between them. If the
    // set changes while the question is up, the box is replaced by one whose title fits the new
    // set.
    const auto &trash = m_model->confirmTrash();
    QStringList trashIds;
    for (const WorkflowItem &item : trash)
        trashIds.append(item.id);
    syncSheet(
        QStringLiteral("workflows.trash"),
        trash.isEmpty() ? std::nullopt : std::optional(trashIds.join(u'\n')),
        [this, trash](QWidget *parent) { return trashConfirmation(parent, trash); },
        clear([](WorkflowsPageModel &m) { m.setConfirmTrash({}); }));
}

// Asks for the workflow's inputs and starts the run with the answers. The callback's task carries
// an optional text, which pageGone() uses to say that no run was started.
QDialog *WorkflowsView::inputsSheet(QWidget *parent, const WorkflowItem &item)
{
    QPointer<WorkflowsPageModel> model(m_model);
    return new WFInputsSheet(
        item.name, item.inputs,
        [model, item](JSONValue values) -> QCoro::Task<std::optional<ShownText>> {
            if (!model)
                return pageGone();
            // The entered values arrive as one JSON object and are turned into a map by name;
            // should a name occur twice, its last value counts.
            QMap<QString, JSONValue> inputs;
            for (const auto &[name, value] : values.members())
                inputs.insert(name, value);
            return model->run(item, std::move(inputs));
        },
        parent);
}

QDialog *WorkflowsView::generateSheet(QWidget *parent)
{
    QPointer<WorkflowsPageModel> model(m_model);
    return new WorkflowGenerateSheet(
        m_host,
        [model](const JSONValue &document) {
            if (model)
                model->openGenerated(document);
        },
        parent);
}

// The list of known tags is read when the sheet is made, so tags added later do not appear in a
// sheet already open.
QDialog *WorkflowsView::tagSheet(QWidget *parent, const WorkflowItem &item)
{
    QPointer<WorkflowsPageModel> model(m_model);
    return new WFTagSheet(
        item, m_model->library().allTags(),
        [model, item](QStringList tags) -> QCoro::Task<std::optional<ShownText>> {
            if (!model)
                return tagsNotSaved();
            return model->saveTags(item, std::move(tags));
        },
        parent);
}

QDialog *WorkflowsView::importSheet(QWidget *parent, const WFImportRequest &request)
{
    QPointer<WorkflowsPageModel> model(m_model);
    TauriImportSheetModel::Inputs inputs;
    inputs.preset = request.docs;
    inputs.sourceLabel = request.label;
    // The request goes back to the model with the number of imported workflows. It is captured by
    // value because the model may have dropped its own copy by then.
    inputs.onDone = [model, request](int imported) {
        if (model)
            model->importFinished(request, imported);
    };
    return new TauriImportSheet(
        m_model->library(), m_host.runner(), m_host.defaults(), std::move(inputs), parent);
}

// Serves both creating and renaming a project. The typed name lives in the model, not in the
// dialog: each keystroke is written there, and saveProject() is called without arguments.
QDialog *WorkflowsView::projectAlert(QWidget *parent)
{
    const std::optional<ProjectEdit> edit = m_model->projectSheet();
    // No edit at all counts as creating, so the dialog can still be built if the state was cleared
    // before it was made.
    const bool creating = !edit || !edit->rename;
    auto *dialog = new QDialog(parent);
    markNotAnEdit(dialog); // a prompt: its one field answers it
    dialog->setWindowTitle(creating ? tr("New Project") : tr("Rename Project"));
    auto *title = new QLabel(dialog->windowTitle());
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto *name = new QLineEdit;
    // Filled before textChanged is connected further down, so showing the stored name does not
    // write it back to the model as if it had been typed.
    setStoredText(name, Outside(m_model->projectName())); // a stored name too long to edit stays whole
    name->setPlaceholderText(tr("Name"));
    name->setAccessibleName(tr("Name"));
    name->selectAll();
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *save
        = buttons->addButton(creating ? tr("Create") : tr("Rename"), QDialogButtonBox::AcceptRole);
    // Return in the name field presses this button.
    save->setDefault(true);
    QPointer<WorkflowsPageModel> model(m_model);
    connect(name, &QLineEdit::textChanged, dialog, [model](const QString &text) {
        if (model)
            model->setProjectName(text);
    });
    // Only Cancel closes the dialog by itself. The accepted signal is left unconnected, so
    // pressing the save button does not close it directly.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, [model] {
        // The save clears the alert's state first: the presenter closes the alert.
        if (model)
            detach(model->saveProject());
    });
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(title);
    column->addWidget(name);
    column->addWidget(buttons);
    dialog->setMinimumWidth(320);
    return dialog;
}

QDialog *WorkflowsView::deleteProjectConfirmation(QWidget *parent, const WFProject &project)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    // The project's name is part of the text, and markup in it must not be interpreted.
    box->setTextFormat(Qt::PlainText);
    box->setText(OutsideText::sentence(tr("Delete the project \u201c%1\u201d?"), project.name));
    box->setInformativeText(
        tr("Workflows in it move to No Project. The runner refuses to delete a project that still has app or "
           "beta tests."));
    QPushButton *remove = box->addButton(tr("Delete Project"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    QPointer<WorkflowsPageModel> model(m_model);
    // The signal comes for both buttons, so the clicked one is compared with `remove`. QMessageBox
    // emits it before it closes. That order matters: confirmProjectDeletion() is given no project,
    // and the dismissal that follows clears confirmDeleteProject.
    connect(box, &QMessageBox::buttonClicked, box, [model, remove](QAbstractButton *button) {
        if (model && button == remove)
            model->confirmProjectDeletion();
    });
    return box;
}

QDialog *WorkflowsView::trashConfirmation(QWidget *parent, const QList<WorkflowItem> &items)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    // The title is made from the list captured when the sheet was requested, the same list its
    // identity was built from.
    box->setText(WorkflowsPageModel::trashTitle(items));
    box->setInformativeText(tr("The JSON files go to the Trash, so you can put them back. Run history and "
                               "schedules stay in the runner."));
    QPushButton *trash = box->addButton(tr("Move to Trash"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    QPointer<WorkflowsPageModel> model(m_model);
    // As with deleting a project, the call must come before the dismissal empties confirmTrash,
    // since trashConfirmed() is given no items. Cancel does nothing here; the dismissal alone
    // clears the request.
    connect(box, &QMessageBox::buttonClicked, box, [model, trash](QAbstractButton *button) {
        if (model && button == trash)
            model->trashConfirmed();
    });
    return box;
}

} // namespace Pelorin

#include "moc_WorkflowsView.cpp"
