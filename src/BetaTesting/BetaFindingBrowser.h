#pragma once
// The findings table of the Triage and Knowledge Base panes beside the inspector of the selected
// finding, or "Select a finding". A thin view over the owner's BetaFindingBrowserModel: letter keys
// typed in the table go to the owner's handler through an event filter, which says whether it
// took them.
#include "Shared/ShownText.h"
#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QStackedWidget;
class QTableView;

namespace Pelorin {

class AppModel;
class BetaFindingBrowserModel;
class BetaFindingInspector;
class EmptyState;

class BetaFindingBrowser : public QWidget
{
    Q_OBJECT
public:
    // A lower-cased letter and whether the key repeats; true when the owner took it.
    using KeyHandler = std::function<bool(QChar key, bool autoRepeat)>;
    struct Empty
    {
        ShownText title;
        QString symbol;
        ShownText description;
    };

    BetaFindingBrowser(
        AppModel &app, BetaFindingBrowserModel &model, KeyHandler onKey = {}, QWidget *parent = nullptr);

    void setEmpty(const Empty &empty);

    QTableView *table() const { return m_table; }
    EmptyState *emptyView() const { return m_empty; }
    QLabel *emptyTitle() const;
    QLabel *emptyText() const;
    BetaFindingInspector *inspector() const { return m_inspector; }
    bool showsInspector() const;
    // The row menu for `ids`, as the context menu shows it; nothing without a finding.
    QMenu *menuFor(const QSet<QString> &ids, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void syncSelection();
    void syncDetail();

    AppModel &m_app;
    BetaFindingBrowserModel &m_model;
    KeyHandler m_onKey;
    QTableView *m_table = nullptr;
    EmptyState *m_empty = nullptr;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_noSelection = nullptr;
    BetaFindingInspector *m_inspector = nullptr;
};

} // namespace Pelorin
