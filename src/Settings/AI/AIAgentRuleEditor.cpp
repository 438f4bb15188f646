/*
 * Shows a window-modal sheet that edits one agent rule, with controls picked by the rule's
 * category when the sheet is built. An edit goes to the model, mostly by copying its rule,
 * changing one field and setting the copy back. The model's changed signal leads to refresh(),
 * which brings the mode, the action boxes, the region rows, the messages and the Save button into
 * line with the model. Saving is handed to the model as well, and the sheet is accepted when the
 * model asks for it.
 */
#include "Settings/AI/AIAgentRuleEditor.h"

#include "Panes/PaneStyle.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Shared/Outside.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace Pelorin {

using namespace Layouting;

namespace {

// Pairs the stored mode with its label. The position is also the segment's index, in both
// directions: choosing segment 1 stores "block", and a stored "block" marks segment 1. The labels
// are translated once, on the first call, and keep that language afterwards.
const QList<std::pair<QString, QString>> &aiRuleModes()
{
    static const QList<std::pair<QString, QString>> modes { { QStringLiteral("confirm"),
                                                                QObject::tr("Ask first") },
        { QStringLiteral("block"), QObject::tr("Block") },
        { QStringLiteral("allow"), QObject::tr("Allow without asking") } };
    return modes;
}

QLabel *aiRuleSectionHeader(const ShownText &text)
{
    QLabel *label = PaneStyle::plainLabel(text);
    AISafetyStyle::setMedium(label);
    return label;
}

QLabel *aiRuleFooter(const ShownText &text)
{
    QLabel *label = PaneStyle::captionLabel(text);
    label->setWordWrap(true);
    return label;
}

QPlainTextEdit *aiRuleTextEditor(const QString &name, const Outside &text, bool mono)
{
    auto *editor = new QPlainTextEdit;
    editor->setObjectName(name);
    if (mono)
        editor->setFont(PaneStyle::monospaced());
    editor->setMinimumHeight(120);
    // The text goes in before the caller connects textChanged, which fires for changes made by
    // code too; filling the editor would otherwise count as an edit of the rule.
    setStoredText(editor, text);
    return editor;
}

} // namespace

std::optional<double> AIAgentRuleEditor::parseNumber(const QString &text)
{
    QLocale locale;
    // Group separators are refused, not skipped: where the comma groups digits, "1,234" is no
    // number instead of 1234. The decimal sign is the one of the user's locale.
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // The finite check is needed because QLocale also reads words such as "inf" and "nan" as
    // numbers.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString AIAgentRuleEditor::numberText(double value)
{
    QLocale locale;
    // Leaves out group separators because parseNumber() rejects them: 1234 has to appear as "1234"
    // to be readable again. The shortest form that still gives the same double is used, so showing
    // a value and reading it back does not change it.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// The rule is moved into the model, so from here on it is read through m_model->rule(). Members
// are initialised in the order the class declares them, so m_model must be declared ahead of
// m_save, whose title comes from it.
AIAgentRuleEditor::AIAgentRuleEditor(AIAgentRule rule, AIAgentRuleEditorModel::Save save, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AIAgentRuleEditorModel(std::move(rule), std::move(save), this))
    , m_name(new QLineEdit)
    , m_enabled(new QCheckBox(tr("Enabled")))
    , m_problem(PaneStyle::secondaryLabel(ShownText()))
    , m_error(AISafetyStyle::tintedLabel(ShownText(), NamedColor::Red))
    , m_save(new QPushButton(m_model->saveTitle()))
{
    setWindowModality(Qt::WindowModal);
    // The sheet deletes itself once closed, so it has to be created with new, and a plain pointer
    // to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(580, 500);
    const AIAgentRule::Category category = m_model->rule().category;
    setWindowTitle(AIAgentRule::title(category));
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("Rule name"));
    setStoredText(m_name, m_model->rule().name);
    m_enabled->setChecked(m_model->rule().enabled);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_error->setObjectName(QStringLiteral("error"));
    auto *cancel = new QPushButton(tr("Cancel"));
    // Push buttons in a dialog are auto-default; without this, a focused Cancel would take the
    // Return key from Save.
    cancel->setAutoDefault(false);
    m_save->setDefault(true);

    auto *header
        = Row { spacing(6), PaneStyle::symbolLabel(AIAgentRule::symbol(category), NamedColor::Secondary),
              aiRuleSectionHeader(ShownText::ours(AIAgentRule::title(category))), Stretch() }
              .emerge();
    auto *form = new QWidget;
    // categorySection() needs the model, and it creates the controls that refresh() later looks
    // for, so it has to run before the first refresh.
    Column { margins(16), spacing(12), header, Form { ShownText::ours(tr("Name")), m_name, br, m_enabled },
        aiRuleFooter(ShownText::ours(AIAgentRule::hint(category))), categorySection(), m_error, Stretch() }
        .attachTo(form);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    Column { scroll, Row { margins(16, 10), m_problem, Stretch(), cancel, m_save } }.attachTo(this);

    AIAgentRuleEditorModel *model = m_model;
    // textEdited fires for typing but not for setText(), so only the user's changes reach the
    // model. The rule is fetched again at each edit, so changes made through other controls are
    // kept.
    connect(m_name, &QLineEdit::textEdited, model, [model](const QString &text) {
        AIAgentRule next = model->rule();
        next.name = Outside(text);
        model->setRule(next);
    });
    connect(m_enabled, &QCheckBox::clicked, model, [model](bool on) {
        AIAgentRule next = model->rule();
        next.enabled = on;
        model->setRule(next);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save does not close the sheet itself: it calls submit, and the sheet stays open until
    // closeRequested arrives, so an error from the model can be shown in it.
    connect(m_save, &QPushButton::clicked, model, &AIAgentRuleEditorModel::submit);
    connect(model, &AIAgentRuleEditorModel::changed, this, &AIAgentRuleEditor::refresh);
    connect(model, &AIAgentRuleEditorModel::closeRequested, this, &QDialog::accept);
    // Needed for the first display: the mode segment, the action boxes, the messages and the state
    // of Save are set nowhere else.
    refresh();
}

// Builds the controls of the one category and is meant to run once per sheet. The category must
// not change afterwards, since nothing rebuilds this section. Only an action restriction sets
// m_mode and only a region lock sets m_regionRows, which is how refresh() tells them apart.
QWidget *AIAgentRuleEditor::categorySection()
{
    using Category = AIAgentRule::Category;
    AIAgentRuleEditorModel *model = m_model;
    // Used only while building. The handlers below ask the model for its rule again instead of
    // capturing this reference, so they start from the current fields.
    const AIAgentRule &rule = model->rule();
    switch (rule.category) {
    case Category::AppBlocklist:
    case Category::UrlBlocklist:
    case Category::KeywordGuard: {
        m_patterns = aiRuleTextEditor(QStringLiteral("patterns"), Outside(model->patternText()), true);
        if (!m_patterns->isReadOnly()) // else the patterns stay as stored
            connect(m_patterns, &QPlainTextEdit::textChanged, this,
                [this] { m_model->setPatternText(storedTextOf(m_patterns)); });
        const ShownText title = ShownText::ours(rule.category == Category::AppBlocklist
                ? tr("Apps (name or bundle id), one per line")
                : rule.category == Category::UrlBlocklist ? tr("URL patterns, one per line")
                                                          : tr("Keywords or phrases, one per line"));
        auto *section = Column { spacing(6), aiRuleSectionHeader(title), m_patterns }.emerge();
        if (rule.category == Category::KeywordGuard) {
            m_caseSensitive = new QCheckBox(tr("Case-sensitive"));
            // The initial state is set here because refresh() does not touch this box.
            m_caseSensitive->setChecked(rule.caseSensitive);
            connect(m_caseSensitive, &QCheckBox::clicked, model, [model](bool on) {
                AIAgentRule next = model->rule();
                next.caseSensitive = on;
                model->setRule(next);
            });
            section->layout()->addWidget(m_caseSensitive);
        }
        return section;
    }
    case Category::ActionRestriction: {
        m_mode = new SegmentedControl;
        m_mode->setAccessibleName(tr("Mode"));
        QStringList labels;
        for (const auto &mode : aiRuleModes())
            labels.append(mode.second);
        m_mode->setOptions(labels);
        setPointer(m_mode);
        connect(m_mode, &ChoiceButtons::activated, model, [model](int index) {
            // The index is checked first because at() requires one inside the list.
            if (index < 0 || index >= aiRuleModes().size())
                return;
            AIAgentRule next = model->rule();
            next.mode = Outside(aiRuleModes().at(index).first);
            model->setRule(next);
        });
        auto *boxes = new QWidget;
        auto *grid = new TileGridLayout(130, 6, boxes);
        for (const QString &action : AIAgentRule::actions()) {
            auto *box = new QCheckBox(action);
            // The object name carries the action type; refresh() reads it back to decide whether
            // the box is checked.
            box->setObjectName(action);
            m_actionBoxes.append(box);
            grid->addWidget(box);
            connect(
                box, &QCheckBox::clicked, model, [model, action](bool on) { model->setAction(action, on); });
        }
        return Column { spacing(6), aiRuleSectionHeader(ShownText::ours(tr("Actions"))),
            Form { ShownText::ours(tr("Mode")), m_mode, Stretch() }, boxes,
            aiRuleFooter(ShownText::ours(
                tr("\u201cAllow without asking\u201d only matters for terminal and run-macro, which ask "
                   "first by default."))) }
            .emerge();
    }
    case Category::ScreenRegionLock: {
        m_regionRows = new QVBoxLayout;
        m_regionRows->setContentsMargins(0, 0, 0, 0);
        m_regionRows->setSpacing(6);
        m_addRegion = new QPushButton(tr("Add Region"));
        m_addRegion->setObjectName(QStringLiteral("addRegion"));
        connect(m_addRegion, &QPushButton::clicked, model, &AIAgentRuleEditorModel::addRegion);
        auto *section = Column { spacing(6),
            aiRuleSectionHeader(ShownText::ours(tr("Regions (screen points)"))), m_regionRows,
            Row { m_addRegion, Stretch() },
            aiRuleFooter(
                ShownText::ours(tr("Coordinates are in points from the top-left of the main display."))) }
                            .emerge();
        // Fills the rows at once, before changed is connected. The refresh at the end of the
        // constructor then finds the same ids and leaves the rows alone.
        rebuildRegions();
        return section;
    }
    case Category::CustomRule:
        break;
    }
    m_prompt = aiRuleTextEditor(QStringLiteral("instructions"), rule.promptText, false);
    if (!m_prompt->isReadOnly()) // else the instructions stay as stored
        connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
            AIAgentRule next = m_model->rule();
            next.promptText = Outside(storedTextOf(m_prompt));
            m_model->setRule(next);
        });
    return Column { spacing(6), aiRuleSectionHeader(ShownText::ours(tr("Instructions"))), m_prompt }.emerge();
}

// The handlers hold the region's id and not its position or address, so a row still edits the
// right region after others are added or removed. If the id is no longer in the rule, an edit does
// nothing.
QWidget *AIAgentRuleEditor::regionRow(const AIAgentRule::Region &region)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("region"));
    auto *label = new QLineEdit;
    setStoredText(label, region.label);
    label->setObjectName(QStringLiteral("label"));
    label->setPlaceholderText(tr("Label"));
    label->setFixedWidth(90);
    const QUuid id = region.id;
    AIAgentRuleEditorModel *model = m_model;
    connect(label, &QLineEdit::textEdited, model, [model, id](const QString &text) {
        for (AIAgentRule::Region each : model->rule().regions) {
            if (each.id == id) {
                each.label = Outside(text);
                model->setRegion(each);
            }
        }
    });
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label);
    // Pointers to members let the four number fields share the same handlers: the field marked W
    // reads and writes width through its own member.
    const std::pair<QString, double AIAgentRule::Region::*> coords[]
        = { { QStringLiteral("X"), &AIAgentRule::Region::x },
              { QStringLiteral("Y"), &AIAgentRule::Region::y },
              { QStringLiteral("W"), &AIAgentRule::Region::width },
              { QStringLiteral("H"), &AIAgentRule::Region::height } };
    for (const auto &[letter, member] : coords) {
        auto *field = new QLineEdit(numberText(region.*member));
        field->setObjectName(letter);
        field->setAccessibleName(letter);
        field->setFixedWidth(56);
        field->setAlignment(Qt::AlignRight);
        // Text that is no number keeps the value as it was; leaving the field shows it again.
        connect(field, &QLineEdit::textEdited, model, [model, id, member](const QString &text) {
            // Typing "12x" stores 1, then 12, and the x changes nothing. A lone "-" on the way to
            // "-5" is ignored in the same way.
            const std::optional<double> value = parseNumber(text);
            if (!value)
                return;
            for (AIAgentRule::Region each : model->rule().regions) {
                if (each.id == id) {
                    each.*member = *value;
                    model->setRegion(each);
                }
            }
        });
        // Shows the model's value again, so "12x" turns back into "12". setText() does not emit
        // textEdited, so this is not taken for another edit.
        connect(field, &QLineEdit::editingFinished, field, [field, model, id, member] {
            for (const AIAgentRule::Region &each : model->rule().regions) {
                if (each.id == id)
                    field->setText(numberText(each.*member));
            }
        });
        layout->addWidget(PaneStyle::secondaryLabel(ShownText::ours(letter)));
        layout->addWidget(field);
    }
    auto *remove = new QPushButton;
    remove->setObjectName(QStringLiteral("removeRegion"));
    remove->setIcon(Icons::get(QStringLiteral("minus.circle"), Theme::color(NamedColor::Secondary)));
    remove->setAccessibleName(tr("Remove Region"));
    remove->setFlat(true);
    setPointer(remove);
    connect(remove, &QPushButton::clicked, model, [model, id] { model->removeRegion(id); });
    layout->addWidget(remove);
    layout->addStretch();
    return row;
}

// Compares the ids in order and rebuilds only when they differ. Typing into a label leaves A, B as
// it was and keeps the rows; adding a region gives A, B, C, and all rows are made anew.
void AIAgentRuleEditor::rebuildRegions()
{
    QList<QUuid> ids;
    for (const AIAgentRule::Region &region : m_model->rule().regions)
        ids.append(region.id);
    if (ids == m_regionIds && m_regionRows->count() == ids.size())
        return; // edits in place keep their fields (and the focus)
    m_regionIds = ids;
    // takeAt() hands over the layout item, which has to be deleted here; deleting it does not
    // delete its widget, so the two are dealt with separately.
    while (QLayoutItem *item = m_regionRows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // The rebuild can be set off by the remove button inside this very row while its click
            // is still being delivered, so the row must outlive the call. Hiding it first takes it
            // off the screen at once.
            widget->deleteLater();
        }
        delete item;
    }
    for (const AIAgentRule::Region &region : m_model->rule().regions)
        m_regionRows->addWidget(regionRow(region));
}

// Runs at the end of construction and on each change of the model. It leaves the name and the text
// editors alone, since writing to them while the user types would disturb the cursor.
void AIAgentRuleEditor::refresh()
{
    const AIAgentRule &rule = m_model->rule();
    if (m_mode) {
        int index = -1; // a mode of the runner's own marks no segment
        for (int i = 0; i < aiRuleModes().size(); ++i) {
            if (rule.mode == aiRuleModes().at(i).first)
                index = i;
        }
        m_mode->setCurrentIndex(index);
        // setChecked() does not emit clicked, so bringing the boxes into line does not call
        // setAction() again.
        for (QCheckBox *box : std::as_const(m_actionBoxes))
            box->setChecked(rule.actionTypes.contains(Outside(box->objectName())));
    }
    if (m_regionRows)
        rebuildRegions();
    // The problem is shown from the start: a new rule opens with "Give the rule a name." before
    // anything is typed. The model's error has its own label, so both can be visible together.
    const std::optional<QString> problem = rule.problem();
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_error->setText(m_model->error().value_or(ShownText()));
    m_error->setVisible(m_model->error().has_value());
    m_save->setEnabled(m_model->canSave());
}

} // namespace Pelorin

#include "moc_AIAgentRuleEditor.cpp"
