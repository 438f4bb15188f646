#pragma once
// Small pieces of the panes' look shared by the pane kit: text in the secondary style, caption text,
// a plain-text label for runner and cloud texts, a symbol at text size, a tinted rounded box, and
// the frame every pane's form sits in:
//
//   PaneStyle::attachForm(this, Column { Group { tr("Status"), Form { tr("Mode"), m_mode } },
//                                        Group { tr("Launch"), Form { … } } });
#include "Shared/NamedColor.h"
#include "Widgets/Labels.h"

#include <QWidget>

class QLabel;

namespace Pelorin::Layouting {
class Layout;
}

namespace Pelorin::PaneStyle {

// A label that never interprets markup: runner and cloud texts are shown as they came.
using Pelorin::plainLabel;
QLabel *secondaryLabel(const ShownText &text, QWidget *parent = nullptr);
QLabel *captionLabel(const ShownText &text, QWidget *parent = nullptr);
QLabel *symbolLabel(const QString &symbol, NamedColor tint, int size = 16, QWidget *parent = nullptr);
// A row's value: plain text on the trailing side of its form row, found by `name`.
QLabel *valueLabel(const QString &name);
// A row's label: `title` over `detail` in the caption style.
QWidget *titleAndDetail(const ShownText &title, const ShownText &detail);
// Caps a word-wrapped label at `lines` lines of its font.
void limitLines(QLabel *label, int lines);
// The system's fixed-pitch font at `scale` times its size.
QFont monospaced(double scale = 1.0);
// Gives `label` digits of equal widths: its own font when its digits already are, else the
// fixed-pitch font at the same size.
void useTabularDigits(QLabel *label);

// Puts `content`, a Column of the pane's groups, into `pane` with the panes' margins and spacing,
// scrolling when the pane is too short for it.
void attachForm(QWidget *pane, const Layouting::Layout &content);
// Shows or hides the form row whose field is `field` or holds it (the label goes with it).
void setRowShown(QWidget *field, bool shown);

// A rounded rectangle (radius 8) filled with `tint` at `opacity`, read at paint time; over the
// window colour when `opaque`, for a box that floats over other widgets.
class TintedBox : public QWidget
{
    Q_OBJECT
public:
    TintedBox(NamedColor tint, double opacity, QWidget *parent = nullptr, bool opaque = false);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    NamedColor m_tint;
    double m_opacity;
    bool m_opaque;
};

} // namespace Pelorin::PaneStyle
