/*
 * Declares three panes that share one pattern: the constructor builds and connects everything, and
 * a private sync() later copies the model's state into the widgets. The accessors hand out
 * borrowed pointers to children that Qt deletes with the pane, so they must not be deleted or kept
 * beyond it. The page is held or passed on by reference and must outlive the pane.
 */
#pragma once
// The Triage, Knowledge Base and Finding Age panes of the Beta Testing page. Each is made anew when
// the pane picker shows it, owns its model and starts it; they are thin views over it.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace Pelorin {

class EmptyState;

class AppModel;
class BetaFindingAgeModel;
class BetaFindingBrowser;
class BetaKnowledgeBaseModel;
class BetaTestingModel;
class BetaTriageQueueModel;
class ErrorBanner;
class LoadingOverlay;
class RefreshButton;
class StatsChart;

// Works through the queue of findings awaiting review. It loads on being shown, not on
// construction.
class BetaTriageQueueView : public QWidget
{
    Q_OBJECT
public:
    explicit BetaTriageQueueView(BetaTestingModel &page, QWidget *parent = nullptr);

    BetaTriageQueueModel &model() const { return *m_model; }
    BetaFindingBrowser *browser() const { return m_browser; }
    QLabel *countLabel() const { return m_count; }
    QLabel *reviewedLabel() const { return m_reviewed; }
    QLabel *cutLabel() const { return m_cut; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; }
    EmptyState *failureView() const { return m_failure; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Slot for the model's changed(); it only reads the model, so calling it again is harmless.
    void sync();

    BetaTriageQueueModel *m_model;
    QWidget *m_countBox = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_reviewed = nullptr;
    QLabel *m_cut = nullptr;
    RefreshButton *m_refresh = nullptr;
    // Shows the model's error(), apart from m_loadError, which reports a failed load of the queue.
    ErrorBanner *m_banner = nullptr;
    ErrorBanner *m_loadError = nullptr;
    BetaFindingBrowser *m_browser = nullptr;
    EmptyState *m_failure = nullptr;
};

// Has no showEvent() of its own: coming on screen asks nothing, and the user starts the first
// search.
class BetaKnowledgeBaseView : public QWidget
{
    Q_OBJECT
public:
    explicit BetaKnowledgeBaseView(BetaTestingModel &page, QWidget *parent = nullptr);

    BetaKnowledgeBaseModel &model() const { return *m_model; }
    BetaFindingBrowser *browser() const { return m_browser; }
    QLineEdit *searchField() const { return m_field; }
    QComboBox *webappPicker() const { return m_webapp; }
    QPushButton *searchButton() const { return m_search; }

private:
    void sync();
    // Separate from sync() because it rebuilds the picker's rows, which is needed only when the
    // project list changes and not on every keystroke.
    void syncWebapps();

    BetaTestingModel &m_page;
    BetaKnowledgeBaseModel *m_model;
    QLineEdit *m_field = nullptr;
    QComboBox *m_webapp = nullptr;
    QPushButton *m_search = nullptr;
    BetaFindingBrowser *m_browser = nullptr;
};

// Shows one webapp's findings by age, as a chart above a table; a click on a bar sets the model's
// bucket.
class BetaFindingAgeView : public QWidget
{
    Q_OBJECT
public:
    explicit BetaFindingAgeView(BetaTestingModel &page, QWidget *parent = nullptr);

    BetaFindingAgeModel &model() const { return *m_model; }
    QComboBox *webappPicker() const { return m_webapp; }
    QCheckBox *includeFixed() const { return m_includeFixed; }
    QLabel *slaLabel() const { return m_sla; }
    StatsChart *chart() const { return m_chart; }
    QTableView *table() const { return m_table; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *loadError() const { return m_loadError; }
    QWidget *noWebapps() const { return m_noWebapps; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void syncWebapps();

    BetaTestingModel &m_page;
    BetaFindingAgeModel *m_model;
    QComboBox *m_webapp = nullptr;
    QCheckBox *m_includeFixed = nullptr;
    // Holds the icon and m_sla, so both are hidden together when the count is 0.
    QWidget *m_slaBox = nullptr;
    QLabel *m_sla = nullptr;
    // Shows m_report or m_noWebapps, depending on whether the page has projects.
    QStackedWidget *m_body = nullptr;
    QWidget *m_noWebapps = nullptr;
    QWidget *m_report = nullptr;
    StatsChart *m_chart = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    ErrorBanner *m_loadError = nullptr;
};

} // namespace Pelorin
