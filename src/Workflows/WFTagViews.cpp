/*
 * Draws a tag as a tinted capsule and runs the editor made of such capsules, a text field and a
 * suggestions menu. The field, the menu and the capsules' remove buttons all end in change(),
 * which ignores an edit that leaves the list as it was, and otherwise stores it, rebuilds the view
 * and emits tagsChanged(). Capsules and menu hold no state of their own: they are rebuilt from
 * m_tags, m_suggestionList and the field's text whenever one of these changes.
 */
#include "WFTagViews.h"

#include "Shared/OutsideText.h"
#include "WFTagRules.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QFont captionFont(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::Medium);
    return font;
}

constexpr qsizetype pillNameLimit = 40;

} // namespace

WFTagPill::WFTagPill(const Outside &name, const QColor &color, std::function<void()> onRemove,
    QWidget *parent, const QString &prefix)
    : QWidget(parent)
    , m_shown(name.shown(pillNameLimit, 1))
    , m_prefix(prefix)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(7, 2, 7, 2);
    row->setSpacing(3);
    // Ties the widget to the layout's size hint, so a pill follows its label and button and is not
    // stretched.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // A pill shows a name's start; the whole is its tooltip.
    const QString &shown = m_shown;
    // Any difference from the full name counts as cut, not just a shorter length.
    const bool cut = shown != name.wire();
    auto *label = new QLabel(this);
    if (!prefix.isEmpty())
        label->setText(OutsideText::sentence(prefix + u"%1", Outside(shown)));
    else
        label->setText(cut ? OutsideText::isolated(shown) : shown);
    // QLabel guesses the format by default and would render a name like "<b>x</b>" as markup.
    label->setTextFormat(Qt::PlainText);
    if (cut)
        setToolTip(name.toolTip());
    label->setFont(captionFont(font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // Without an action there is no button, and removeButton() returns null.
    if (onRemove) {
        m_remove = new QToolButton(this);
        m_remove->setIcon(Icons::get(QStringLiteral("xmark"), color));
        m_remove->setIconSize(QSize(8, 8));
        const QString remove = OutsideText::sentence(QStringLiteral("Remove %1"), name);
        m_remove->setToolTip(OutsideText::toolTip(remove));
        m_remove->setAccessibleName(remove);
        makePlainPointerButton(m_remove);
        connect(m_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        row->addWidget(m_remove, 0, Qt::AlignVCenter);
    }
}

void WFTagPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(m_color, 0.13));
    const QRectF r = rect();
    // A radius of half the height makes the ends semicircles: a pill 20 high gets a radius of 10.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

WFTagEditor::WFTagEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_pills = new QWidget(this);
    m_flow = new FlowLayout(m_pills, PillFlow);
    column->addWidget(m_pills);
    auto *row = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Add tag"));
    m_field->setMaximumWidth(220);
    m_suggestions = new QToolButton(this);
    m_suggestions->setText(QStringLiteral("Suggestions"));
    m_suggestions->setPopupMode(QToolButton::InstantPopup);
    m_suggestions->setMenu(new QMenu(m_suggestions));
    row->addWidget(m_field);
    row->addWidget(m_suggestions);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    // Return clears the field even when the draft adds nothing, such as a duplicate. QLineEdit
    // emits editingFinished right after returnPressed, and the handler below then finds an empty
    // field and does nothing.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        const QStringList next = WFTagRules::adding(m_tags, m_field->text());
        m_field->clear();
        change(next);
    });
    // Leaving the field adds a tag typed there too, so it is not lost; a draft that adds nothing
    // stays as typed.
    connect(m_field, &QLineEdit::editingFinished, this, [this] {
        const QStringList next = WFTagRules::adding(m_tags, m_field->text());
        if (next == m_tags)
            return;
        m_field->clear();
        change(next);
    });
    // Fires for clear() as well as for typing, so an emptied field brings back the unfiltered
    // menu.
    connect(m_field, &QLineEdit::textChanged, this, [this] { rebuildMenu(); });
    rebuildPills();
    rebuildMenu();
}

WFTagEditor::~WFTagEditor()
{
    // The child field is destroyed by the base class, when m_tags is already gone but connections
    // to this object still stand. A late editingFinished would run a lambda on dead members.
    m_field->disconnect(this);
}

// The owner's way in: it emits nothing, so a slot of tagsChanged() may call it without starting a
// loop.
void WFTagEditor::setTags(const QStringList &tags)
{
    if (tags == m_tags)
        return;
    m_tags = tags;
    rebuildPills();
    rebuildMenu();
}

namespace {

QStringList wires(const QList<Outside> &texts)
{
    QStringList out;
    out.reserve(texts.size());
    for (const Outside &text : texts)
        out.append(text.wire());
    return out;
}

} // namespace

void WFTagEditor::setTags(const QList<Outside> &tags)
{
    setTags(wires(tags));
}

void WFTagEditor::setSuggestions(const QList<Outside> &suggestions)
{
    setSuggestions(wires(suggestions));
}

void WFTagEditor::setSuggestions(const QStringList &suggestions)
{
    m_suggestionList = suggestions;
    rebuildMenu();
}

void WFTagEditor::change(const QStringList &tags)
{
    if (tags == m_tags)
        return;
    // Stores the list before the signal, so a slot that asks tags() gets the new one.
    setTags(tags);
    Q_EMIT tagsChanged(m_tags);
}

void WFTagEditor::rebuildPills()
{
    // A layout item does not own its widget, so both are deleted, the widget first because it is
    // reached through the item.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &tag : std::as_const(m_tags)) {
        // Queued: the click comes from the pill's own button, which this rebuild deletes.
        m_flow->addWidget(new WFTagPill(Outside(tag), Theme::accent(), [this, tag] {
            // The list is read when the queued call runs, so edits made since the click are kept.
            QMetaObject::invokeMethod(
                this, [this, tag] { change(WFTagRules::removing(m_tags, tag)); }, Qt::QueuedConnection);
        }));
    }
    // A hidden widget takes no room or spacing in the column, so an empty list leaves no gap above
    // the field.
    m_pills->setVisible(!m_tags.isEmpty());
}

void WFTagEditor::rebuildMenu()
{
    // The cap comes after the filter: of 45 matches the first 30 are listed, and typing more can
    // bring up the others.
    const QStringList shown = WFTagRules::filteredSuggestions(m_suggestionList, m_tags, m_field->text())
                                  .mid(0, WFTagRules::MenuLimit);
    QMenu *menu = m_suggestions->menu();
    menu->clear();
    for (const QString &suggestion : shown) {
        QAction *action = menu->addAction(Outside(suggestion).action());
        connect(action, &QAction::triggered, this, [this, suggestion] {
            m_field->clear();
            // Appended as it stands, without the trimming and length limit of adding(). It is no
            // duplicate, as the menu leaves out suggestions equal to a tag.
            change(m_tags + QStringList { suggestion });
        });
    }
    m_suggestions->setVisible(!shown.isEmpty());
}

} // namespace Pelorin

#include "moc_WFTagViews.cpp"
