/*
 * Builds the sheet that edits one flow: its name, description and timeout, its users, its ordered
 * actions and its sync points. Input goes straight to the model, and the model's signals bring the
 * result back: changed runs sync(), which refreshes title, timeout, buttons and error banner,
 * while rowsChanged also rebuilds the user and sync point rows. Actions are different, being a
 * list view over the model's actions whose rows are persistent editors made by the delegate. The
 * sections have to be built before the first rebuild and sync(), which use the layouts and widgets
 * they create.
 */
#include "BetaTesting/BetaFlowEditor.h"

#include "BetaTesting/BetaFlowEditorModel.h"
#include "BetaTesting/BetaFlowsGeoViews.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QToolButton *flowRemoveButton()
{
    auto *button = new QToolButton;
    // userRemoveButtons() finds the button in its row by this name.
    button->setObjectName(u"remove"_s);
    button->setIcon(Icons::get(u"minus.circle"_s, Theme::secondaryLabel()));
    button->setAutoRaise(true);
    button->setToolTip(QObject::tr("Remove"));
    setPointer(button);
    return button;
}

QPushButton *flowAddButton(const QString &text)
{
    auto *button = new QPushButton(Icons::get(u"plus"_s), text);
    // A push button in a dialog is auto-default unless told otherwise, and Return in a text field
    // could then press it and add a row.
    button->setAutoDefault(false);
    return button;
}

// A field of the flow as stored: one too long to edit shows its start read-only (its tooltip says
// Save keeps the whole), and the flow keeps the whole text.
QLineEdit *flowField(const Outside &text, const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    // True means the field edits the whole text. Otherwise the tooltip already explains the
    // shortened text and must not be replaced by the placeholder.
    if (setStoredText(edit, text))
        edit->setToolTip(placeholder);
    return edit;
}

// Hands back through `rows` the inner layout above the add button. Callers fill and clear that
// layout alone, so the button stays in place below the rows.
QGroupBox *rowsSection(const QString &title, QVBoxLayout *&rows, QPushButton *add)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    rows = new QVBoxLayout;
    rows->setSpacing(6);
    layout->addLayout(rows);
    if (add)
        layout->addWidget(add, 0, Qt::AlignLeft);
    return box;
}

void clearRows(QVBoxLayout *layout)
{
    // takeAt() gives null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted, the widget first because it is reached through the
    // item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Sets a line edit's text only when it does not show it already, so typing keeps its cursor; its
// tooltip is `tip` while it edits the text.
void followText(QLineEdit *edit, const QString &text, const QString &tip)
{
    keepStoredText(edit, Outside(text));
    // A read-only field keeps the tooltip that explains its shortened text.
    if (!edit->isReadOnly())
        edit->setToolTip(tip);
}

// The inputs of one action: user and kind pickers, then what the kind uses, then remove.
class FlowActionRow : public QWidget
{
public:
    // Creates the inputs and their connections but leaves them without the action's values; load()
    // fills them when the view calls the delegate's setEditorData(). Every kind's inputs exist
    // from the start, and load() shows those the current kind uses.
    FlowActionRow(BetaFlowEditorModel &editor, const QModelIndex &index, QWidget *parent)
        : QWidget(parent)
        , m_editor(editor)
        , m_index(index)
    {
        setObjectName(u"actionRow"_s);
        setAutoFillBackground(false);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        m_user = new QComboBox;
        m_user->setObjectName(u"user"_s);
        m_user->setFixedWidth(100);
        m_kind = new QComboBox;
        m_kind->setObjectName(u"kind"_s);
        m_kind->setFixedWidth(100);
        // The label is what the picker shows; the kind itself is the item's data, which load()
        // searches for and a choice writes to the model.
        for (const BetaFlowEditing::Kind &kind : BetaFlowEditing::kinds())
            m_kind->addItem(kind.label, kind.kind);
        m_syncPoint = new QComboBox;
        m_syncPoint->setObjectName(u"syncPoint"_s);
        m_syncPoint->setMinimumWidth(140);
        // The pickers show user and sync point names: a long one is cut, not laid out whole.
        for (QComboBox *picker : { m_user, m_syncPoint }) {
            picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            picker->setMinimumContentsLength(8);
        }
        m_selector = flowField(Outside(), tr("Selector"));
        m_selector->setObjectName(u"selector"_s);
        m_selector->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_value = flowField(Outside(), tr("Value"));
        m_value->setObjectName(u"value"_s);
        QToolButton *remove = flowRemoveButton();
        // The icon is tinted when it is made, so a scheme change needs a new one. With the button
        // as context, the connection ends when the button is deleted.
        connect(&Theme::instance(), &Theme::schemeChanged, remove,
            [remove] { remove->setIcon(Icons::get(u"minus.circle"_s, Theme::secondaryLabel())); });
        // The two text fields share the spare width. Inputs that load() hides take no room in the
        // layout, so one row layout serves all kinds.
        for (QWidget *part :
            std::initializer_list<QWidget *> { m_user, m_kind, m_syncPoint, m_selector, m_value })
            layout->addWidget(part, part == m_selector || part == m_value ? 1 : 0);
        layout->addStretch(0);
        layout->addWidget(remove);

        // activated comes from the user's choice and not from setCurrentIndex(), so load() can set
        // the pickers without writing back to the model.
        connect(m_user, &QComboBox::activated, this,
            [this] { set(m_user->currentData().toString(), BetaFlowActionsModel::UserId); });
        connect(m_kind, &QComboBox::activated, this,
            [this] { set(m_kind->currentData().toString(), BetaFlowActionsModel::Kind); });
        connect(m_syncPoint, &QComboBox::activated, this,
            [this] { set(m_syncPoint->currentData().toString(), BetaFlowActionsModel::SyncPointId); });
        // textEdited, unlike textChanged, is not sent for setText(), so filling the field in
        // load() does not come back as an edit.
        connect(m_selector, &QLineEdit::textEdited, this,
            [this](const QString &text) { set(text, BetaFlowActionsModel::Selector); });
        connect(m_value, &QLineEdit::textEdited, this,
            [this](const QString &text) { set(text, BetaFlowActionsModel::Value); });
        connect(remove, &QToolButton::clicked, this, [this] {
            // The action is removed by its uid, read at the time of the click, so its row number
            // does not matter.
            if (m_index.isValid())
                m_editor.removeAction(m_index.data(BetaFlowActionsModel::Uid).toUuid());
        });
    }

    // Brings all inputs in line with the action and with the flow's present users and sync points.
    // It does nothing once the action's row is gone.
    void load()
    {
        if (!m_index.isValid())
            return;
        const BetaFlow &flow = m_editor.flow();
        QList<std::pair<QString, QString>> users;
        // A user without a name is listed by key: key "u2" with an empty name shows as "u2". The
        // item's data is the key as sent, since that is what an action stores.
        for (const BetaFlow::User &user : flow.users)
            users.append({ user.name.isEmpty() ? user.key.shown() : user.name.shown(), user.key.wire() });
        fill(m_user, users, m_index.data(BetaFlowActionsModel::UserId).toString());
        // An action with no sync point has an empty id, which selects this first entry; choosing
        // the entry clears the sync point again.
        QList<std::pair<QString, QString>> points { { tr("Sync point…"), QString() } };
        for (const BetaFlow::SyncPoint &point : flow.syncPoints)
            points.append({ point.name.shown(), point.id.wire() });
        fill(m_syncPoint, points, m_index.data(BetaFlowActionsModel::SyncPointId).toString());

        const QString kindName = m_index.data(BetaFlowActionsModel::Kind).toString();
        // findData() gives -1 for a kind that is not offered, which leaves the picker blank. The
        // action keeps its kind until the user picks another.
        m_kind->setCurrentIndex(m_kind->findData(kindName));
        // A kind the picker does not offer shows neither field nor picker.
        const BetaFlowEditing::Kind *kind = BetaFlowEditing::kind(kindName);
        m_selector->setVisible(kind && kind->selector);
        m_value->setVisible(kind && kind->value);
        m_syncPoint->setVisible(kind && kind->syncPoint);
        const QString valueTitle = kind ? kind->valueTitle : tr("Value");
        m_value->setPlaceholderText(valueTitle);
        followText(m_selector, m_index.data(BetaFlowActionsModel::Selector).toString(), tr("Selector"));
        followText(m_value, m_index.data(BetaFlowActionsModel::Value).toString(), valueTitle);
    }

private:
    void set(const QString &value, int role)
    {
        if (m_index.isValid())
            m_editor.actions()->setData(m_index, value, role);
    }

    // Entries of (label, value); the current one is the first whose value matches, else none.
    static void fill(
        QComboBox *box, const QList<std::pair<QString, QString>> &entries, const QString &current)
    {
        // The entries are compared first because clear() would drop the items on every load, even
        // when nothing in them has changed.
        bool same = box->count() == entries.size();
        for (int i = 0; same && i < entries.size(); ++i)
            same = box->itemText(i) == entries[i].first && box->itemData(i).toString() == entries[i].second;
        if (!same) {
            box->clear();
            for (const auto &[label, value] : entries)
                box->addItem(label, value);
        }
        // With users "u1" and "u2", an action that names "u3" gives -1 and a blank picker, and the
        // action itself is not changed.
        box->setCurrentIndex(box->findData(current));
    }

    BetaFlowEditorModel &m_editor;
    // Persistent, because the row widget outlives single calls: the index follows its action as
    // rows above come and go, and turns invalid when the action is removed.
    QPersistentModelIndex m_index;
    QComboBox *m_user;
    QComboBox *m_kind;
    QComboBox *m_syncPoint;
    QLineEdit *m_selector;
    QLineEdit *m_value;
};

} // namespace

// ---- action rows ----

BetaFlowActionDelegate::BetaFlowActionDelegate(BetaFlowEditorModel &editor, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_editor(editor)
{ }

// Paints just the item's background and the drag grip. The action's inputs are the persistent
// editor lying over the rest of the row, so the text is cleared to keep it from showing behind
// them.
void BetaFlowActionDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    // A square of 14 pixels, centred on the row. In a row 40 high starting at 0, center().y() is
    // 19, so the grip covers 12 to 25. It ends 19 pixels from the left edge, so gripWidth has to
    // be at least that.
    const QRect grip(opt.rect.left() + 5, opt.rect.center().y() - 7, 14, 14);
    Icons::get(u"line.3.horizontal"_s, Theme::tertiaryLabel()).paint(painter, grip);
}

// The height is the same for all rows, and actionsSection() multiplies it by the row count to size
// the list.
QSize BetaFlowActionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), rowHeight };
}

QWidget *BetaFlowActionDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return new FlowActionRow(m_editor, index, parent);
}

void BetaFlowActionDelegate::setEditorData(QWidget *editor, const QModelIndex &) const
{
    // The cast holds because createEditor() returns nothing but a FlowActionRow.
    static_cast<FlowActionRow *>(editor)->load();
}

void BetaFlowActionDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The grip stays uncovered: a drag starts there.
    editor->setGeometry(option.rect.adjusted(gripWidth, 3, -4, -3));
}

// ---- sheet ----

BetaFlowEditor::BetaFlowEditor(BetaFlowEditorModel &model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
{
    setWindowTitle(model.title());
    // Closing deletes the sheet, so no pointer to it may be used after that. The model is held by
    // reference and is not deleted with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(680, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A long flow name ends the heading in an ellipsis, whole in its tooltip, instead of widening
    // the sheet past its window.
    m_title = new ElidedLabel(model.title());
    QFont heading = m_title->font();
    // A base font of 12 points gives a heading of 15.
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    heading.setWeight(QFont::DemiBold);
    m_title->setFont(heading);
    m_title->setObjectName(u"sheetTitle"_s);
    m_title->setContentsMargins(20, 20, 20, 0);
    layout->addWidget(m_title);

    auto *body = new QWidget;
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(20, 12, 20, 12);
    sections->addWidget(flowSection());
    sections->addWidget(usersSection());
    sections->addWidget(actionsSection());
    sections->addWidget(syncPointsSection());
    sections->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // The retry and save callbacks capture the model's address and not the sheet, so they touch no
    // widget when they run.
    m_bannerBox
        = BetaFlowsGeoViews::bannerBox(m_banner, { 20, 0, 20, 0 }, [model = &m_model] { model->retry(); });
    layout->addWidget(m_bannerBox);
    layout->addLayout(BetaFlowsGeoViews::sheetButtons(
        this, m_model, [model = &m_model] { detach(model->save()); }, m_save));

    connect(&m_model, &BetaSheetModel::changed, this, &BetaFlowEditor::sync);
    // sync() comes last because it sets the enabled state of the remove buttons, which the rebuild
    // has just created anew. Rebuilding replaces the line edits too, so a field in use would lose
    // its focus and cursor.
    const auto rebuild = [this] {
        rebuildUsers();
        rebuildSyncPoints();
        sync();
    };
    connect(&m_model, &BetaFlowEditorModel::rowsChanged, this, rebuild);
    // The rows' icons and captions are tinted when they are made.
    connect(&Theme::instance(), &Theme::schemeChanged, this, rebuild);
    rebuildUsers();
    rebuildSyncPoints();
    sync();
}

QWidget *BetaFlowEditor::flowSection()
{
    auto *box = new QGroupBox;
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The name and the description are filled once, here. sync() does not write them back, so it
    // cannot disturb the cursor while the user types.
    QLineEdit *name = flowField(m_model.flow().name, tr("Two buyers, last item"));
    name->setObjectName(u"name"_s);
    connect(name, &QLineEdit::textEdited, &m_model, &BetaFlowEditorModel::setName);
    form->addRow(tr("Name"), name);

    auto *description = new QPlainTextEdit;
    setStoredText(description, m_model.flow().description);
    description->setObjectName(u"description"_s);
    description->setTabChangesFocus(true);
    // One line that grows to three as the text does.
    const auto fit = [description] {
        // The layout of a plain text document reports its height in lines, not pixels. Five lines
        // are held to 3, which at a line spacing of 16 gives 3 * 16 + 12 = 60 pixels; an empty
        // text counts as 1 line and gives 28.
        const int lines = std::clamp(int(description->document()->size().height()), 1, 3);
        description->setFixedHeight(description->fontMetrics().lineSpacing() * lines + 12);
    };
    // Connected after the text is first set, so that filling the field is not taken for an edit. A
    // read-only field holds just the start of a long description, and writing that to the model
    // would cut the stored text.
    connect(description, &QPlainTextEdit::textChanged, this, [this, description, fit] {
        if (!description->isReadOnly())
            m_model.setDescription(storedTextOf(description));
        fit();
    });
    fit();
    form->addRow(tr("Description"), description);

    auto *stepper = new QHBoxLayout;
    // Empty for now; sync() sets the label and decides which of the two step buttons is enabled.
    m_timeout = textLabel(ShownText());
    m_timeout->setObjectName(u"timeout"_s);
    m_shorter = new QToolButton;
    m_shorter->setIcon(Icons::get(u"minus"_s));
    m_shorter->setToolTip(tr("5 seconds shorter"));
    m_longer = new QToolButton;
    m_longer->setIcon(Icons::get(u"plus"_s));
    m_longer->setToolTip(tr("5 seconds longer"));
    connect(m_shorter, &QToolButton::clicked, &m_model, [this] { m_model.stepTimeout(-1); });
    connect(m_longer, &QToolButton::clicked, &m_model, [this] { m_model.stepTimeout(+1); });
    stepper->addWidget(m_timeout);
    stepper->addStretch(1);
    stepper->addWidget(m_shorter);
    stepper->addWidget(m_longer);
    form->addRow(stepper);
    return box;
}

QWidget *BetaFlowEditor::usersSection()
{
    QPushButton *add = flowAddButton(tr("Add User"));
    add->setObjectName(u"addUser"_s);
    connect(add, &QPushButton::clicked, &m_model, &BetaFlowEditorModel::addUser);
    // m_users receives the layout here and stays empty until rebuildUsers() runs at the end of the
    // constructor.
    return rowsSection(tr("Users"), m_users, add);
}

// The actions are shown by a view over the model, which lets the user reorder them by dragging.
// Their inputs are persistent editors, so each row needs one opened for it.
QWidget *BetaFlowEditor::actionsSection()
{
    m_actions = new QListView;
    m_actions->setObjectName(u"actions"_s);
    m_actions->setModel(m_model.actions());
    m_actions->setItemDelegate(new BetaFlowActionDelegate(m_model, m_actions));
    m_actions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_actions->setDragDropMode(QAbstractItemView::InternalMove);
    m_actions->setDefaultDropAction(Qt::MoveAction);
    // Without overwrite mode a drop goes between rows instead of replacing the one under the
    // pointer.
    m_actions->setDragDropOverwriteMode(false);
    m_actions->setDropIndicatorShown(true);
    // openEditors() opens the editors itself, so clicks and keys need not start any.
    m_actions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_actions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_actions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_actions->setFrameShape(QFrame::NoFrame);
    m_actions->viewport()->setAutoFillBackground(false);
    // The list is as tall as its rows; the sheet scrolls.
    const auto fitRows = [this] {
        // An empty list keeps the height of one row, and three rows take 3 * rowHeight + 2. The
        // scroll bars are off, so a height that is too small would leave rows out of reach of the
        // sheet's own scrolling.
        m_actions->setFixedHeight(
            std::max(1, m_model.actions()->rowCount()) * BetaFlowActionDelegate::rowHeight + 2);
        openEditors();
    };
    // Connected after setModel(), so the view has already taken note of new rows when fitRows()
    // opens editors on them.
    connect(m_model.actions(), &QAbstractItemModel::rowsInserted, this, fitRows);
    connect(m_model.actions(), &QAbstractItemModel::rowsRemoved, this, fitRows);
    fitRows();

    QPushButton *add = flowAddButton(tr("Add Action"));
    add->setObjectName(u"addAction"_s);
    connect(add, &QPushButton::clicked, &m_model, &BetaFlowEditorModel::addAction);
    // A local is enough, since this section's layout holds just the list and is never cleared or
    // refilled.
    QVBoxLayout *rows = nullptr;
    QGroupBox *box = rowsSection(tr("Actions (in order)"), rows, add);
    rows->addWidget(m_actions);
    return box;
}

QWidget *BetaFlowEditor::syncPointsSection()
{
    QPushButton *add = flowAddButton(tr("Add Sync Point"));
    add->setObjectName(u"addSyncPoint"_s);
    connect(add, &QPushButton::clicked, &m_model, &BetaFlowEditorModel::addSyncPoint);
    return rowsSection(tr("Sync points"), m_syncPoints, add);
}

void BetaFlowEditor::openEditors()
{
    for (int row = 0; row < m_model.actions()->rowCount(); ++row) {
        const QModelIndex index = m_model.actions()->index(row);
        // Rows that have an editor keep it, along with its focus and cursor; just the new ones get
        // one.
        if (!m_actions->isPersistentEditorOpen(index))
            m_actions->openPersistentEditor(index);
    }
}

void BetaFlowEditor::rebuildUsers()
{
    clearRows(m_users);
    for (const BetaFlow::User &user : m_model.flow().users) {
        auto *row = new QWidget;
        row->setObjectName(u"userRow"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLineEdit *key = flowField(user.key, tr("ID"));
        key->setObjectName(u"key"_s);
        key->setFixedWidth(60);
        key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        QLineEdit *name = flowField(user.name, tr("Name"));
        name->setObjectName(u"name"_s);
        QLineEdit *role = flowField(user.role, tr("Role"));
        role->setObjectName(u"role"_s);
        // Copied into the handlers because `user` refers into the model's list, which edits can
        // change. The uid also stays the same while the user's key is being retyped, so it still
        // finds the user.
        const QUuid uid = user.uid;
        connect(key, &QLineEdit::textEdited, &m_model, [this, uid](const QString &text) {
            m_model.editUser(uid, [&](BetaFlow::User &u) { u.key = Outside(text); });
        });
        connect(name, &QLineEdit::textEdited, &m_model, [this, uid](const QString &text) {
            m_model.editUser(uid, [&](BetaFlow::User &u) { u.name = Outside(text); });
        });
        connect(role, &QLineEdit::textEdited, &m_model, [this, uid](const QString &text) {
            m_model.editUser(uid, [&](BetaFlow::User &u) { u.role = Outside(text); });
        });
        QToolButton *remove = flowRemoveButton();
        connect(remove, &QToolButton::clicked, &m_model, [this, uid] { m_model.removeUser(uid); });
        line->addWidget(key);
        line->addWidget(name, 1);
        line->addWidget(role, 1);
        line->addWidget(remove);
        m_users->addWidget(row);
    }
}

void BetaFlowEditor::rebuildSyncPoints()
{
    clearRows(m_syncPoints);
    for (const BetaFlow::SyncPoint &point : m_model.flow().syncPoints) {
        auto *row = new QWidget;
        row->setObjectName(u"syncPointRow"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLineEdit *name = flowField(point.name, tr("Name"));
        name->setObjectName(u"name"_s);
        // A sync point has no uid, so its id names it. This sheet has no input for that id, so
        // renaming the point leaves the handlers' copy valid.
        const QString id = point.id.wire();
        connect(name, &QLineEdit::textEdited, &m_model,
            [this, id](const QString &text) { m_model.renameSyncPoint(id, text); });
        // The users it waits for end in "…" when short of room, the whole list in its tooltip.
        auto *waits = new ElidedLabel(BetaFlowEditing::waitsFor(point));
        QFont small = waits->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        waits->setFont(small);
        inScheme(waits, [](QLabel *label) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
            label->setPalette(palette);
        });
        waits->setObjectName(u"waitsFor"_s);
        QToolButton *remove = flowRemoveButton();
        connect(remove, &QToolButton::clicked, &m_model, [this, id] { m_model.removeSyncPoint(id); });
        line->addWidget(name, 1);
        line->addWidget(waits, 1);
        line->addWidget(remove);
        m_syncPoints->addWidget(row);
    }
}

// Collects the buttons from the layout each time, in row order, instead of keeping a list that a
// rebuild would leave with deleted buttons.
QList<QToolButton *> BetaFlowEditor::userRemoveButtons() const
{
    QList<QToolButton *> buttons;
    for (int i = 0; i < m_users->count(); ++i)
        if (QWidget *row = m_users->itemAt(i)->widget())
            buttons.append(row->findChild<QToolButton *>(u"remove"_s));
    return buttons;
}

// Copies the model's state to the widgets around the text fields, and can be called any number of
// times. It runs after the sections, banner and buttons exist, as it uses them all.
void BetaFlowEditor::sync()
{
    m_title->setText(m_model.title());
    setWindowTitle(m_model.title());
    m_timeout->setText(m_model.timeoutLabel());
    m_shorter->setEnabled(m_model.canStepTimeout(-1));
    m_longer->setEnabled(m_model.canStepTimeout(+1));
    // All users' buttons are switched together, because the model answers for the whole list and
    // not for one user.
    for (QToolButton *remove : userRemoveButtons())
        remove->setEnabled(m_model.canRemoveUsers());
    BetaFlowsGeoViews::showError(m_bannerBox, m_banner, m_model.error());
    m_save->setEnabled(m_model.canSave());
}

} // namespace Pelorin

#include "moc_BetaFlowEditor.cpp"
