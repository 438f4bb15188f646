/*
 * Turns declarative lists of items into Qt layouts. A builder's constructor walks its list once,
 * applies spacing and margins to the layout itself, and places everything else as a cell, so the
 * Qt layout exists as soon as the constructor returns. Builders and items carry bare pointers and
 * free nothing: ownership passes to Qt when a layout is nested or set on a widget, which is also
 * when the widgets placed in it get their parent. Whether a margins item was seen is remembered on
 * the builder, because a group decides by it whether to restore the style's margins.
 */
#include "Widgets/Layout.h"

#include "Widgets/Labels.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace Pelorin::Layouting {

Item::Item(QWidget *widget)
    : m_value(widget)
{ }
Item::Item(QLayout *layout)
    : m_value(layout)
{ }
// Only the pointer is taken, so a temporary builder may be gone before the item is placed. The
// same builder must not be nested twice, since both items would name one layout.
Item::Item(const Layout &layout)
    : m_value(layout.layout())
{ }
Item::Item(const Group &group)
    : m_value(group.widget())
{ }
Item::Item(const char *text)
    : m_value(ShownText::ours(QString::fromUtf8(text)))
{ }
Item::Item(const ShownText &text)
    : m_value(text)
{ }
Item::Item(Stretch stretch)
    : m_value(stretch)
{ }
Item::Item(Space space)
    : m_value(space)
{ }
Item::Item(Break)
    : m_value(Break {})
{ }
Item::Item(Spacing value)
    : m_value(value)
{ }
Item::Item(Margins value)
    : m_value(value)
{ }
Item::Item(Aligned value)
    : m_value(value)
{ }

void Layout::attachTo(QWidget *widget) const
{
    widget->setLayout(m_layout);
}

// The widget has no parent: the caller must give it one or delete it.
QWidget *Layout::emerge() const
{
    auto *widget = new QWidget;
    attachTo(widget);
    return widget;
}

namespace {

// Settings items apply to the layout; true when `item` was one. `ownMargins` records a Margins item.
bool applySetting(QLayout *layout, const Item &item, bool &ownMargins)
{
    if (const auto *s = std::get_if<Spacing>(&item.value())) {
        layout->setSpacing(s->value);
        return true;
    }
    if (const auto *m = std::get_if<Margins>(&item.value())) {
        layout->setContentsMargins(m->value);
        // The fact is recorded, not the value: margins(0) also counts as the content's own margins
        // and keeps a group from replacing them.
        ownMargins = true;
        return true;
    }
    return false;
}

// Null for an item that is no single widget, such as a layout or a stretch; callers test for it.
// An Aligned item yields its bare widget, without the alignment.
QWidget *asWidget(const Item &item)
{
    if (const auto *w = std::get_if<QWidget *>(&item.value()))
        return *w;
    if (const auto *text = std::get_if<ShownText>(&item.value()))
        return plainLabel(*text);
    if (const auto *a = std::get_if<Aligned>(&item.value()))
        return a->widget;
    return nullptr;
}

void addToBox(QBoxLayout *box, const Item &item, bool &ownMargins)
{
    if (applySetting(box, item, ownMargins))
        return;
    // A Break matches no branch and adds nothing to a box; Spacing and Margins were handled above.
    std::visit(
        [box](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QWidget *>)
                box->addWidget(v);
            else if constexpr (std::is_same_v<T, QLayout *>)
                box->addLayout(v);
            else if constexpr (std::is_same_v<T, ShownText>)
                box->addWidget(plainLabel(v));
            else if constexpr (std::is_same_v<T, Stretch>)
                box->addStretch(v.factor);
            else if constexpr (std::is_same_v<T, Space>)
                box->addSpacing(v.size);
            else if constexpr (std::is_same_v<T, Aligned>)
                box->addWidget(v.widget, 0, v.alignment);
        },
        item.value());
}

QBoxLayout *box(QBoxLayout::Direction direction, std::initializer_list<Item> items, bool &ownMargins)
{
    auto *layout = new QBoxLayout(direction);
    // Zeroed before the items are read, so that a Margins item among them wins.
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Item &item : items)
        addToBox(layout, item, ownMargins);
    return layout;
}

} // namespace

Column::Column(std::initializer_list<Item> items)
{
    m_layout = box(QBoxLayout::TopToBottom, items, m_ownMargins);
}

Row::Row(std::initializer_list<Item> items)
{
    m_layout = box(QBoxLayout::LeftToRight, items, m_ownMargins);
}

Form::Form(std::initializer_list<Item> items)
{
    auto *form = new QFormLayout;
    // Short of room, a field goes below its label: a narrow column (a pane beside the agent) never
    // cuts the field or scrolls sideways for it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_layout = form;
    // These pointers refer to the initializer list's own items, which live until the constructor
    // ends.
    const Item *first = nullptr;
    QList<const Item *> fields;
    // Ends the current row: { "A", a, br, "B", b, c } gives A beside a, then B beside a box of b
    // and c. Without a first item it does nothing, so repeated breaks leave no empty rows.
    auto flush = [&] {
        if (!first)
            return;
        if (fields.isEmpty()) { // a lone item spans the row
            if (const auto *layout = std::get_if<QLayout *>(&first->value()))
                form->addRow(*layout);
            else if (QWidget *widget = asWidget(*first))
                form->addRow(widget);
            first = nullptr;
            return;
        }
        QWidget *label = asWidget(*first);
        if (fields.size() == 1 && asWidget(*fields.front())) {
            form->addRow(label, asWidget(*fields.front()));
        } else {
            auto *row = new QHBoxLayout;
            // Stays false: the loop below gives settings to the form before they can become
            // fields.
            bool rowMargins = false;
            for (const Item *field : fields)
                addToBox(row, *field, rowMargins);
            form->addRow(label, row);
        }
        first = nullptr;
        fields.clear();
    };
    for (const Item &item : items) {
        if (applySetting(form, item, m_ownMargins))
            continue;
        if (std::holds_alternative<Break>(item.value()))
            flush();
        else if (!first)
            first = &item;
        else
            fields.append(&item);
    }
    // The last row needs no closing break.
    flush();
}

Grid::Grid(std::initializer_list<Item> items)
{
    auto *grid = new QGridLayout;
    m_layout = grid;
    int row = 0;
    int column = 0;
    for (const Item &item : items) {
        if (applySetting(grid, item, m_ownMargins))
            continue;
        if (std::holds_alternative<Break>(item.value())) {
            ++row;
            column = 0;
            continue;
        }
        if (const auto *layout = std::get_if<QLayout *>(&item.value()))
            grid->addLayout(*layout, row, column);
        else if (const auto *a = std::get_if<Aligned>(&item.value()))
            grid->addWidget(a->widget, row, column, a->alignment);
        else if (QWidget *widget = asWidget(item))
            grid->addWidget(widget, row, column);
        // An item that places nothing, such as a Stretch, still uses up its column: in { a,
        // Stretch(), b }, b lands in column 2.
        ++column;
    }
}

Group::Group(const ShownText &title, const Layout &content)
{
    auto *box = new QGroupBox(title);
    // A Column or Row starts without margins, which inside a frame put the text and the buttons
    // against its lines: the style's margins keep them clear of it, as a plain Qt layout would.
    if (!content.hasOwnMargins())
        content.layout()->unsetContentsMargins();
    content.attachTo(box);
    m_widget = box;
}

} // namespace Pelorin::Layouting
