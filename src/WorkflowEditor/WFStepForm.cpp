/*
 * Builds the inspector form for one workflow step and keeps it in line with the document. The
 * constructor makes the widgets, and nearly all that can change later is paired with a refresher,
 * a function that takes the step and updates one part of the form. Edits go the other way: a
 * control's signal reads the step afresh, a rule function returns a changed copy, and write()
 * hands that to the editor model. No control holds the truth itself; refresh() collects the step's
 * issues and then runs the refreshers. Sections under a toggle join the same list when they are
 * first opened.
 */
#include "WFStepForm.h"

#include "Shared/Outside.h"
#include "WFFormParts.h"
#include "WFStepFormRules.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace Rules = WFStepFormRules;
using FieldType = WFStepField::Kind::Type;

namespace {

// Joins the findings for one step and one field, a line for each, with a mark for its severity. A
// field of nullopt matches just the findings that name no field, which is how the header's label
// gets those about the step as a whole. The result is empty when nothing matches, and issueLabel()
// hides its label on that.
QString formIssueText(
    const QList<WFIssue> &issues, const WFStepPath &path, const std::optional<QString> &field)
{
    QStringList lines;
    for (const WFIssue &issue : issues) {
        if (issue.path == path && issue.field == field) {
            const QString mark = issue.severity == WFIssue::Severity::Error ? QStringLiteral("✕ %1")
                : issue.severity == WFIssue::Severity::Warning              ? QStringLiteral("⚠ %1")
                                                                            : QStringLiteral("ⓘ %1");
            // Isolated, so a finding that starts right to left keeps our mark before it; wrapped,
            // so one long word breaks inside the form instead of widening it.
            lines.append(OutsideText::shownWrapped(OutsideText::sentence(mark, issue.message)));
        }
    }
    return lines.join(u'\n');
}

// Widgets made after the form go last in the window's focus chain: those under `content` are put back
// before `next`, after the focusable widget that comes before it.
void formChainBefore(QWidget *next, QWidget *content)
{
    // The widget before `next` may be one that Tab skips, so the walk goes back to one that takes
    // focus. The chain is a ring; coming round to `next` again ends the walk.
    QWidget *after = next->previousInFocusChain();
    while (after != next && after->focusPolicy() == Qt::NoFocus)
        after = after->previousInFocusChain();
    // The widgets are gathered before any is moved, because setTabOrder() relinks the chain this
    // loop is walking.
    QList<QWidget *> made;
    for (QWidget *w = content->nextInFocusChain(); content->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            made.append(w);
    }
    // Each widget is put after the one placed before it, so they keep the order they were made in.
    // With A before `next` and x and y made, the chain becomes A, x, y, next.
    for (QWidget *w : made) {
        QWidget::setTabOrder(after, w);
        after = w;
    }
}

} // namespace

// Builds the parts from top to bottom and fills them with one refresh() at the end, so the code
// that makes a control has no need to set its first value. A step whose type is not in the
// catalogue has no kind: it gets no summary, fields or nested section, but still the type menu,
// issues, execution options, JSON and Delete Step.
WFStepForm::WFStepForm(WorkflowEditorModel &editor, WFStepPath path, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_path(std::move(path))
{
    const JSONValue step = m_editor.step(m_path);
    const WFStepKind *kind = Rules::kindOf(step);
    // Set here and not changed again, since the field editors below are made for this kind. It is
    // empty for an unknown type.
    m_kindType = kind ? kind->type : QString();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(this);
    const QString symbol
        = kind && Icons::has(kind->symbol) ? kind->symbol : QStringLiteral("questionmark.square.dashed");
    icon->setPixmap(Icons::pixmap(symbol, 26, Theme::accent(), devicePixelRatioF()));
    icon->setFixedWidth(30);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // An unknown type is the file's own: elided, so a long one doesn't widen the inspector.
    auto *title = new ElidedLabel({}, this);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    m_location = formSecondary(QStringLiteral("Step ") + m_path.label(), this);
    titles->addWidget(title);
    titles->addWidget(m_location);
    auto *typeMenu = new QToolButton(this);
    typeMenu->setText(QStringLiteral("Change Type"));
    typeMenu->setToolTip(QStringLiteral("Convert this step, keeping fields both types share"));
    typeMenu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(typeMenu);
    for (const WFStepKind::Category category : WFStepKind::allCategories()) {
        menu->addSection(WFStepKind::categoryName(category));
        for (const WFStepKind &k : WFStepCatalog::all()) {
            if (k.category != category)
                continue;
            QAction *action = menu->addAction(k.label);
            if (Icons::has(k.symbol))
                action->setIcon(Icons::get(k.symbol));
            // The action keeps its own copy of the type name, as it runs long after this loop has
            // ended.
            const QString type = k.type;
            connect(action, &QAction::triggered, this, [this, type] { convertTo(type); });
        }
    }
    typeMenu->setMenu(menu);
    header->addWidget(icon);
    header->addLayout(titles, 1);
    header->addWidget(typeMenu, 0, Qt::AlignTop);
    column->addLayout(header);
    if (kind)
        column->addWidget(formSecondary(kind->summary, this, false));
    // nullopt asks for the findings that belong to the step and to no single field; those of a
    // field stand under its editor.
    QLabel *stepIssues = issueLabel(std::nullopt);
    column->addWidget(stepIssues);
    // The title follows the document although the kind is fixed: two different unknown types both
    // give an empty kindType(), so only the text here tells them apart. A known kind shows its
    // label, an unknown type its own name, and a step with no readable type "Unknown step".
    m_refreshers.append({ [this, title](const JSONValue &s) {
        const WFStepKind *k = Rules::kindOf(s);
        const std::optional<QString> type = s["type"].string();
        title->setText(k ? ShownText::ours(k->label)
                : type   ? Outside(*type).row()
                         : ShownText::ours(QStringLiteral("Unknown step")));
    } });

    // The kind's fields.
    if (kind && !kind->fields.isEmpty()) {
        auto *group = new QGroupBox(kind->label, this);
        auto *form = new QVBoxLayout(group);
        form->setSpacing(8);
        for (const WFStepField &field : kind->fields) {
            form->addLayout(fieldEditor(field, group));
            form->addWidget(issueLabel(field.key, group));
        }
        column->addWidget(group);
    }
    // nestedSection() reads the kind without a null check and relies on this test.
    if (kind && (!kind->slots.isEmpty() || kind->hasBranches))
        column->addWidget(nestedSection());

    // Execution options, then the JSON, both collapsed at first.
    column->addLayout(collapsible(QStringLiteral("Execution options"), &m_showCommon, [this](QWidget *box) {
        auto *common = new QWidget(box);
        auto *commonColumn = new QVBoxLayout(common);
        commonColumn->setContentsMargins(0, 0, 0, 0);
        for (const WFStepField &field : WFStepCatalog::commonFields()) {
            commonColumn->addLayout(fieldEditor(field, common));
            commonColumn->addWidget(issueLabel(field.key, common));
        }
        return common;
    }));
    column->addLayout(collapsible(QStringLiteral("JSON"), &m_showJSON, [this](QWidget *box) {
        // The JSON editor writes through the same write() as the fields, so it too falls silent
        // once the form is stale. Its refresher is registered while the section is being made,
        // which is what lets collapsible() fill it at once.
        m_json = new WFStepJSONEditor([this](const JSONValue &s) { write(s); }, box);
        m_refreshers.append({ [this](const JSONValue &s) { m_json->follow(s); } });
        return m_json;
    }));

    auto *remove = new QPushButton(QStringLiteral("Delete Step"), this);
    formTextColor(remove, QPalette::ButtonText, FormErrorColor);
    // This acts on the editor's selection, not on m_path, so it relies on the selected step being
    // the one shown here. It does not pass through write().
    connect(remove, &QPushButton::clicked, this, [this] { m_editor.deleteSelected(); });
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch();
    // Must come last: it runs the refreshers registered so far, and the labels and editors above
    // are blank until then.
    refresh();
}

// Makes a label that shows the findings for one field, or for the step itself when `field` is
// nullopt. Its refresher ignores the step it is given and reads m_issues and m_path, so both must
// be up to date before the refreshers run. With no text the label is hidden, so it takes no room
// in the layout.
QLabel *WFStepForm::issueLabel(const std::optional<QString> &field, QWidget *parent)
{
    auto *label = formWrapLabel(QString(), parent ? parent : this);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    formTextColor(label, QPalette::WindowText, FormErrorColor);
    m_refreshers.append({ [this, label, field](const JSONValue &) {
        const QString text = formIssueText(m_issues, m_path, field);
        label->setText(text);
        label->setVisible(!text.isEmpty());
    } });
    return label;
}

// Most forms are never opened past their fields: a section is made when first opened, and Tab takes
// its fields where it would have had they been made with the form.
QLayout *WFStepForm::collapsible(const QString &title, bool *open, std::function<QWidget *(QWidget *)> make)
{
    // A layout, not a widget: the form's widgets are each shown, hidden and painted with it.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    auto *toggle = new QToolButton(this);
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setChecked(*open);
    toggle->setArrowType(*open ? Qt::DownArrow : Qt::RightArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    QFont f = toggle->font();
    f.setWeight(QFont::DemiBold);
    toggle->setFont(f);
    column->addWidget(toggle);
    // The closure carries its own state: `content` is null until the first opening and then points
    // to the section, so `make` runs once. Closing only hides the section; its refreshers stay in
    // the list and keep it current while it is out of sight.
    auto show = [this, column, toggle, open, make = std::move(make), content = (QWidget *)nullptr](
                    bool on) mutable {
        *open = on;
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        if (on && !content) {
            // The refreshers that `make` adds are those from this index to the end. With 10 in the
            // list and 6 added, only 10 to 15 run below, and the editors already on show are left
            // alone.
            const qsizetype made = m_refreshers.size();
            content = make(this);
            // Stays hidden until it has its place in the layout and the focus chain and its values
            // are filled in; the last lines then show it.
            content->setVisible(false);
            column->addWidget(content);
            formChainBefore(toggle, content);
            const JSONValue step = m_editor.step(m_path);
            for (qsizetype i = made; i < m_refreshers.size(); ++i)
                m_refreshers.at(i).apply(step);
        }
        if (content)
            content->setVisible(on);
    };
    // The order matters, because connect() stores a copy of `show`. Run first, the call leaves
    // `content` set in the copy as well; the other way round, the connected copy would still hold
    // null and would make the section a second time.
    if (*open)
        show(true);
    connect(toggle, &QToolButton::toggled, this, show);
    return column;
}

// The way to the document for the field editors, the branch buttons, the type menu and the JSON
// editor. `step` replaces the whole step at m_path, so callers must build it from the step as it
// is now and not from an older copy.
void WFStepForm::write(const JSONValue &step)
{
    // A form about to be replaced may name a path that holds another step now.
    if (m_stale)
        return;
    m_editor.setStep(m_path, step);
}

// Gathers the issues first, since the issue labels read m_issues when their refreshers run. The
// step is read once and the same value goes to all the refreshers, so the controls agree with each
// other.
void WFStepForm::refresh()
{
    // Each issue label reads the step's issues, not the whole document's.
    m_issues.clear();
    for (const WFIssue &issue : m_editor.shownIssues()) {
        if (issue.path == m_path)
            m_issues.append(issue);
    }
    const JSONValue step = m_editor.step(m_path);
    for (const Refresher &refresher : m_refreshers)
        refresher.apply(step);
}

// The path must change before refresh(), which uses it to find both the step and its issues.
// Clearing m_stale lets a form that was marked for replacement write again. The kind is not
// checked here: the field editors stay as they were built, so the step at `path` must have the
// same one.
void WFStepForm::retarget(const WFStepPath &path)
{
    m_path = path;
    m_stale = false;
    m_location->setText(QStringLiteral("Step ") + m_path.label());
    refresh();
}

// Does nothing for a type the catalogue lacks, and makes no document change when the step has that
// type already, as converted() then returns nullopt.
void WFStepForm::convertTo(const QString &type)
{
    const WFStepKind *kind = WFStepCatalog::kind(type);
    if (!kind)
        return;
    if (const std::optional<JSONValue> next = Rules::converted(m_editor.step(m_path), *kind))
        write(*next);
}

// Makes the control for one field, connects its edits to a rule function and write(), and adds the
// refresher that brings the stored value back. The closures copy `field`, so they don't depend on
// the caller's reference. The control is also entered in m_fields under the field's key, where
// field() finds it.
QLayout *WFStepForm::fieldEditor(const WFStepField &field, QWidget *box)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString label = Rules::label(field);
    // Read at the moment of each edit, not when the form is made, so a change to one field keeps
    // what has since been written to the others.
    const auto current = [this] { return m_editor.step(m_path); };
    QWidget *control = nullptr;
    switch (field.kind.type) {
    case FieldType::Int:
    case FieldType::Number:
    case FieldType::Text:
    case FieldType::StringList: {
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(ShownText::ours(label), box));
        auto *edit = new QLineEdit(box);
        edit->setPlaceholderText(field.placeholder.value_or(QString()));
        row->addWidget(edit, 1);
        control = edit;
        // textEdited is sent for the user's typing and not for setText(), so a refresh doesn't
        // write back. Clearing the box passes nullopt, which takes the member out of the step.
        // Text that is no number yet, such as a lone "-", writes nothing and leaves the stored
        // value as it was.
        if (field.kind.type == FieldType::Int) {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            auto *validator = new QIntValidator(edit);
            validator->setLocale(locale);
            edit->setValidator(validator);
            connect(edit, &QLineEdit::textEdited, this, [this, field, current, locale](const QString &text) {
                bool ok = false;
                const qint64 value = locale.toLongLong(text, &ok);
                if (text.isEmpty() || ok)
                    write(Rules::withInteger(
                        current(), field, text.isEmpty() ? std::nullopt : std::optional(value)));
            });
            m_refreshers.append({ [edit, field, locale](const JSONValue &s) {
                const auto value = Rules::integer(s, field);
                bool ok = false;
                const qint64 shown = locale.toLongLong(edit->text(), &ok);
                // The text is left alone when it already stands for the stored value, or when both
                // are empty. With 7 stored, "007" stays as typed, while "8" is replaced by "7".
                if (!(value && ok && shown == *value) && !(!value && edit->text().isEmpty()))
                    formSetText(edit, value ? locale.toString(*value) : QString());
            } });
        } else if (field.kind.type == FieldType::Number) {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            auto *validator = new QDoubleValidator(edit);
            validator->setLocale(locale);
            edit->setValidator(validator);
            connect(edit, &QLineEdit::textEdited, this, [this, field, current, locale](const QString &text) {
                bool ok = false;
                const double value = locale.toDouble(text, &ok);
                if (text.isEmpty() || ok)
                    write(Rules::withNumber(
                        current(), field, text.isEmpty() ? std::nullopt : std::optional(value)));
            });
            m_refreshers.append({ [edit, field, locale](const JSONValue &s) {
                const auto value = Rules::number(s, field);
                bool ok = false;
                const double shown = locale.toDouble(edit->text(), &ok);
                // Values are compared, not texts: with 1.5 stored, a typed "1.50" is not rewritten
                // under the cursor. When the text must be replaced, 17 significant digits are
                // enough for any double to read back as the same value.
                if (!(value && ok && shown == *value) && !(!value && edit->text().isEmpty()))
                    formSetText(edit, value ? locale.toString(*value, 'g', 17) : QString());
            } });
        } else if (field.kind.type == FieldType::StringList) {
            connect(edit, &QLineEdit::textEdited, this, [this, field, current](const QString &text) {
                write(Rules::withListText(current(), field, text));
            });
            // Reading the text into the step and getting an equal step back means that the text
            // still stands for the stored list. Only a box with focus gets this test.
            m_refreshers.append({ [edit, field](const JSONValue &s) {
                // Typing "a, " must not be rewritten to "a" under the cursor (and a field not
                // typed in shows the list as it is, without reading its text back).
                if (!edit->hasFocus() || Rules::withListText(s, field, edit->text()) != s)
                    formSetText(edit, Rules::listText(s, field));
            } });
        } else {
            connect(edit, &QLineEdit::textEdited, this, [this, field, current](const QString &text) {
                write(Rules::withText(current(), field, text));
            });
            m_refreshers.append(
                { [edit, field](const JSONValue &s) { formSetText(edit, Rules::text(s, field)); } });
            if (field.key == u"workflowId") {
                // The workflow being edited is left out of the menu. The list is taken once, when
                // this editor is made, and the button is missing if there is no other workflow.
                const QString editedId = m_editor.editorKey();
                QList<WorkflowItem> others;
                for (const WorkflowItem &item : m_editor.library().items()) {
                    if (item.id != editedId)
                        others.append(item);
                }
                if (!others.isEmpty()) {
                    auto *pick = new QToolButton(box);
                    pick->setText(QStringLiteral("Pick"));
                    pick->setPopupMode(QToolButton::InstantPopup);
                    auto *menu = new QMenu(pick);
                    for (const WorkflowItem &item : others) {
                        const QString id = item.id;
                        menu->addAction(OutsideText::sentence(QStringLiteral("%1 (%2)"), item.name, id), this,
                            [this, field, current, id] {
                                // Only the document is written here; the line edit gets the new id
                                // from its refresher. The id goes in under the field's key, and a
                                // step that isn't an object is replaced by a new one first.
                                write(wfSetting(current().isObject() ? current() : JSONValue::emptyObject(),
                                    field.key, JSONValue(id)));
                            });
                    }
                    pick->setMenu(menu);
                    row->addWidget(pick);
                }
            }
        }
        column->addLayout(row);
        break;
    }
    case FieldType::Multiline:
    case FieldType::Code: {
        column->addWidget(plainLabel(ShownText::ours(label), box));
        auto *edit = new QPlainTextEdit(box);
        const bool code = field.kind.type == FieldType::Code;
        if (code)
            edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->setMinimumHeight(code ? 90 : 60);
        edit->setMaximumHeight(220);
        // Unlike QLineEdit::textEdited, textChanged is also sent when code changes the text, so a
        // refresher that sets text here has to take this connection into account.
        connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, field, current] { write(Rules::withText(current(), field, storedTextOf(edit))); });
        m_refreshers.append(
            { [edit, field](const JSONValue &s) { formSetPlain(edit, Rules::text(s, field)); } });
        column->addWidget(edit);
        control = edit;
        break;
    }
    case FieldType::Bool: {
        auto *check = new QCheckBox(label, box);
        connect(check, &QCheckBox::toggled, this,
            [this, field, current](bool on) { write(Rules::withFlag(current(), field, on)); });
        m_refreshers.append({ [check, field](const JSONValue &s) {
            // setChecked() sends toggled when the state changes. Without the blocker, a refresh
            // that follows a change made elsewhere would write the step again.
            const QSignalBlocker block(check);
            check->setChecked(Rules::flag(s, field));
        } });
        column->addWidget(check);
        control = check;
        break;
    }
    case FieldType::Choice: {
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(ShownText::ours(label), box));
        auto *combo = new QComboBox(box);
        row->addWidget(combo, 1);
        // activated is sent for the user's choice only, and the item's data, not its text, is what
        // gets stored: "Default" carries an empty string.
        connect(combo, &QComboBox::activated, this, [this, combo, field, current](int index) {
            write(Rules::withChoice(current(), field, combo->itemData(index).toString()));
        });
        m_refreshers.append({ [combo, field](const JSONValue &s) {
            const QSignalBlocker block(combo);
            const auto choices = Rules::choices(s, field);
            // The list is the same from one refresh to the next except for a possible last entry,
            // a stored value the options lack. So the count and the last text show whether it
            // changed. With options a and b on an optional field, a stored "c" gives 4 entries;
            // going back to "a" gives 3, and a "d" in its place keeps 4 but changes the last.
            if (combo->count() != choices.size()
                || combo->itemText(combo->count() - 1) != choices.last().first) {
                combo->clear();
                for (const auto &[shown, value] : choices)
                    combo->addItem(shown, value);
            }
            // A step without the value looks up the empty string and lands on "Default". A
            // required field has no such entry, so the index is -1 and the box shows no choice.
            combo->setCurrentIndex(combo->findData(Rules::text(s, field)));
        } });
        column->addLayout(row);
        control = combo;
        break;
    }
    case FieldType::StringMap: {
        column->addWidget(plainLabel(ShownText::ours(label), box));
        auto *map = new WFKeyValueEditor(
            field.key == u"fields" ? QStringLiteral("Selector") : QStringLiteral("Name"),
            [this, field, current](
                const WFKeyValueEditor::Pairs &pairs) { write(Rules::withPairs(current(), field, pairs)); },
            box);
        m_refreshers.append({ [map, field](const JSONValue &s) { map->show(Rules::pairs(s, field)); } });
        column->addWidget(map);
        control = map;
        break;
    }
    }
    if (field.help)
        column->addWidget(formSecondary(*field.help, box));
    m_fields.insert(field.key, control);
    return column;
}

// Shows how many branches and nested steps there are and adds or removes their containers; the
// steps inside are not edited here. It is called only when the step has a known kind.
QWidget *WFStepForm::nestedSection()
{
    auto *group = new QGroupBox(QStringLiteral("Nested steps"), this);
    auto *column = new QVBoxLayout(group);
    const WFStepKind *kind = Rules::kindOf(m_editor.step(m_path));
    if (kind->hasBranches) {
        auto *count = new QLabel(group);
        auto *row = new QHBoxLayout;
        auto *add = new QPushButton(QStringLiteral("Add Branch"), group);
        auto *removeLast = new QPushButton(QStringLiteral("Remove Last Branch"), group);
        row->addWidget(add);
        row->addWidget(removeLast);
        row->addStretch();
        column->addWidget(count);
        column->addLayout(row);
        connect(add, &QPushButton::clicked, this, [this] {
            const JSONValue step = m_editor.step(m_path);
            QList<JSONValue> branches = Rules::branches(step);
            // A branch is an array of steps, so a new one starts as an empty array.
            branches.append(JSONValue::array(QList<JSONValue>()));
            write(Rules::withBranches(step, branches));
        });
        connect(removeLast, &QPushButton::clicked, this, [this] {
            const JSONValue step = m_editor.step(m_path);
            QList<JSONValue> branches = Rules::branches(step);
            if (!branches.isEmpty())
                branches.removeLast();
            write(Rules::withBranches(step, branches));
        });
        m_refreshers.append({ [count, removeLast](const JSONValue &s) {
            const qsizetype n = Rules::branches(s).size();
            count->setText(QStringLiteral("Branches: %1").arg(n));
            // The last remaining branch can't be removed with this button: it works with 2 or more
            // and is greyed out at 1 or 0.
            removeLast->setEnabled(n >= 2);
        } });
    }
    for (const QString &key : kind->slots) {
        auto *row = new QHBoxLayout;
        const QString slotLabel = WFStepCatalog::slotLabel(key);
        row->addWidget(plainLabel(ShownText::ours(slotLabel), group));
        auto *count = formSecondary(QString(), group, false);
        auto *remove = new QPushButton(QStringLiteral("Remove"), group);
        remove->setFlat(true);
        setPointer(remove);
        auto *add = new QPushButton(QStringLiteral("Add ") + slotLabel + QStringLiteral(" Branch"), group);
        row->addWidget(count);
        row->addWidget(remove);
        row->addWidget(add);
        row->addStretch();
        column->addLayout(row);
        connect(remove, &QPushButton::clicked, this,
            [this, key] { write(Rules::withoutMember(m_editor.step(m_path), key)); });
        connect(add, &QPushButton::clicked, this, [this, key] {
            // addSlot() goes straight to the model and not through write(), so the stale check has
            // to be made here too.
            if (!m_stale)
                m_editor.addSlot(m_path, WFSlot { key, std::nullopt });
        });
        m_refreshers.append({ [count, remove, add, key](const JSONValue &s) {
            // An absent slot offers only its Add button. A present one shows its count, and Remove
            // appears only while it has no steps, so that button can't discard any; thenSteps and
            // steps never offer it. A present value that isn't an array counts as 0 steps.
            const JSONValue member = s[key];
            const bool present = !member.isNull();
            const qsizetype n = member.isArray() ? member.count() : 0;
            count->setText(QStringLiteral("%1 step%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
            count->setVisible(present);
            remove->setVisible(present && n == 0 && key != u"thenSteps" && key != u"steps");
            add->setVisible(!present);
        } });
    }
    column->addWidget(formSecondary(
        QStringLiteral("Edit nested steps in the outline. Drag steps onto a branch to move them in."),
        group));
    return group;
}

} // namespace Pelorin

#include "moc_WFStepForm.cpp"
