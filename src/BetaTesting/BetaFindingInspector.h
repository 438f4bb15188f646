#pragma once
// The inspector beside a findings table: the finding's identity, its triage controls and File
// menu, then the Details, Comments and AI tabs. It holds a handle, the owner's findings model and
// a finding id, never a row; the host passes a new id when its selection moves and shows its own
// empty view when nothing is selected. A thin view over BetaFindingInspectorModel.
#include "Shared/Outside.h"
#include "Widgets/EditSheet.h"

#include <QWidget>
#include <optional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BetaFindingInspectorModel;
class BetaFindingsModel;
class BusyIndicator;
class Capsule;
class ErrorBanner;
class FlowLayout;
class SegmentedControl;

class BetaFindingInspector : public QWidget
{
    Q_OBJECT
public:
    BetaFindingInspector(AppModel &app, BetaFindingsModel &findings, QString findingId,
        std::optional<Outside> projectRepo, QWidget *parent = nullptr);
    ~BetaFindingInspector() override;

    BetaFindingInspectorModel &model() const { return *m_model; }
    // The host's selection moved to another finding.
    void setFinding(const QString &findingId);
    void setProjectRepo(std::optional<Outside> repo);

    // For tests.
    QToolButton *upvoteButton() const { return m_upvote; }
    QToolButton *fileButton() const { return m_file; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *falsePositiveButton() const { return m_falsePositive; }
    QLabel *reviewLabel() const { return m_review; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *pageLink() const { return m_page; }
    QComboBox *statusPicker() const { return m_status; }
    QLineEdit *assigneeField() const { return m_assignee; }
    QPushButton *meButton() const { return m_me; }
    QLineEdit *prField() const { return m_pr; }
    QToolButton *prLinkButton() const { return m_prLink; }
    QLineEdit *labelField() const { return m_labelField; }
    QList<QToolButton *> labelRemoveButtons() const;
    SegmentedControl *tabPicker() const { return m_tabs; }
    ErrorBanner *banner() const { return m_banner; }
    QWidget *tabContent() const { return m_content; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void syncDrafts();
    void syncFileMenu();
    void showFileMenu();
    void rebuildTab();
    void followFinding();

    AppModel &m_app;
    BetaFindingInspectorModel *m_model;
    Capsule *m_severity = nullptr;
    QLabel *m_category = nullptr;
    QLabel *m_regression = nullptr;
    QWidget *m_slaRow = nullptr;
    QHBoxLayout *m_top = nullptr;
    QToolButton *m_upvote = nullptr;
    QToolButton *m_file = nullptr;
    BusyIndicator *m_filing = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_page = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_falsePositive = nullptr;
    QLabel *m_review = nullptr;
    QComboBox *m_status = nullptr;
    QWidget *m_body = nullptr; // everything, in a scroll area
    QWidget *m_room = nullptr; // that area's viewport
    QWidget *m_reviewLeft = nullptr; // the review buttons and word
    QWidget *m_reviewRight = nullptr; // the status picker and its title
    QBoxLayout *m_reviewRow = nullptr;
    QLineEdit *m_assignee = nullptr;
    QPushButton *m_me = nullptr;
    QLineEdit *m_pr = nullptr;
    QToolButton *m_prLink = nullptr;
    QWidget *m_labels = nullptr;
    FlowLayout *m_labelsFlow = nullptr;
    QLineEdit *m_labelField = nullptr;
    QList<Outside> m_labelsShown;
    SegmentedControl *m_tabs = nullptr;
    ErrorBanner *m_banner = nullptr;
    QVBoxLayout *m_contentBox = nullptr;
    QWidget *m_content = nullptr;
    KeptTabPanes m_keptTabs { this };
};

} // namespace Pelorin
