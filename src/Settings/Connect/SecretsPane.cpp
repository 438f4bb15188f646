/*
 * Builds the vault's table and toolbar and turns clicks and keys into calls on SecretsModel. A
 * load or an action changes the model, its changed signal runs refresh(), and refresh() rebuilds
 * the rows from scratch. Rows are tied to secrets by id alone, so a double click, the row menu and
 * the Delete key look the secret up again in the model and do nothing when it is gone. m_selection
 * holds the chosen id outside the table, which lets the choice outlive a rebuild. The editor,
 * audit log, import and delete confirmation all open through present(), which tracks one sheet at
 * a time.
 */
#include "Settings/Connect/SecretsPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "PelorinKit/Fmt.h"
#include "Settings/Connect/ConnEnvImportSheet.h"
#include "Settings/Connect/ConnOutsideList.h"
#include "Settings/Connect/ConnSecretAuditSheet.h"
#include "Settings/Connect/ConnSecretEditor.h"
#include "Settings/Connect/SecretsModel.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PlainMessageBox.h"
#include "Widgets/StackingRow.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Column 0 of a row keeps the secret's id under this role; the selection, double click and row
// menu read it back from there.
constexpr int secretsIdRole = Qt::UserRole + 1;

// Auto-default is turned off because inside a QDialog Enter, typed in the filter say, could
// otherwise press such a button.
QPushButton *secretsButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setAutoDefault(false);
    return button;
}

// A free coroutine rather than a coroutine lambda: its parameters live in the coroutine's own
// frame, while a lambda's captures would go with the lambda. An empty result means the model was
// gone before the import began.
QCoro::Task<std::optional<JSONValue>> secretsImport(QPointer<SecretsModel> model, QString text)
{
    if (!model)
        co_return std::nullopt;
    auto importing = model->importEnv(std::move(text));
    JSONValue answer = co_await std::move(importing);
    co_return std::optional<JSONValue>(std::move(answer));
}

} // namespace

// Most widgets are made without a parent; the layouts and the stack take them over as they are
// added. The closing refresh() picks the first page, since changed is connected only shortly
// before it.
SecretsPane::SecretsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new SecretsModel(app, this))
    , m_filter(new QLineEdit)
    , m_audit(secretsButton(tr("Audit Log")))
    , m_import(secretsButton(tr("Import .env…")))
    , m_add(secretsButton(tr("Add Secret")))
    , m_stack(new QStackedWidget)
    , m_table(new QTreeWidget)
    , m_emptyText(new EmptyLine)
    , m_noSecrets(new QWidget)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(textLabel(ShownText::ours(tr("Secrets Vault")), 1.25, QFont::DemiBold));
    auto *subtitle = PaneStyle::secondaryLabel(
        ShownText::ours(tr("Encrypted on this computer. Reference them in workflows as "
                           "{{NAME}}. Values can be replaced but never shown again.")));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    m_filter->setPlaceholderText(tr("Filter secrets"));
    markNotAnEdit(m_filter); // what is shown, not what is saved
    m_filter->setAccessibleName(tr("Filter"));
    m_filter->setMaximumWidth(240);
    m_filter->setClearButtonEnabled(true);
    m_add->setIcon(Icons::get(QStringLiteral("plus")));
    m_add->setDefault(false);
    // The buttons at the filter's right while the three fit there whole, else below it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_audit);
    buttons->addWidget(m_import);
    buttons->addWidget(m_add);
    auto *tools = new StackingRow(8);
    tools->box()->addWidget(m_filter);
    tools->box()->addLayout(buttons, 1);
    column->addWidget(tools);

    m_table->setColumnCount(5);
    m_table->setHeaderLabels({ tr("Name"), tr("Scope"), tr("Used by"), tr("Expires"), tr("Updated") });
    m_table->setRootIsDecorated(false);
    // Rows differ in height: a secret with a description takes two lines, one without it takes
    // one.
    m_table->setUniformRowHeights(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The name column takes the width that is left over; with the last section stretching as well,
    // Updated would grow too.
    m_table->header()->setStretchLastSection(false);
    m_table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        m_table->header()->resizeSection(c, c == 1 ? 70 : 90);
    // Keys pressed while the table has the focus go to the table, not to the pane, so the pane
    // watches them from here.
    m_table->installEventFilter(this);

    // The empty vault: what the pane is for, and the two ways in.
    auto *emptyColumn = new QVBoxLayout(m_noSecrets);
    emptyColumn->addStretch();
    emptyColumn->addWidget(
        new EmptyState(QStringLiteral("lock.rectangle.stack"), ShownText::ours(tr("No secrets yet")),
            ShownText::ours(tr("Store API keys and passwords here instead of in workflow files."))));
    auto *emptyButtons = new QHBoxLayout;
    emptyButtons->addStretch();
    auto *emptyAdd = secretsButton(tr("Add Secret"));
    auto *emptyImport = secretsButton(tr("Import .env…"));
    emptyButtons->addWidget(emptyAdd);
    emptyButtons->addWidget(emptyImport);
    emptyButtons->addStretch();
    emptyColumn->addLayout(emptyButtons);
    emptyColumn->addStretch();

    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_noSecrets);
    m_stack->addWidget(m_emptyText);
    column->addWidget(m_stack, 1);

    SecretsModel *model = m_model;
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_gate);

    const auto add = [this] { edit(ConnSecretDraft::fresh()); };
    connect(m_add, &QPushButton::clicked, this, add);
    connect(emptyAdd, &QPushButton::clicked, this, add);
    connect(m_import, &QPushButton::clicked, this, &SecretsPane::showImport);
    connect(emptyImport, &QPushButton::clicked, this, &SecretsPane::showImport);
    connect(m_audit, &QPushButton::clicked, this, [this] { showAudit(ConnAuditTarget::all()); });
    connect(m_filter, &QLineEdit::textChanged, model, &SecretsModel::setFilter);
    connect(m_table, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = m_table->selectedItems();
        // A row hidden by the filter stays selected; only a pick of another row changes it.
        if (!selected.isEmpty())
            m_selection = selected.first()->data(0, secretsIdRole).toString();
    });
    // The draft is made from the secret as the model holds it now, not from the row's texts.
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (const auto secret = m_model->secret(item->data(0, secretsIdRole).toString()))
            edit(ConnSecretDraft::of(*secret));
    });
    connect(m_table, &QTreeWidget::customContextMenuRequested, this, &SecretsPane::contextMenu);
    connect(model, &SecretsModel::changed, this, &SecretsPane::refresh);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SecretsPane::refresh);
    refresh();
}

// Runs after any change without being told what changed. clear() deletes the old items, so no item
// pointer may be kept across a call.
void SecretsPane::refresh()
{
    const QList<ConnSecret> shown = m_model->shown();
    // One moment serves the whole rebuild, so expiry and relative ages in all rows are judged
    // against the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Clearing and reselecting would otherwise emit itemSelectionChanged in the middle of the
    // rebuild; m_selection is meant to follow the user's pick.
    const QSignalBlocker blocker(m_table);
    m_table->clear();
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QColor secondary = Theme::color(NamedColor::Secondary);
    const QColor tertiary = palette().color(QPalette::PlaceholderText);
    for (const ConnSecret &secret : shown) {
        auto *item = new QTreeWidgetItem(m_table);
        item->setData(0, secretsIdRole, secret.id.key());
        const bool described = secret.description && !secret.description->isEmpty();
        // The second line is the description up to its first line break: "Billing\nrotate yearly"
        // shows "Billing" under the name, and the tooltip is made from the whole description.
        item->setText(0,
            described ? OutsideText::sentence(QStringLiteral("%1\n%2"), secret.name,
                Outside(secret.description->wire().section(u'\n', 0, 0)))
                      : secret.name.row());
        item->setFont(0, mono);
        if (described)
            item->setToolTip(0, secret.description->toolTip());
        item->setText(1, SecretsModel::scopeText(secret.scope));
        item->setForeground(1, secondary);
        // The usage map is keyed by the name as the runner sent it, so the lookup takes the wire
        // form; the row form made for display could miss the entry.
        const QList<Outside> workflows = m_model->workflows(secret.name.wire());
        // Unknown usage leaves the cell blank: "—" would say no workflow uses it.
        item->setText(2, m_model->usageKnown() ? SecretsModel::usageText(workflows.size()) : QString());
        item->setForeground(2, workflows.isEmpty() ? tertiary : secondary);
        item->setToolTip(2, OutsideText::toolTip(connShownList(workflows)));
        switch (SecretsModel::expiry(secret, now)) {
        case SecretsModel::Expiry::Never:
            item->setText(3, tr("Never"));
            item->setForeground(3, tertiary);
            break;
        case SecretsModel::Expiry::Expired:
            item->setText(3, tr("Expired"));
            item->setForeground(3, Theme::color(NamedColor::Red));
            break;
        case SecretsModel::Expiry::Soon:
        case SecretsModel::Expiry::Later: {
            // Both cases write the same date and differ only in colour, so the expiry is asked for
            // again here.
            const bool soon = SecretsModel::expiry(secret, now) == SecretsModel::Expiry::Soon;
            // Reading expiresAt relies on expiry() giving Soon or Later only to a secret that has
            // a date. The day shown is the local one: 23:30 UTC on 3 May reads as 4 May at UTC+2.
            item->setText(
                3, QLocale().toString(secret.expiresAt->toLocalTime().date(), QLocale::ShortFormat));
            item->setForeground(3, soon ? Theme::color(NamedColor::Orange) : secondary);
            break;
        }
        }
        item->setText(4, Fmt::relative(secret.updatedAt, now));
        item->setForeground(4, secondary);
        // The new row of the chosen secret is selected again. If the filter hides it no row
        // matches, and m_selection still keeps the id for when it returns.
        if (secret.id.key() == m_selection)
            item->setSelected(true);
    }
    // The whole list is tested before the filtered one: an empty vault offers its two buttons even
    // with text in the filter, and "No Results" appears only when there are secrets to filter.
    if (m_model->secrets().isEmpty()) {
        m_stack->setCurrentWidget(m_noSecrets);
    } else if (shown.isEmpty()) {
        m_emptyText->setText(OutsideText::sentence(tr("No Results for “%1”"), m_model->filter()));
        m_stack->setCurrentWidget(m_emptyText);
    } else {
        m_stack->setCurrentWidget(m_table);
    }
}

void SecretsPane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The rows' colours come from the palette: a scheme switch redraws them in the new one.
    if (event->type() == QEvent::PaletteChange && m_model && m_table)
        refresh();
}

// A click below the last row finds no item and opens no menu.
void SecretsPane::contextMenu(const QPoint &at)
{
    QTreeWidgetItem *item = m_table->itemAt(at);
    if (!item)
        return;
    const std::optional<ConnSecret> secret = m_model->secret(item->data(0, secretsIdRole).toString());
    if (!secret)
        return;
    QMenu menu(this);
    // exec() runs its own event loop, in which a reload may rebuild the table and delete the item.
    // The actions therefore hold a copy of the secret and never touch the row.
    const ConnSecret chosen = *secret;
    menu.addAction(tr("Edit…"), this, [this, chosen] { edit(ConnSecretDraft::of(chosen)); });
    menu.addAction(tr("Copy Reference"), this, [this, chosen] { copyReference(chosen); });
    menu.addAction(tr("Audit Log…"), this, [this, chosen] { showAudit(ConnAuditTarget::of(chosen)); });
    menu.addSeparator();
    menu.addAction(tr("Delete…"), this, [this, chosen] { confirmDelete(chosen); });
    // The position comes in the viewport's coordinates, which start below the header, so the
    // viewport and not the table maps it to the screen.
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

// Closes the sheet that is open before showing the next. Sheets delete themselves on closing, and
// m_sheet, being a QPointer, then turns null by itself.
void SecretsPane::present(QWidget *sheet)
{
    if (m_sheet)
        m_sheet->close();
    m_sheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks the window beneath, yet show() returns at once, so loads and
    // refreshes go on while the sheet is open.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
}

// Serves adding and editing alike; the draft passed in makes the difference. The editor awaits the
// task that save() returns and learns from it whether there is a failure text to show.
void SecretsPane::edit(const ConnSecretDraft &draft)
{
    SecretsModel *model = m_model;
    present(new ConnSecretEditor(
        draft, [model](ConnSecretDraft edited) { return model->save(std::move(edited)); }, this));
}

// A secret named API_KEY puts {{API_KEY}} on the clipboard. A percent sign in the name is left
// alone, as arg() is applied once.
void SecretsPane::copyReference(const ConnSecret &secret)
{
    // What is copied is the reference a workflow writes: the name as the runner sent it.
    QApplication::clipboard()->setText(QStringLiteral("{{%1}}").arg(secret.name.wire()));
}

void SecretsPane::showAudit(const ConnAuditTarget &target)
{
    present(new ConnSecretAuditSheet(m_app, target, this));
}

// The callback holds a guarded pointer, so an import started after the model is gone ends with an
// empty result instead of a call on a dead object.
void SecretsPane::showImport()
{
    QPointer<SecretsModel> model = m_model;
    present(new ConnEnvImportSheet(
        [model](QString text) { return secretsImport(model, std::move(text)); }, this));
}

void SecretsPane::confirmDelete(const ConnSecret &secret)
{
    auto *dialog = new QMessageBox(QMessageBox::Warning, SecretsModel::deleteTitle(secret),
        SecretsModel::deleteTitle(secret), QMessageBox::Cancel, this);
    // A name with markup in it, such as <b>KEY</b>, must appear letter for letter and not be
    // rendered as rich text.
    dialog->setTextFormat(Qt::PlainText);
    setPlainInformativeText(dialog, m_model->deleteMessage(secret));
    QPushButton *confirm = dialog->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    // Enter falls on Cancel, so deleting takes a deliberate press of the other button.
    dialog->setDefaultButton(QMessageBox::Cancel);
    SecretsModel *model = m_model;
    // The model is the connection's context: if it is destroyed first, the click calls nothing.
    // The secret is copied, since the caller's may be gone by then.
    connect(confirm, &QPushButton::clicked, model, [model, secret] { model->remove(secret); });
    present(dialog);
}

// A remembered id may outlive its secret, for instance after a delete and a reload; the lookup
// then finds nothing and no dialog opens.
void SecretsPane::deleteSelected()
{
    if (m_selection.isEmpty())
        return;
    if (const auto secret = m_model->secret(m_selection))
        confirmDelete(*secret);
}

bool SecretsPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Backspace counts as well as Delete, and matches() adds the platform's other delete
        // shortcuts. Returning true keeps the key from the table's own handling, even when nothing
        // is selected.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace
            || key->matches(QKeySequence::Delete)) {
            deleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_SecretsPane.cpp"
