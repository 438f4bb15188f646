#pragma once
// The pieces of the App Testing run page: the run's header (status line, four tiles, progress, the
// run's error), the live steps list, one result's detail (errors, AI analysis, steps, performance,
// video, screenshots, console and network), the run notes editor, the dry-run preview and the
// empty-state view the page's panes share. They keep no state of their own but the notes text.
#include "AppTesting/AppTestRunDetailModel.h"

#include <QScrollArea>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppTestLiveStepsModel;
class RunnerSupervisor;
class StatTile;

class AppTestRunHeader : public QWidget
{
    Q_OBJECT
public:
    explicit AppTestRunHeader(std::function<void(const QUrl &)> openLink, QWidget *parent = nullptr);
    void setRun(const AppTestRun &run, const QDateTime &now);
    // The Duration tile of an active run, once a second.
    void tick(const QDateTime &now);

    static QString durationValue(const AppTestRun &run, const QDateTime &now);
    QStringList statusLine() const; // the texts of the first row, in order
    QString durationText() const;
    QProgressBar *progress() const { return m_progress; }
    QString errorText() const; // empty without a run error

private:
    std::function<void(const QUrl &)> m_openLink;
    std::optional<AppTestRun> m_run;
    QWidget *m_line;
    StatTile *m_scenarios;
    StatTile *m_passed;
    StatTile *m_failed;
    StatTile *m_duration;
    QProgressBar *m_progress;
    class ErrorBanner *m_error;
};

class AppTestLiveStepsList : public QWidget
{
    Q_OBJECT
public:
    explicit AppTestLiveStepsList(AppTestLiveStepsModel *steps, QWidget *parent = nullptr);
    QListView *list() const { return m_list; }

private:
    QListView *m_list;
};

struct AppTestResultActions
{
    std::function<void()> explain;
    std::function<void()> createIssue;
    std::function<void()> playwright;
    std::function<void(const QString &video)> openVideo;
};

class AppTestResultDetail : public QScrollArea
{
    Q_OBJECT
public:
    AppTestResultDetail(RunnerSupervisor &supervisor, const AppTestResult &result,
        const std::optional<QString> &video, bool explaining, AppTestResultActions actions,
        QWidget *parent = nullptr);
    // The card titles, in order.
    const QStringList &cardTitles() const { return m_cards; }
    QPushButton *explainButton() const { return m_explain; }
    QPushButton *issueButton() const { return m_issue; }
    QPushButton *videoButton() const { return m_video; }

private:
    void addCard(const ShownText &title, QWidget *body, QWidget *trailing = nullptr);
    void addHeader(const AppTestResult &result, const AppTestResultActions &actions);
    void addAnalysis(const AppTestResult &result, bool explaining, const std::function<void()> &explain);
    void addSteps(const AppTestResult &result);
    void addPerformance(const AppTestResult &result);
    void addVideo(
        RunnerSupervisor &supervisor, const QString &video, const std::function<void(const QString &)> &open);
    void addScreenshots(RunnerSupervisor &supervisor, const AppTestResult &result);
    void addConsole(const AppTestResult &result);

    QVBoxLayout *m_column = nullptr;
    QStringList m_cards;
    QPushButton *m_explain = nullptr;
    QPushButton *m_issue = nullptr;
    QPushButton *m_video = nullptr;
};

class AppTestRunNotesEditor : public QWidget
{
    Q_OBJECT
public:
    AppTestRunNotesEditor(AppTestRunNotes *notes, QWidget *parent = nullptr);
    AppTestRunNotes &notes() const { return *m_notes; }
    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *counter() const { return m_counter; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }

private:
    void sync();

    AppTestRunNotes *m_notes;
    QPlainTextEdit *m_editor;
    QLabel *m_error;
    QLabel *m_counter;
    QPushButton *m_save;
};

class AppTestDryRunPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shown = 8;
    explicit AppTestDryRunPreview(const QList<AppTestPlannedScenario> &scenarios, QWidget *parent = nullptr);
    QStringList lines() const; // the heading, each row's name, and "+N more"
};

} // namespace Pelorin
