#pragma once
// Small pieces of the panes' look shared by the pane kit: text in the secondary style, caption text,
// a plain-text label for runner and cloud texts, a symbol at text size and a tinted rounded box.
#include "Shared/NamedColor.h"

#include <QWidget>

class QLabel;

namespace Pelorin::PaneStyle {

// A label that never interprets markup: runner and cloud texts are shown as they came.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
QLabel *secondaryLabel(const QString &text, QWidget *parent = nullptr);
QLabel *captionLabel(const QString &text, QWidget *parent = nullptr);
QLabel *symbolLabel(const QString &symbol, NamedColor tint, int size = 16, QWidget *parent = nullptr);
// Caps a word-wrapped label at `lines` lines of its font.
void limitLines(QLabel *label, int lines);

// A rounded rectangle (radius 8) filled with `tint` at `opacity`, read at paint time.
class TintedBox : public QWidget
{
    Q_OBJECT
public:
    TintedBox(NamedColor tint, double opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    NamedColor m_tint;
    double m_opacity;
};

} // namespace Pelorin::PaneStyle
