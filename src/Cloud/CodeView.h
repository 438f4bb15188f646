#pragma once
// The code activity page: six tiles, commits by repo and lines written, the repositories table and
// the footnote, or the connect prompt while no GitHub App installation is connected. A thin view
// over CodeModel, which it owns; the load runs while the page is on screen and every 60 seconds
// while the window is in front.
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CodeModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class CloudUnavailable;
class ErrorBanner;
class PageFrame;
class RefreshButton;
class SegmentedControl;

class CodeView : public QWidget
{
    Q_OBJECT
public:
    explicit CodeView(AppModel &app, QWidget *parent = nullptr);

    CodeModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    SegmentedControl *rangePicker() const { return m_range; }
    ErrorBanner *banner() const { return m_body.banner; }
    CloudUnavailable *unavailable() const { return m_body.unavailable; }
    CloudUnavailable *connectPrompt() const { return m_connect; }
    QWidget *content() const { return m_body.content; }
    QTableView *reposTable() const { return m_table; }
    QLineEdit *filterField() const { return m_filter; }
    QLabel *reposHint() const { return m_hint; }
    QMenu *reposMenu(const QStringList &ids, QWidget *parent);

private:
    void sync();
    void rebuild();
    void syncTable();
    QWidget *charts(const CodeStats &stats);
    QWidget *reposCard(const CodeStats &stats);
    void openRepo(const QStringList &ids);

    AppModel &m_app;
    CodeModel *m_model;
    PageFrame *m_frame;
    SegmentedControl *m_range;
    RefreshButton *m_refresh;
    CloudPageBody m_body;
    CloudUnavailable *m_connect;
    QList<QWidget *> m_rows;
    QTableView *m_table = nullptr;
    QLineEdit *m_filter = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace Pelorin
