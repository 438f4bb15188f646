#pragma once
// The developers page's table of API tokens: name, created, last used, the visible prefix, and a
// Revoke button (a spinner while that token's revocation runs). It sends nothing: `revoke` hands
// the token to the page, which confirms and revokes. Rows keep the order given.
//
// Up to ten rows the table is as tall as its rows and does not scroll; from eleven it keeps ten
// rows' height and scrolls. Narrower than its columns' whole cells (a page beside the agent and the
// sidebar), it leaves out the prefix, then the creation date, then the last use, so the name and
// Revoke stay in view; they come back with the room. Main thread only.
#include "Cloud/CloudAccountParts.h"
#include "PelorinKit/ApiToken.h"

#include <QTableView>
#include <functional>
#include <optional>

class QMenu;

namespace Pelorin {

class TokenTableModel : public AccountRecordTable<ApiToken>
{
public:
    enum Column { Name, Created, LastUsed, Prefix, Action };

    explicit TokenTableModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
};

class TokenTable : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    static constexpr int visibleRows = 10;

    TokenTable(QList<ApiToken> tokens, std::optional<QString> busyId,
        std::function<void(const ApiToken &)> revoke, QWidget *parent = nullptr);

    void setTokens(QList<ApiToken> tokens);
    void setBusyId(std::optional<QString> busyId);
    const QList<ApiToken> &tokens() const { return m_model->records(); }

    // The context menu for a click at `point` in the viewport; no items off the rows.
    QMenu *menuAt(const QPoint &point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildActions();
    void leaveOutShortOfRoom();

    TokenTableModel *m_model;
    std::optional<QString> m_busyId;
    std::function<void(const ApiToken &)> m_revoke;
};

} // namespace Pelorin
