#pragma once
// A small layout builder, so a pane reads top to bottom like the screen it draws:
//
//   Column { Group { tr("Runner"), Form { tr("Connection:"), m_mode, br, tr("Executable:"), m_path, browse }
//   },
//            Row { Stretch(), restart, stop } }.attachTo(this);
//
// Builders live only inside a function: each creates its Qt layout at once and hands it over in
// attachTo() or when nested in another builder. A text item becomes a QLabel. Main thread.
#include "Shared/ShownText.h"
#include <QMargins>

#include <QString>
#include <initializer_list>
#include <variant>

class QLayout;
class QWidget;

namespace Pelorin::Layouting {

struct Stretch
{
    int factor = 1;
};
struct Space
{
    int size = 0;
};
struct Break
{
};
inline constexpr Break br {};
struct Spacing
{
    int value = 0;
};
struct Margins
{
    QMargins value;
};
inline Spacing spacing(int value)
{
    return { value };
}
inline Margins margins(int all)
{
    return { QMargins(all, all, all, all) };
}
inline Margins margins(int horizontal, int vertical)
{
    return { QMargins(horizontal, vertical, horizontal, vertical) };
}
inline Margins margins(int left, int top, int right, int bottom)
{
    return { QMargins(left, top, right, bottom) };
}
// A widget placed with an alignment inside its cell.
struct Aligned
{
    QWidget *widget = nullptr;
    Qt::Alignment alignment;
};
inline Aligned align(QWidget *widget, Qt::Alignment alignment)
{
    return { widget, alignment };
}

class Layout;
class Group;

class Item
{
public:
    Item(QWidget *widget);
    Item(QLayout *layout);
    Item(const Layout &layout);
    Item(const Group &group);
    Item(const char *text);
    Item(const ShownText &text);
    Item(Stretch stretch);
    Item(Space space);
    Item(Break);
    Item(Spacing value);
    Item(Margins value);
    Item(Aligned value);

    using Value
        = std::variant<QWidget *, QLayout *, ShownText, Stretch, Space, Break, Spacing, Margins, Aligned>;
    const Value &value() const { return m_value; }

private:
    Value m_value;
};

class Layout
{
public:
    // The built layout; attachTo() or nesting hands it over.
    QLayout *layout() const { return m_layout; }
    // Sets the layout on `widget`.
    void attachTo(QWidget *widget) const;
    // A new plain widget holding the layout.
    QWidget *emerge() const;

    // Whether a Margins item set the layout's margins.
    bool hasOwnMargins() const { return m_ownMargins; }

protected:
    QLayout *m_layout = nullptr;
    bool m_ownMargins = false;
};

// Vertical box; margins 0 unless a Margins item says otherwise.
class Column : public Layout
{
public:
    Column(std::initializer_list<Item> items);
};

class Row : public Layout
{
public:
    Row(std::initializer_list<Item> items);
};

// Label, then field (several fields share a row); a lone item spans the row; `br` ends a row.
class Form : public Layout
{
public:
    Form(std::initializer_list<Item> items);
};

// Cells left to right; `br` starts the next row.
class Grid : public Layout
{
public:
    Grid(std::initializer_list<Item> items);
};

// A titled box around a layout, its content inset by the style's margins inside the frame unless a
// Margins item of the content says otherwise.
class Group
{
public:
    Group(const ShownText &title, const Layout &content);
    QWidget *widget() const { return m_widget; }

private:
    QWidget *m_widget = nullptr;
};

} // namespace Pelorin::Layouting
