/*
 * Edits one saved scenario: a form for its fields above, and below it a list of steps beside an
 * inspector for the selected step. Each edit copies the current draft or step, changes one field
 * and hands the copy back to the model. Model signals then run the sync functions, which write the
 * values into the widgets. To keep the two directions from feeding each other, line edits and
 * check boxes listen to signals for user input, while the multi-line editors and the list's
 * selection model are blocked during a sync. The model decides which step is selected, and list
 * and inspector both follow it.
 */
#include "AppTesting/ScenarioEditor.h"

#include "AppTesting/AppTestScenarioRows.h"
#include "AppTesting/AppTestScenariosModel.h"
#include "Shared/Outside.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingFields.h"
#include "Widgets/EmptyState.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using Steps = AppTestStepsModel;

// These are the values as stored, and their order is the order of the segments. The editor turns
// an index into a value and back through this list, so index 1 is stored as "high" and shown as
// "High".
const QStringList priorities
    = { QStringLiteral("critical"), QStringLiteral("high"), QStringLiteral("medium"), QStringLiteral("low") };

QFont monospaced()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Gives a font at 85 percent of the base size, so 10 points become 8.5. The base must be sized in
// points: for a font sized in pixels pointSizeF() is -1.
QFont caption(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// A step row: its position, its kind's symbol, the title over the summary.
class StepRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height holds both text lines, the pixel between them and 10 of padding: lines of 16 and
    // 14 give 41. It does not depend on the row, which the list's uniform item sizes rely on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int height
            = QFontMetrics(option.font).height() + 1 + QFontMetrics(caption(monospaced())).height();
        return { 200, height + 10 };
    }

    // Lays out fixed columns from the left and gives the rest to the text. The title and summary
    // fonts must be those measured in sizeHint(), or the two lines would not fit the row.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // Text and symbol are cleared so that the style draws just the background and selection.
        // Both are painted below at their own places.
        background.text.clear();
        background.icon = {};
        if (QStyle *style = background.widget ? background.widget->style() : nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor text
            = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        const QColor secondary = selected ? text : Theme::secondaryLabel();
        // The margin is 6, the position takes 28 with its gap and the symbol 24 with its gap, so
        // the text starts 58 pixels from the row's left edge.
        QRect box = option.rect.adjusted(6, 0, -6, 0);
        QFont small = caption(option.font);
        painter->setFont(small);
        painter->setPen(secondary);
        painter->drawText(QRect(box.left(), box.top(), 20, box.height()), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(index.data(Steps::PositionRole).toInt()));
        box.setLeft(box.left() + 28);
        Icons::get(index.data(Steps::SymbolRole).toString(), selected ? text : Theme::accent())
            .paint(painter, QRect(box.left(), box.center().y() - 8, 16, 16));
        box.setLeft(box.left() + 24);
        const QFontMetrics titleMetrics(option.font);
        const QFont summaryFont = caption(monospaced());
        const QFontMetrics summaryMetrics(summaryFont);
        // Title, gap and summary are centred as one block: with heights of 16 and 14 it is 31 high
        // and starts 15 above the centre.
        const int top = box.center().y() - (titleMetrics.height() + 1 + summaryMetrics.height()) / 2;
        const QString title = index.data(Qt::DisplayRole).toString().simplified();
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(QRect(box.left(), top, box.width(), titleMetrics.height()), Qt::AlignLeft,
            titleMetrics.elidedText(title, Qt::ElideRight, box.width()));
        painter->setFont(summaryFont);
        painter->setPen(secondary);
        // A summary may hold line breaks; simplified() makes them spaces so that it stays on one
        // line before it is elided.
        const QString summary = index.data(Steps::SummaryRole).toString().simplified();
        painter->drawText(
            QRect(box.left(), top + titleMetrics.height() + 1, box.width(), summaryMetrics.height()),
            Qt::AlignLeft, summaryMetrics.elidedText(summary, Qt::ElideRight, box.width()));
        painter->restore();
    }
};

} // namespace

// ---- pieces ----

GrowingTextEdit::GrowingTextEdit(int maxLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_maxLines(maxLines)
{
    // Tab moves on to the next field, as in the single-line fields, instead of typing a tab
    // character.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each change of the text measures the height again. The direct call below gives an empty
    // editor its first height of one line.
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    fit();
}

// A new width wraps the text differently and can change the number of lines. Setting the height
// from here does not go on for ever: the width stays, so the next pass finds the same height.
void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fit(); // wrapped lines count
}

void GrowingTextEdit::fit()
{
    setFixedHeight(sizeHint().height());
}

QSize GrowingTextEdit::sizeHint() const
{
    // The layout of a plain text editor gives its document height in lines, not pixels, and counts
    // wrapped ones. With a limit of 3, five lines give a height of three and the rest scrolls; an
    // empty text still gets one.
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, m_maxLines);
    // The document margin and the frame each count twice, for top and bottom. Without them the
    // last line would be cut off.
    const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2 + contentsMargins().top()
        + contentsMargins().bottom();
    return { QPlainTextEdit::sizeHint().width(), lines * fontMetrics().lineSpacing() + margins };
}

void GrowingTextEdit::keepText(const Outside &text)
{
    keepStoredText(this, text);
    fit(); // also while the caller blocks textChanged
}

EmptyState *unavailableView(const QString &symbol, const ShownText &title, const ShownText &description)
{
    return new EmptyState(symbol, title, description);
}

// ---- the step inspector ----

StepInspector::StepInspector(AppTestStepsModel &steps, QWidget *parent)
    : QWidget(parent)
    , m_steps(steps)
    , m_form(new QFormLayout(this))
    , m_action(new QComboBox)
    , m_description(new GrowingTextEdit(3))
    , m_selector(new QLineEdit)
    , m_value(new GrowingTextEdit(4))
    , m_expected(new QLineEdit)
    , m_other(new QLabel)
{
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // One flat list holds group headings and actions. An action's stored name is in UserRole, and
    // its title is for display, so the indent and translation do not reach the step.
    auto *catalogue = new QStandardItemModel(m_action);
    for (const AppTestStepDraft::Group &group : AppTestStepDraft::actions()) {
        auto *heading = new QStandardItem(group.group);
        // Without flags a heading can be neither selected nor activated.
        heading->setFlags(Qt::NoItemFlags);
        QFont bold = heading->font();
        bold.setWeight(QFont::DemiBold);
        heading->setFont(bold);
        catalogue->appendRow(heading);
        for (const QString &action : group.items) {
            auto *item = new QStandardItem(u"  " + AppTestStepsModel::title(action));
            item->setData(action, Qt::UserRole);
            catalogue->appendRow(item);
        }
    }
    m_action->setModel(catalogue);
    m_action->setCursor(Qt::PointingHandCursor);
    // The longest action's title would set the pane's least width and push the fields past its edge.
    m_action->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_action->setMinimumContentsLength(10);
    m_description->setPlaceholderText(tr("What this step does"));
    m_selector->setPlaceholderText(QStringLiteral("button[type=submit] or text=Pay"));
    m_selector->setFont(monospaced());
    m_value->setFont(monospaced());
    m_expected->setPlaceholderText(tr("Text, URL or element state"));
    m_expected->setFont(monospaced());
    // The field names come from outside. As plain text, any markup in them is shown as written
    // instead of being laid out.
    m_other->setTextFormat(Qt::PlainText);
    m_other->setWordWrap(true);
    m_other->setFont(caption(monospaced()));
    m_other->setForegroundRole(QPalette::PlaceholderText);
    auto *hint = new QLabel(tr("Use ${NAME} to insert project environment variables."));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(caption(hint->font()));
    hint->setForegroundRole(QPalette::PlaceholderText);
    m_form->addRow(tr("Action"), m_action);
    m_form->addRow(tr("Description"), m_description);
    m_form->addRow(tr("Selector"), m_selector);
    m_form->addRow(tr("Value"), m_value);
    m_form->addRow(tr("Expected"), m_expected);
    m_form->addRow(tr("Other fields"), m_other);
    m_form->addRow(hint);

    // activated comes from the user's choice, not from setCurrentIndex(), so sync() can set the
    // box without causing an edit.
    connect(m_action, &QComboBox::activated, this, [this](int index) {
        const QString action = m_action->itemData(index, Qt::UserRole).toString();
        // Heading rows carry no UserRole value, so the action is empty for them and the step stays
        // as it is.
        if (!action.isEmpty())
            edit([&](AppTestStepDraft &step) { step.action = Outside(action); });
    });
    // QPlainTextEdit has no signal for typing alone, and textChanged also fires when code sets the
    // text. sync() therefore blocks it. A read-only field writes nothing back.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_description->isReadOnly())
            edit([&](AppTestStepDraft &step) { step.description = Outside(m_description->toPlainText()); });
    });
    // textEdited is emitted for typing but not for setText(), so this line edit needs no blocker
    // in sync().
    connect(m_selector, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](AppTestStepDraft &step) { step.selector = Outside(text); });
    });
    connect(m_value, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_value->isReadOnly())
            edit([&](AppTestStepDraft &step) { step.value = Outside(m_value->toPlainText()); });
    });
    connect(m_expected, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([&](AppTestStepDraft &step) { step.expected = Outside(text); });
    });
    // The fields are refilled when step data changes, when the steps are replaced and when another
    // step is selected.
    connect(&m_steps, &QAbstractItemModel::dataChanged, this, &StepInspector::sync);
    connect(&m_steps, &QAbstractItemModel::modelReset, this, &StepInspector::sync);
    connect(&m_steps, &AppTestStepsModel::selectionChanged, this, &StepInspector::sync);
    sync();
}

// Passes each field's change through one place: the selected step is copied, changed and given
// back whole with setStep(). With no step selected the change is dropped.
void StepInspector::edit(const std::function<void(AppTestStepDraft &)> &change)
{
    std::optional<AppTestStepDraft> step = m_steps.selectedStep();
    if (!step)
        return;
    change(*step);
    m_steps.setStep(*step);
}

// Copies the selected step into the fields and hides the rows it does not need. Without a
// selection the old values stay, but StepListEditor then shows its "Select a step" page instead.
void StepInspector::sync()
{
    const std::optional<AppTestStepDraft> step = m_steps.selectedStep();
    if (!step)
        return;
    // Without these blockers, filling an editor would fire textChanged and write the text straight
    // back to the model in the middle of this function.
    const QSignalBlocker blockDescription(m_description);
    const QSignalBlocker blockValue(m_value);
    // The match is exact, case included. An action that is not in the list gives index -1 and an
    // empty box, while the step itself keeps its action.
    m_action->setCurrentIndex(
        m_action->findData(step->action.wire(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Editor fields hold the text as it is saved back.
    m_description->keepText(step->description);
    keepStoredText(m_selector, step->selector);
    m_value->keepText(step->value);
    // The hint in the empty value field depends on the action, so it is set again with each step.
    m_value->setPlaceholderText(AppTestStepDraft::valuePrompt(step->action));
    keepStoredText(m_expected, step->expected);
    // Lists just the names of the fields this form has no editor for. edit() copies the whole
    // step, so those fields are kept when another one is changed.
    m_other->setText(OutsideText::shownWrapped(QStringList(step->extra.keys()).join(u", ")));
    const AppTestStepDraft::Fields fields = AppTestStepDraft::inputsOf(step->action);
    // A row is shown if the action uses the field or if it still holds text. After a change from
    // an action with a selector to one without, the selector's row stays until its text is
    // deleted, so no stored value is hidden.
    m_form->setRowVisible(m_selector, fields.selector || !step->selector.isEmpty());
    m_form->setRowVisible(m_value, fields.value || !step->value.isEmpty());
    m_form->setRowVisible(m_expected, fields.expected || !step->expected.isEmpty());
    m_form->setRowVisible(m_other, !step->extra.isEmpty());
}

// Returns the labels of the visible rows from top to bottom. The variables hint was added without
// a label, so its label item is null and the row is reported as "hint".
QStringList StepInspector::shownRows() const
{
    QStringList rows;
    for (int row = 0; row < m_form->rowCount(); ++row) {
        if (!m_form->isRowVisible(row))
            continue;
        if (auto *label = qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)
                    ? m_form->itemAt(row, QFormLayout::LabelRole)->widget()
                    : nullptr))
            rows.append(label->text());
        else
            rows.append(QStringLiteral("hint"));
    }
    return rows;
}

// ---- the step list ----

StepListEditor::StepListEditor(AppTestStepsModel &steps, QWidget *parent)
    : QWidget(parent)
    , m_steps(steps)
    , m_header(new QLabel)
    , m_add(new QToolButton)
    , m_list(new QListView)
    , m_empty(unavailableView(QStringLiteral("list.number"), ShownText::ours(tr("No steps")),
          ShownText::ours(tr("Add a step to begin."))))
    , m_right(new QStackedWidget)
    , m_inspector(new StepInspector(steps))
{
    QFont headline = m_header->font();
    headline.setWeight(QFont::DemiBold);
    m_header->setFont(headline);
    m_add->setText(tr("Add Step"));
    m_add->setIcon(Icons::get(QStringLiteral("plus")));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setCursor(Qt::PointingHandCursor);
    // The menu is built from the same groups as the inspector's action box, so both offer the same
    // actions in the same order.
    auto *menu = new QMenu(m_add);
    for (const AppTestStepDraft::Group &group : AppTestStepDraft::actions()) {
        menu->addSection(group.group);
        for (const QString &action : group.items)
            menu->addAction(AppTestStepsModel::title(action), this, [this, action] { add(action); });
    }
    m_add->setMenu(menu);

    // Must come before the connection to selectionModel() below, because setModel() creates a new
    // selection model.
    m_list->setModel(&m_steps);
    m_list->setItemDelegate(new StepRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Dragging reorders the rows within this list and does not take steps from other widgets.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setUniformItemSizes(true);
    // The list has the keyboard focus, so its key presses reach this widget through an event
    // filter.
    m_list->installEventFilter(this);
    // The empty message lies in the same grid cell as the list and covers it. Mouse events pass
    // through it to the list below.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *left = new QWidget;
    left->setMinimumWidth(240);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(8, 8, 8, 8);
    head->addWidget(m_header);
    head->addStretch(1);
    head->addWidget(m_add);
    leftColumn->addLayout(head);
    auto *stack = new QGridLayout;
    stack->addWidget(m_list, 0, 0);
    stack->addWidget(m_empty, 0, 0);
    leftColumn->addLayout(stack, 1);

    auto *inspectorScroll = new QScrollArea;
    inspectorScroll->setWidget(m_inspector);
    inspectorScroll->setWidgetResizable(true);
    inspectorScroll->setFrameShape(QFrame::NoFrame);
    inspectorScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the fields take its width
    // The order of the two pages counts: the placeholder is page 0 and the inspector page 1.
    // syncSelection() and showsInspector() use these numbers.
    m_right->addWidget(
        unavailableView(QStringLiteral("cursorarrow.click"), ShownText::ours(tr("Select a step"))));
    m_right->addWidget(inspectorScroll);
    m_right->setMinimumWidth(260);

    auto *split = new FitSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(m_right);
    // When the window grows, the extra width goes to the inspector's side and the list keeps its
    // own.
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Passes the list's current row to the model as a step id. An invalid index is ignored, so a
    // list that loses its current row for a moment does not clear the model's selection.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                m_steps.setSelection(current.data(AppTestStepsModel::IdRole).toUuid());
        });
    // A click below the last row hits no index and opens no menu. The menu can live on the stack
    // because exec() returns after it has closed.
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        if (!index.isValid())
            return;
        QMenu rowMenu;
        fillMenu(rowMenu, index.row());
        rowMenu.exec(m_list->viewport()->mapToGlobal(position));
    });
    connect(&m_steps, &AppTestStepsModel::selectionChanged, this, &StepListEditor::syncSelection);
    // A reset, an insertion or a removal can change the number of steps, so these run the full
    // sync(). A change of selection needs just syncSelection().
    connect(&m_steps, &QAbstractItemModel::modelReset, this, &StepListEditor::sync);
    connect(&m_steps, &QAbstractItemModel::rowsInserted, this, &StepListEditor::sync);
    connect(&m_steps, &QAbstractItemModel::rowsRemoved, this, &StepListEditor::sync);
    sync();
}

QString StepListEditor::symbol(const QString &action)
{
    return AppTestStepsModel::symbol(action);
}

void StepListEditor::add(const QString &action)
{
    m_steps.add(action);
}

void StepListEditor::remove(const QUuid &id)
{
    m_steps.remove(id);
}

bool StepListEditor::showsInspector() const
{
    return m_right->currentIndex() == 1;
}

// isHidden() tells whether the message itself was hidden. isVisible() would also be false while a
// parent is not shown yet.
bool StepListEditor::showsEmpty() const
{
    return !m_empty->isHidden();
}

// The row must exist, as its id is read here. Duplicate and the two moves use the row number from
// when the menu was filled, while Delete uses the id.
void StepListEditor::fillMenu(QMenu &menu, int row)
{
    const int count = m_steps.rowCount();
    const QUuid id = m_steps.index(row).data(AppTestStepsModel::IdRole).toUuid();
    menu.addAction(tr("Duplicate"), this, [this, row] { m_steps.duplicate(row); });
    // The first step cannot go up and the last cannot go down. With three steps, row 2 gives 2 + 1
    // < 3, which is false, so Move Down is off.
    menu.addAction(tr("Move Up"), this, [this, row] { m_steps.moveUp(row); })->setEnabled(row > 0);
    menu.addAction(tr("Move Down"), this, [this, row] { m_steps.moveDown(row); })
        ->setEnabled(row + 1 < count);
    menu.addSeparator();
    QAction *remove = menu.addAction(tr("Delete"), this, [this, id] { m_steps.remove(id); });
    remove->setIcon(Icons::get(QStringLiteral("trash"), Theme::color(NamedColor::Red)));
}

// Lets both Delete and Backspace remove the selected step, as some keyboards have just one of them
// within easy reach.
bool StepListEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            if (const auto step = m_steps.selectedStep())
                m_steps.remove(step->id);
            // The key counts as handled even when no step is selected, so the list does not see
            // it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Brings count and empty message up to date, then the selection, because inserted or removed rows
// can change where the selected step is.
void StepListEditor::sync()
{
    m_header->setText(tr("Steps (%1)").arg(m_steps.rowCount()));
    m_empty->setVisible(m_steps.rowCount() == 0);
    syncSelection();
}

// Shows the model's selected step in the list and picks the page on the right. The model holds an
// id, not a row, so the step is found again after it has moved.
void StepListEditor::syncSelection()
{
    const std::optional<AppTestStepDraft> step = m_steps.selectedStep();
    m_right->setCurrentIndex(step ? 1 : 0);
    // Without the blocker, setting the current row would fire currentChanged and send the
    // selection back to the model it has just come from.
    const QSignalBlocker block(m_list->selectionModel());
    // Blocked, the selection model does not tell the list to paint.
    m_list->viewport()->update();
    if (!step) {
        // clear() resets the current index as well as the selection. A later click on the same row
        // is then a change again and reaches the model.
        m_list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_steps.index(m_steps.rowOf(step->id));
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // The list normally scrolls to a new current row by itself, but it does not hear of this one
    // because the signals are blocked.
    m_list->scrollTo(index);
}

// ---- the scenario form ----

ScenarioEditor::ScenarioEditor(AppTestScenariosModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_steps(new AppTestStepsModel(page, this))
    , m_name(new QLineEdit)
    , m_description(new GrowingTextEdit(3))
    , m_route(new QLineEdit)
    , m_priority(new SegmentedControl)
    , m_suite(new QLineEdit)
    , m_suiteMenu(new QToolButton)
    , m_tags(new QLineEdit)
    , m_enabled(new QCheckBox)
    , m_template(new QCheckBox)
    , m_stepList(new StepListEditor(*m_steps))
{
    m_name->setPlaceholderText(tr("Checkout with a saved card"));
    m_route->setPlaceholderText(QStringLiteral("/checkout"));
    m_route->setFont(monospaced());
    QStringList titles;
    // Makes the segment titles by raising the first letter, so "critical" becomes "Critical". Each
    // entry needs at least one character for at(0).
    for (const QString &priority : priorities)
        titles.append(priority.at(0).toUpper() + priority.mid(1));
    m_priority->setOptions(titles);
    m_suite->setPlaceholderText(tr("Optional"));
    m_suiteMenu->setPopupMode(QToolButton::InstantPopup);
    m_suiteMenu->setAutoRaise(true);
    m_suiteMenu->setCursor(Qt::PointingHandCursor);
    m_suiteMenu->setToolTip(tr("Choose a suite"));
    // The menu starts empty; syncSuites() fills it at the end of the constructor and whenever the
    // scenarios change.
    m_suiteMenu->setMenu(new QMenu(m_suiteMenu));
    m_tags->setPlaceholderText(QStringLiteral("smoke, payments"));
    // The filter watches for the field losing focus, which is when its text is tidied.
    m_tags->installEventFilter(this);

    auto *formBox = new QWidget;
    auto *sections = new QVBoxLayout(formBox);
    sections->setContentsMargins(16, 12, 16, 12);
    sections->setSpacing(14);
    auto *first = new QFormLayout;
    first->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    first->addRow(tr("Name"), m_name);
    first->addRow(tr("Description"), m_description);
    first->addRow(tr("Route"), m_route);
    first->addRow(tr("Priority"), m_priority);
    auto *second = new QFormLayout;
    second->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto *suiteRow = new QHBoxLayout;
    suiteRow->setContentsMargins(0, 0, 0, 0);
    suiteRow->addWidget(m_suite, 1);
    suiteRow->addWidget(m_suiteMenu);
    second->addRow(tr("Suite"), suiteRow);
    second->addRow(tr("Tags"), m_tags);
    second->addRow(tr("Enabled"), m_enabled);
    second->addRow(tr("Template"), m_template);
    // The fields are split over two form layouts with a line between them, and each would size its
    // own label column. This call lines them up as one form.
    testingAlignForms({ first, second });
    sections->addLayout(first);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setForegroundRole(QPalette::Mid);
    sections->addWidget(rule);
    sections->addLayout(second);
    sections->addStretch(1);
    auto *upper = new QScrollArea;
    upper->setWidget(formBox);
    upper->setWidgetResizable(true);
    upper->setFrameShape(QFrame::NoFrame);
    // Beside the agent the editor stacks under the library and gets little height: its footer
    // stays in the window only while the two halves ask for no more than a few rows each (the form
    // scrolls; the step list shows its header and a row or two).
    upper->setMinimumHeight(120);
    // Together with the form's 120 the two halves ask for at least 280 pixels, plus the splitter's
    // handle.
    m_stepList->setMinimumHeight(160);

    auto *split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(upper);
    split->addWidget(m_stepList);
    // Extra height goes to the step list; the form above scrolls when it is short of room.
    split->setStretchFactor(1, 1);
    split->setSizes({ 300, 400 });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // The line edits here use textEdited, which typing causes but setText() does not, so sync()
    // can fill them without starting another edit.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString &text) { edit([&](AppTestSavedScenario &s) { s.name = Outside(text); }); });
    // textChanged also fires for text set by code, which is why sync() blocks this editor. A
    // read-only one changes nothing in the draft.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_description->isReadOnly())
            edit([&](AppTestSavedScenario &s) { s.description = Outside(m_description->toPlainText()); });
    });
    connect(m_route, &QLineEdit::textEdited, this,
        [this](const QString &text) { edit([&](AppTestSavedScenario &s) { s.route = Outside(text); }); });
    // value() gives an empty string for an index outside the list instead of failing.
    connect(m_priority, &ChoiceButtons::activated, this, [this](int index) {
        edit([&](AppTestSavedScenario &s) { s.priority = Outside(priorities.value(index)); });
    });
    connect(m_suite, &QLineEdit::textEdited, this,
        [this](const QString &text) { edit([&](AppTestSavedScenario &s) { s.suiteName = Outside(text); }); });
    // The tags are parsed again at each keystroke, so the draft is up to date before the field
    // loses focus.
    connect(m_tags, &QLineEdit::textEdited, this,
        [this](const QString &text) { edit([&](AppTestSavedScenario &s) { s.tags = tagsOf(text); }); });
    // clicked comes from the user and not from setChecked(), so filling the box in sync() does not
    // count as an edit.
    connect(m_enabled, &QCheckBox::clicked, this,
        [this](bool on) { edit([&](AppTestSavedScenario &s) { s.isEnabled = on; }); });
    connect(m_template, &QCheckBox::clicked, this,
        [this](bool on) { edit([&](AppTestSavedScenario &s) { s.isTemplate = on; }); });
    connect(&m_page, &AppTestScenariosModel::draftChanged, this, &ScenarioEditor::sync);
    connect(&m_page, &AppTestScenariosModel::scenariosChanged, this, &ScenarioEditor::syncSuites);
    // Fills the form and the suite menu once for a draft and scenarios that were there before the
    // connections were made.
    sync();
    syncSuites();
}

// Joins the tags for display, so "smoke" and "payments" become "smoke, payments". tagsOf() goes
// the other way.
Outside ScenarioEditor::tagsText(const QList<Outside> &tags)
{
    QStringList texts;
    for (const Outside &tag : tags)
        texts.append(tag.wire());
    return Outside(texts.join(QStringLiteral(", ")));
}

// Splits at commas, trims each piece and drops those with nothing left, so "smoke, , payments,"
// gives two tags. Order and repeated tags are kept, and a comma cannot be part of a typed tag.
QList<Outside> ScenarioEditor::tagsOf(const QString &text)
{
    QList<Outside> tags;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        // Horizontal white space only: a line break inside a tag stays.
        const QString tag = trimmedHorizontally(piece);
        if (!tag.isEmpty())
            tags.append(Outside(tag));
    }
    return tags;
}

// Every field of the form writes through here. The draft is copied, changed and set as a whole, so
// the model gets one call for each edit; without a draft nothing is written.
void ScenarioEditor::edit(const std::function<void(AppTestSavedScenario &)> &change)
{
    if (!m_page.draft())
        return;
    AppTestSavedScenario draft = *m_page.draft();
    change(draft);
    m_page.setDraft(draft);
}

// Copies the draft into the fields. Without a draft they keep what they last showed, and edit()
// ignores changes to them.
void ScenarioEditor::sync()
{
    if (!m_page.draft())
        return;
    const AppTestSavedScenario &draft = *m_page.draft();
    // The description is the one field here that reports through textChanged. Unblocked, filling
    // it would call edit() and set the draft again from within this function.
    const QSignalBlocker blockDescription(m_description);
    // Editor fields hold the text as it is saved back.
    keepStoredText(m_name, draft.name);
    m_description->keepText(draft.description);
    keepStoredText(m_route, draft.route);
    // A priority that is not in the list gives index -1. The draft keeps its own value until the
    // user picks a segment.
    m_priority->setCurrentIndex(int(priorities.indexOf(draft.priority)));
    keepStoredText(m_suite, draft.suiteName);
    // While typing, the field keeps the text as typed ("a, " before "b"); the tags follow it.
    if (!m_tags->hasFocus() || tagsOf(m_tags->text()) != draft.tags)
        keepStoredText(m_tags, tagsText(draft.tags));
    m_enabled->setChecked(draft.isEnabled);
    m_template->setChecked(draft.isTemplate);
}

// Rebuilds the menu from the suites in the model. Choosing one changes the draft, and the suite
// field is then filled from the draft like the others.
void ScenarioEditor::syncSuites()
{
    const QStringList suites = m_page.suites();
    QMenu *menu = m_suiteMenu->menu();
    // Deletes the old actions too, since they belong to this menu, so suites do not pile up from
    // one call to the next.
    menu->clear();
    for (const QString &suite : suites) {
        // The action shows the suite's display form, while the lambda keeps the original text and
        // stores that in the draft.
        menu->addAction(Outside(suite).action(), this,
            [this, suite] { edit([&](AppTestSavedScenario &s) { s.suiteName = Outside(suite); }); });
    }
    // With no suites to choose from, the button would open an empty menu, so it is hidden and the
    // name can still be typed.
    m_suiteMenu->setVisible(!suites.isEmpty());
}

// When the tags field loses focus, its text is written again from the stored tags: "a,b ," becomes
// "a, b". The event is passed on afterwards, so the field still handles its own loss of focus.
bool ScenarioEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tags && event->type() == QEvent::FocusOut && m_page.draft())
        keepStoredText(m_tags, tagsText(m_page.draft()->tags));
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin
