#pragma once
// What a pane shows when it has nothing to show or could not load: a large symbol over a title, a
// wrapped message and an optional action button, centred in a column of at most `maxColumnWidth`.
// Texts are plain text, so an error message from outside shows as written; a long one shows its
// beginning, with the whole in its tooltip and its Copy (Widgets/Labels OutsideTextLabel). Every text
// that says a part has nothing ("No runs yet") is one of these or, for a part too small for one, an
// EmptyLine: a test finds what says "nothing here" by these two kinds.
//
// The title and message wrap across the column's whole width, and the widget asks for the height its
// texts take at the width it is given (sizeHint(), minimumSizeHint() and heightForWidth() agree), so a
// parent that does not ask heightForWidth — a splitter, a stack page, a scroll area's column — still
// gives it every line. Setting a text any time after it is shown relays it out.
#include "Widgets/Labels.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class EmptyState : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxColumnWidth = 460;
    static constexpr int symbolSize = 40;

    explicit EmptyState(QWidget *parent = nullptr);
    EmptyState(const QString &symbol, const ShownText &title, const ShownText &message = {},
        QWidget *parent = nullptr);

    // Any of the three may change at any time; an empty message hides its line.
    void set(const QString &symbol, const ShownText &title, const ShownText &message = {});
    void setSymbol(const QString &symbol);
    void setTitle(const ShownText &title);
    void setMessage(const ShownText &message);
    // An outside text kept whole for the tooltip and Copy; shown bounded.
    void setMessage(const Outside &message);
    // The button's text and what it does; an empty text hides the button.
    void setAction(const ShownText &text, std::function<void()> action);
    // Runs what the button runs; nothing without an action.
    void runAction();

    // The symbol of a failure view ("Couldn't load …"): one that says no "nothing here".
    static QString failureSymbol() { return QStringLiteral("exclamationmark.triangle"); }
    bool saysFailure() const { return m_symbol == failureSymbol(); }

    QString symbol() const { return m_symbol; }
    QString title() const;
    QString message() const; // empty while hidden
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *actionButton() const { return m_action; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyScheme();
    void textsChanged();
    int columnWidth(int width) const;
    void forgetHints();

    QString m_symbol;
    QVBoxLayout *m_layout;
    QLabel *m_icon;
    OutsideTextLabel *m_title;
    OutsideTextLabel *m_message;
    QPushButton *m_action;
    std::function<void()> m_run;
    int m_laidHeight = -1;
    // The hints as last worked out, as a label keeps its own: a splitter or a stack asks again at
    // every change of layout around it, and each answer measures and wraps the texts anew.
    // Forgotten when a text, the symbol, the font or the style changes, and when a line is changed
    // through its label.
    mutable int m_hintWidth = -1; // of sizeHint(); -1: to work out
    mutable int m_hfwWidth = -1; // the width of the height below; -1: none
    mutable int m_hfwHeight = 0;
};

// A line that says a small part has nothing to show ("No comments yet."): plain text, wrapped, in
// the secondary text colour, its font scaled by `scale`.
class EmptyLine : public QLabel
{
    Q_OBJECT
public:
    explicit EmptyLine(const ShownText &text = {}, double scale = 1.0, QWidget *parent = nullptr);
};

} // namespace Pelorin
