#pragma once
// Small status marks: a filled dot, tinted capsules with a word (status, severity, tag) and the
// accent count badge. They keep their ideal size; colours are read at paint time.
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"

#include <QWidget>
#include <functional>

class QPainter;

namespace Pelorin {

class StatusDot : public QWidget
{
    Q_OBJECT
public:
    // `color` is read at every paint, so it may follow the scheme or a model.
    StatusDot(std::function<QColor()> color, int size, QWidget *parent = nullptr);
    void setColor(std::function<QColor()> color);
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<QColor()> m_color;
    int m_size;
};

// A word on a tinted capsule, optionally led by a symbol.
class Capsule : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        ShownText text;
        QString symbol; // an icon's name; none when empty
        std::function<QColor()> tint;
        double fillOpacity = 0.13;
        QMargins padding { 7, 2, 7, 2 };
        double pointSizeFactor = 0.85; // of the application font
        QFont::Weight weight = QFont::Medium;
        bool filled = false; // text white on a solid capsule (count badges)
    };
    explicit Capsule(Look look, QWidget *parent = nullptr);
    void setLook(Look look);
    const QString &text() const { return m_look.text.text(); }
    const QString &symbol() const { return m_look.symbol; }
    QColor tint() const { return m_look.tint(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont textFont() const;
    Look m_look;
};

// The capsule a table's delegate paints in a cell: `text` (led by `symbol` when not empty) in `font`
// and `tint`, on a capsule of `height` filled with the tint at `fillOpacity`, from `topLeft`. Returns
// the width painted.
int paintCapsule(QPainter *painter, QPoint topLeft, int height, const QString &text, const QString &symbol,
    const QColor &tint, const QFont &font, double fillOpacity = 0.13);

// A status or severity as the runner or the cloud sent it (a word of ours goes in as one too):
// "timed_out" → "Timed Out" with the status's symbol and colour.
Capsule *makeStatusBadge(const Outside &status, QWidget *parent = nullptr);
// "high" → "High" in the severity's colour, no symbol.
Capsule *makeSeverityBadge(const Outside &severity, QWidget *parent = nullptr);
// The text each of those badges shows: a word of the runner's own shows its start, whole in the
// badge's tooltip.
ShownText statusBadgeText(const Outside &status);
ShownText severityBadgeText(const Outside &severity);
// The most characters a tag shows; a longer one ends in "…", whole in its tooltip.
inline constexpr qsizetype tagLimit = 32;
// A small tinted capsule label.
Capsule *makeTagCapsule(const Outside &text, std::function<QColor()> tint, QWidget *parent = nullptr);
Capsule *makeTagCapsule(const ShownText &text, std::function<QColor()> tint, QWidget *parent = nullptr);
// A count in white on an accent capsule, hidden at 0.
Capsule *makeCountBadge(int count, QWidget *parent = nullptr);
void setCount(Capsule *badge, qint64 count);

// The status word as shown: a word of the runner's vocabulary with "_" to space, each word
// capitalised; any other as it came, one line, bounded (titleCased()).
ShownText statusTitle(const Outside &status);

} // namespace Pelorin
