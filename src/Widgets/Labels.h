#pragma once
// Small label and separator pieces the pages build their cards and sheets from.
#include "Shared/Outside.h"
#include "Shared/ShownText.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <utility>

class QFontMetrics;
class QFrame;
class QString;

namespace Pelorin {

// A label that shows `text` as the characters it is, never as markup: for any text from data.
QLabel *plainLabel(const ShownText &text, QWidget *parent = nullptr);

// A shown form of a text from outside cut to `width` (the middle or the end, as `mode` says), then
// isolated: cut after its isolate, the cut would take the isolate's closer with it and let the
// text reorder what stands beside it.
QString elidedShown(const QFontMetrics &metrics, const QString &shown, Qt::TextElideMode mode, int width);

// A plain-text label in the body font scaled by `scale`, of `weight`, in `color` when one is given;
// given one of the theme's label colours, it follows that colour when the scheme changes.
QLabel *textLabel(const ShownText &text, double scale = 1.0, QFont::Weight weight = QFont::Normal,
    const QColor &color = {});
// A one-line label that ends its text with an ellipsis when short of room, where a plain label
// cuts it mid-glyph; cut, it shows the whole text as its tooltip (unless it was given one). text()
// stays the whole text; it asks for its text's width but needs none (its least width is 0).
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const ShownText &text = {}, QWidget *parent = nullptr);
    void setText(const ShownText &text) { QLabel::setText(text); }
    // The text as painted at the current width: its first line, ending in "…" when cut.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// A word-wrapped, selectable plain label of a text from outside that may be long (an error, a
// message, a description): it shows OutsideText::shownWrapped() of it, the beginning, bounded, and
// wrapped even where a run has no place to break, so neither a log pasted into an error freezes the
// window nor a token widens its column. Cut, it shows the whole text as its tooltip; "Copy" (its
// menu's, or the shortcut) copies the selection, or the whole text when nothing or all of what
// shows is selected.
class OutsideTextLabel : public QLabel
{
public:
    // The whole text as it came; or one of our sentences, or a form already shown.
    explicit OutsideTextLabel(const Outside &text, QWidget *parent = nullptr);
    explicit OutsideTextLabel(const ShownText &text = {}, QWidget *parent = nullptr);
    // At most `lines` lines and `characters` characters shown.
    void setShownLimits(qsizetype characters, qsizetype lines);
    void setOutsideText(const Outside &text) { setWhole(text.wire()); }
    void setOutsideText(const ShownText &text) { setWhole(text); }
    const QString &outsideText() const { return m_text; }
    // Selectable (the default) from the first pointer over it or press; not, it only shows.
    void setSelectable(bool selectable);
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setWhole(const QString &text);
    QString copied() const;
    bool makeSelectable(); // whether it was not yet

    // What a height for a width depends on. QLabel works it out anew on every ask (selectable, by
    // laying its document out twice), and a box layout asks again for the minimum at the same width.
    struct HeightInputs
    {
        QString text;
        QFont font;
        QMargins contents;
        int minimumWidth = 0;
        int margin = 0;
        int indent = 0;
        int frame = 0;
        int alignment = 0;
        int interaction = 0;
        bool wrap = true;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        friend bool operator==(const HeightInputs &, const HeightInputs &) = default;
    };
    mutable HeightInputs m_heightInputs;
    mutable std::array<std::pair<int, int>, 4> m_heights {}; // width, height; the latest first
    mutable int m_heightCount = 0;

    QString m_text;
    qsizetype m_characters;
    qsizetype m_lines;
    bool m_ownToolTip = false;
    bool m_selectable = true;
};

// A plain-text label that wraps only when its row is short of room: it asks for its text on one
// line (up to about 80 characters). QLabel's own hint for wrapped text is a quarter of that, so
// beside a stretch a short text broke into a narrow column although the row had room.
class WrappingLabel : public QLabel
{
public:
    explicit WrappingLabel(const ShownText &text = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

// A button that shows an outside name (a row's link to what it names, a project's or a run's): its
// name ends in an ellipsis when short of room, with the whole name as its tooltip (unless it was
// given one). It asks for the name's width but shrinks to a few characters, so a long name never
// widens its row; text() is the whole name, its "&" kept as written.
class NameButton : public QPushButton
{
public:
    explicit NameButton(const ShownText &name = {}, QWidget *parent = nullptr);
    void setName(const ShownText &name);
    const QString &name() const { return m_name; }
    // The name as painted at the current width.
    QString shownName() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize sizeFor(int textWidth) const;
    QString m_name;
};

// A one-pixel horizontal rule in the palette's mid colour.
QFrame *separatorLine();

} // namespace Pelorin
