#pragma once
// The inspector's three tabs: the finding's evidence, its comment thread and the AI's help.
#include "BetaTesting/BetaFindingAIModel.h"
#include "BetaTesting/BetaTestingRecords.h"

#include <QScrollArea>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BetaFindingAIModel;
class BetaFindingCommentsModel;
class ErrorBanner;
class LoadingOverlay;

// The evidence the runner recorded for a finding, read only; made again from each new value.
class BetaFindingDetails : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr qsizetype evidenceLimit = 30; // network and console rows each
    BetaFindingDetails(AppModel &app, const BetaFinding *finding, QWidget *parent = nullptr);
    void setFinding(const BetaFinding *finding);
    // The badge word of an accessibility impact: exact lower-case words only.
    static QString impactSeverity(const Outside &impact);

private:
    void rebuild();

    AppModel &m_app;
    std::optional<BetaFinding> m_finding;
};

// The thread of a finding, oldest first, and the composer under it.
class BetaFindingComments : public QWidget
{
    Q_OBJECT
public:
    BetaFindingComments(AppModel &app, QString findingId, QWidget *parent = nullptr);

    BetaFindingCommentsModel &model() const { return *m_model; }
    void setFindingId(const QString &findingId);
    QPlainTextEdit *draftField() const { return m_draft; }
    QLineEdit *nameField() const { return m_name; }
    QPushButton *postButton() const { return m_post; }
    QLabel *errorLabel() const { return m_error; }
    ErrorBanner *loadError() const { return m_loadError; }
    // The Copy and Delete menu of a comment's row.
    QMenu *menuFor(const BetaComment &comment, QWidget *parent);

private:
    void sync();
    void rebuildThread();

    BetaFindingCommentsModel *m_model;
    QWidget *m_thread;
    QVBoxLayout *m_rows;
    LoadingOverlay *m_overlay;
    ErrorBanner *m_loadError;
    QLabel *m_error;
    QPlainTextEdit *m_draft;
    QLineEdit *m_name;
    QPushButton *m_post;
    QList<BetaComment> m_shown;
};

// The AI's root cause, suggested fix and chat about a finding.
class BetaFindingAI : public QScrollArea
{
    Q_OBJECT
public:
    BetaFindingAI(AppModel &app, const BetaFinding *finding, QWidget *parent = nullptr);

    BetaFindingAIModel &model() const { return *m_model; }
    void setFinding(const BetaFinding *finding);
    QPushButton *analyzeButton() const { return m_analyze; }
    QPushButton *suggestButton() const { return m_suggest; }
    QPushButton *clearButton() const { return m_clear; }
    QLineEdit *chatField() const { return m_chat; }
    QPushButton *sendButton() const { return m_send; }
    QWidget *rootContent() const { return m_root; }
    QWidget *fixContent() const { return m_fixBox; }
    QWidget *messagesBox() const { return m_messages; }

private:
    void sync();
    void syncButton(QPushButton *button, const QString &title, const QString &id);
    void fillRoot();
    void fillFix();
    void fillMessages();

    BetaFindingAIModel *m_model;
    ErrorBanner *m_banner;
    QPushButton *m_analyze;
    QPushButton *m_suggest;
    QPushButton *m_clear;
    QWidget *m_root;
    QWidget *m_fixBox;
    QWidget *m_messages;
    QWidget *m_thinking;
    QLineEdit *m_chat;
    QPushButton *m_send;
    std::optional<BetaRootCause> m_rootShown;
    std::optional<BetaFix> m_fixShown;
    std::optional<Outside> m_projectShown;
    QList<BetaFindingAIModel::Message> m_messagesShown;
    bool m_filled = false;
};

} // namespace Pelorin
