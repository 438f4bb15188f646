#pragma once
// A label and value row of a details list: the label leading, the value trailing in the callout
// font (monospaced on request), selectable, at most three lines and elided after them.
#include "Shared/Outside.h"
#include "Shared/ShownText.h"

#include <QWidget>

class QLabel;

namespace Pelorin {

class InfoRow : public QWidget
{
    Q_OBJECT
public:
    InfoRow(const QString &label, const ShownText &value, bool monospaced = false, QWidget *parent = nullptr);

    // The value as it came (an id, a path), or a form of ours: it wraps and elides it.
    void setValue(const Outside &value) { setWhole(value.wire()); }
    void setValue(const ShownText &value) { setWhole(value); }
    QString value() const { return m_value; }
    // What the value label shows at its current width.
    QString shownValue() const;

    // `text` laid out in `width` with `font`: its first `maxLines` lines, the last one ending in "…"
    // when more would follow.
    static QString elided(const QString &text, const QFont &font, int width, int maxLines);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setWhole(const QString &value);
    void relayout();

    QString m_value; // whole, for Copy
    QString m_shown;
    QLabel *m_valueLabel;
};

} // namespace Pelorin
