#pragma once
// The agent log page's pieces: the level badge (a widget, and the same look painted in table
// cells), the table's cell delegate, and the detail pane of one entry.
#include "Logs/AgentLogEntry.h"
#include "Widgets/WrappedText.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Pelorin {

// The level in capitals on a rounded tint of the level's colour: error red, warn orange, debug
// secondary, anything else blue (matched exactly).
class LogLevelBadge : public QWidget
{
    Q_OBJECT
public:
    explicit LogLevelBadge(Outside level, QWidget *parent = nullptr);
    const Outside &level() const { return m_level; }
    const QString &text() const { return m_text; } // what it shows
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor color(const QString &level);
    static QFont badgeFont(const QFont &body);
    static QSize badgeSize(const QFont &body, const QString &text);
    // `text` painted with its top-left at `at`, in `tint`.
    static void paint(
        QPainter *painter, QPoint at, const QFont &body, const QString &text, const QColor &tint);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Outside m_level;
    ShownText m_text;
};

// Time and source in the callout size, the level's badge, the message on one line (red for
// "error") with a braces mark when the entry has metadata. Plain text only.
class AgentLogCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// One entry: its badge, source, date, session and Copy; the message, selectable and wrapped; the
// metadata as indented JSON when there is any. Nothing in it asks for more width than the pane has:
// the source and the session end in an ellipsis, and the message and the metadata wrap, inside a
// word wider than the pane too.
class AgentLogDetail : public QWidget
{
    Q_OBJECT
public:
    explicit AgentLogDetail(const AgentLogEntry &entry, QWidget *parent = nullptr);
    QPushButton *copyButton() const { return m_copy; }
    WrappedText *messageLabel() const { return m_message; }
    WrappedText *metaLabel() const { return m_meta; } // null without metadata

private:
    QPushButton *m_copy;
    WrappedText *m_message;
    WrappedText *m_meta = nullptr;
};

} // namespace Pelorin
