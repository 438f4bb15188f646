#pragma once
// Two runs of a project side by side: "Compare Runs" with Refresh (Ctrl+R), the Before and After cards (each
// opens its run) and the runner's lists of newly failing, newly passing and unchanged scenarios. A spinner
// while loading, even over an earlier comparison; the failure view with "Try Again". It loads each time it
// comes on screen, so going back from an opened run reloads it.
#include "Shared/ShownText.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;

class AppModel;
class Outside;
class AppTestCompareModel;
class EmptyState;
class NavPath;
class RefreshButton;
struct AppTestRun;

class AppTestCompareView : public QWidget
{
    Q_OBJECT
public:
    AppTestCompareView(AppTestCompareModel *model, NavPath &path, QWidget *parent = nullptr);
    static AppTestCompareView *make(
        AppModel &app, const QString &projectId, const QString &runA, const QString &runB, NavPath &path);

    AppTestCompareModel &model() const { return *m_model; }
    // 0 spinner, 1 failure view, 2 the comparison.
    int showing() const;
    EmptyState *failureView() const { return m_failure; }

    // A run's card: the label, its status and pass rate, its start; a click opens run `id`.
    QWidget *runCard(const ShownText &label, const AppTestRun &run, const QString &id);
    // "Newly failing (2)" over its entries, or "None"; `title` is our own words.
    static QWidget *list(
        const QString &title, const QList<Outside> &entries, const QColor &color, const QString &symbol);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();

    AppTestCompareModel *m_model;
    NavPath &m_path;
    QStackedWidget *m_stack;
    RefreshButton *m_refresh;
    EmptyState *m_failure = nullptr;
    ErrorBanner *m_loadError = nullptr; // a failed reload over the comparison shown
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

} // namespace Pelorin
