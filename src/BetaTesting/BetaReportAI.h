#pragma once
// The AI tab of a beta run report: root-cause clusters, the postmortem and draft release notes,
// each behind one button. The texts are inline Markdown written into read-only text views; a link
// opens only when it is an http or https address. The tab's state lives in its own
// BetaReportAIModel, made with the tab and gone with it; the saved clusters are read back when it
// is made.
#include "BetaTesting/BetaReportAIModel.h"
#include "Shared/JSONValue.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BetaReportAIModel;
class BusyIndicator;
class ChatText;
class ErrorBanner;
struct BetaRun;

class BetaReportAI : public QWidget
{
    Q_OBJECT
public:
    BetaReportAI(AppModel &app, const BetaRun &run, QWidget *parent = nullptr);

    BetaReportAIModel &model() const { return *m_model; }
    QPushButton *clusterButton() const { return m_cluster; }
    QPushButton *postmortemButton() const { return m_postmortem; }
    QPushButton *notesButton() const { return m_notes; }
    QLineEdit *versionField() const { return m_version; }
    ChatText *postmortemText() const { return m_postmortemText; }
    ChatText *notesText() const { return m_notesText; }
    ErrorBanner *banner() const { return m_banner; }
    QWidget *clusterList() const { return m_clusters; }

private:
    void sync();
    void syncButton(QPushButton *button, BusyIndicator *spinner, const QString &key, const QString &title);
    void write(ChatText *view, const Outside &text);

    AppModel &m_app;
    BetaReportAIModel *m_model;
    ErrorBanner *m_banner;
    QPushButton *m_cluster;
    QPushButton *m_postmortem;
    QPushButton *m_notes;
    QLineEdit *m_version;
    BusyIndicator *m_clusterSpinner = nullptr;
    BusyIndicator *m_postmortemSpinner = nullptr;
    BusyIndicator *m_notesSpinner = nullptr;
    QWidget *m_clusters;
    QVBoxLayout *m_clusterRows;
    QLabel *m_clusterHint;
    ChatText *m_postmortemText;
    QWidget *m_postmortemBox;
    QLabel *m_postmortemHint;
    ChatText *m_notesText;
    QWidget *m_notesBox;
    QLabel *m_notesHint;
    QList<BetaReportAIModel::Cluster> m_shownClusters;
    Outside m_shownPostmortem;
    Outside m_shownNotes;
};

} // namespace Pelorin
