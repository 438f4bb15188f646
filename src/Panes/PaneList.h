#pragma once
// A pane's list of records (plugins, skills, tokens, backups) as one list view: a row per record
// with its title and a badge, caption lines under it, a tinted status and an action button at the
// right. Hundreds of rows cost one model reset and paint only those in sight, where a row of
// widgets each would be polished and measured all at once. The list is as tall as its rows, so the
// pane's scroll area scrolls it. Main thread.
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"

#include <QListView>
#include <QStyleOptionViewItem>

namespace Pelorin {

struct PaneListRow
{
    ShownText title;
    ShownText badge; // small, after the title ("v1.2")
    QList<ShownText> lines; // captions under the title, each on one line, elided to the width
    ShownText status; // tinted, left of the action
    QString statusSymbol; // an icon's name
    NamedColor statusTint = NamedColor::Secondary;
    ShownText action; // the button's text; empty: no button
    bool actionEnabled = true;
    ShownText toolTip; // plain text: a plugin's or a token's detail shows as the characters it is
    bool destructiveLink = false; // the action drawn as red borderless text ("Revoke…")
    bool monospacedBadge = false; // a badge that is code (a token's preview)
    QString secondarySymbol; // a borderless symbol button right of the action; empty: none
    ShownText secondaryToolTip; // what it does ("Show in Folder")
};

class PaneList : public QListView
{
    Q_OBJECT
public:
    explicit PaneList(QWidget *parent = nullptr);
    ~PaneList() override;

    void setRows(QList<PaneListRow> rows);
    const QList<PaneListRow> &rows() const;
    // Where a row's action button and its symbol button are, in the viewport; empty without one.
    QRect actionRect(int row) const;
    QRect secondaryRect(int row) const;

Q_SIGNALS:
    // A click on an enabled action, or Enter on its row.
    void actionClicked(int row);
    // A click on a row's symbol button.
    void secondaryClicked(int row);

private:
    class Rows;
    class Delegate;
    void fitHeight();
    // Where `place` puts a part of `row`, in the viewport.
    QRect rectIn(int row, QRect (*place)(const QStyleOptionViewItem &, const PaneListRow &)) const;
    void mouseMoveEvent(QMouseEvent *event) override;

    Rows *m_rows;
};

} // namespace Pelorin
