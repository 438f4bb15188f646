#pragma once
// Small label and separator pieces the pages build their cards and sheets from.
#include <QColor>
#include <QFont>
#include <QLabel>

class QFrame;
class QString;

namespace Pelorin {

// A label that shows `text` as the characters it is, never as markup: for any text from data.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);

// A plain-text label in the body font scaled by `scale`, of `weight`, in `color` when one is given;
// given one of the theme's label colours, it follows that colour when the scheme changes.
QLabel *textLabel(
    const QString &text, double scale = 1.0, QFont::Weight weight = QFont::Normal, const QColor &color = {});
// A one-line label that ends its text with an ellipsis when short of room, where a plain label
// cuts it mid-glyph. text() stays the whole text; it asks for no width of its own.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);
    // The text as painted at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A plain-text label that wraps only when its row is short of room: it asks for its text on one
// line (up to about 80 characters). QLabel's own hint for wrapped text is a quarter of that, so
// beside a stretch a short text broke into a narrow column although the row had room.
class WrappingLabel : public QLabel
{
public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

// A one-pixel horizontal rule in the palette's mid colour.
QFrame *separatorLine();

} // namespace Pelorin
