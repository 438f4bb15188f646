#pragma once
// One monitored app's page: toolbar (range, Edit, Refresh, Open in Browser), then the header row
// (colour, environment, the app's own address, Issues, Users), the notice when no metrics came in,
// the KPI row and charts, the "Pages" section, the metric explorer and the "Ingest & settings" card
// (key and rotation, AI prompts, sample data, deletion). Confirmations of rotate and delete never
// default to their destructive button. Shown pushed on the cloud Overview's stack or pinned in
// place of a page.
#include "Cloud/CloudAnalyticsViews.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class CloudAppDetailModel;
class CloudUnavailable;
class ErrorBanner;
class PageFrame;
class RefreshButton;

class CloudAppDetailView : public QWidget
{
    Q_OBJECT
public:
    CloudAppDetailView(
        AppModel &app, const QString &appId, CloudAnalyticsViews views, QWidget *parent = nullptr);

    CloudAppDetailModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    // Takes the page away after its app was deleted (pushed pages: back to the one below).
    void setDismiss(std::function<void()> dismiss);

    QPushButton *rotateButton() const { return m_rotate; }
    QPushButton *sampleButton() const { return m_sample; }
    ErrorBanner *banner() const { return m_banner; } // once something read shows
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *editButton() const { return m_edit; }

    void confirmRotate();
    void confirmDelete();
    void showEdit();
    // The errors or users of this app in a sheet with "Done".
    void showIssues();
    void showUsers();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSettings();
    void syncState();
    void syncContent();
    void syncSettings();
    void presentList(QWidget *content, const QString &title);

    AppModel &m_app;
    CloudAnalyticsViews m_views;
    CloudAppDetailModel *m_model;
    std::function<void()> m_dismiss;
    PageFrame *m_frame;
    QPushButton *m_edit;
    RefreshButton *m_refresh;
    QStackedWidget *m_states;
    QWidget *m_spinner;
    CloudUnavailable *m_failure;
    QWidget *m_loaded = nullptr;
    QVBoxLayout *m_column = nullptr;
    ErrorBanner *m_banner = nullptr;
    ErrorBanner *m_noMetrics = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_charts = nullptr;
    QWidget *m_keyBlock = nullptr;
    QWidget *m_prompts = nullptr; // the prompt without a key, and its rule
    QVBoxLayout *m_settingsColumn = nullptr;
    QLabel *m_keyText = nullptr;
    QPushButton *m_rotate = nullptr;
    QPushButton *m_sample = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_deleteText = nullptr;
    QLabel *m_message = nullptr;
    bool m_showsNewKey = false;
};

} // namespace Pelorin
