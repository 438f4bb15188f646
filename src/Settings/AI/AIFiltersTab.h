#pragma once
// The AI Safety pane's content filters: a row per filter (switch, name, kind and pattern, action,
// the "Try it" match icon, Edit, and a context menu with Edit… and Delete), Add Filter…, and the
// "Try it" box whose sample is never sent. Controls that change a filter wait while a change runs.
// Main thread.
#include "Settings/AI/AIFilterEditor.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AIFilterEditor;
class AIFiltersModel;
class AppModel;
class RunnerPane;
struct AIContentFilter;

class AIFiltersTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIFiltersTab(AppModel &app, QWidget *parent = nullptr);

    AIFiltersModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *addButton() const { return m_add; }
    QPlainTextEdit *sampleField() const { return m_sample; }
    AIFilterEditor *editor() const { return m_editor; }
    void openEditor(const AIContentFilter &filter, bool isNew);
    void confirmDelete(const AIContentFilter &filter);
    // A row's context menu, not yet shown; the caller owns it.
    QMenu *rowMenu(const AIContentFilter &filter);
    // The match icon of a row: red while the sample matches, else an empty circle.
    static QLabel *matchBadge(const AIContentFilter &filter, const QString &sample);

private:
    void rebuild();
    void fitSample();

    AIFiltersModel *m_model;
    QPushButton *m_add;
    QVBoxLayout *m_rows;
    QPlainTextEdit *m_sample;
    QPointer<AIFilterEditor> m_editor;
    RunnerPane *m_gate;
};

} // namespace Pelorin
