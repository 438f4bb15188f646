#pragma once
// The AI Models pane's registry tab: the built-in models of each provider, and the custom models
// registered in the runner with Register Model… and removal. Main thread.
#include "Settings/AI/AICustomModelSheet.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AIModelRegistryModel;
class AppModel;
class RunnerPane;
struct AICustomModel;

class AIModelRegistryTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIModelRegistryTab(AppModel &app, QWidget *parent = nullptr);

    AIModelRegistryModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *registerButton() const { return m_register; }
    // The open sheet, or none.
    AICustomModelSheet *sheet() const { return m_sheet; }
    void openSheet();
    void confirmRemove(const AICustomModel &model);

private:
    void rebuild();

    AIModelRegistryModel *m_model;
    QPushButton *m_register;
    QVBoxLayout *m_rows;
    QPointer<AICustomModelSheet> m_sheet;
    RunnerPane *m_gate;
};

} // namespace Pelorin
