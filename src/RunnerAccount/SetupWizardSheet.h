#pragma once
// The first-run wizard over the main window: a header with the position and progress dots, then
// the current step. Escape and the close button leave it open; its steps move it on.
#include "RunnerAccount/AccountStandIns.h"
#include "RunnerAccount/SetupWizardModel.h"

#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace Pelorin {

class SetupWizardSheet : public AccountSheet
{
public:
    SetupWizardSheet(QWidget *window, SetupWizardModel &model);

    QWidget *stepView() const { return m_content; }

private:
    void update();
    QWidget *build(SetupWizardModel::Step step);
    QWidget *doneStep();

    SetupWizardModel &m_model;
    QLabel *m_position = nullptr;
    QWidget *m_dots = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPointer<QWidget> m_content;
    std::optional<SetupWizardModel::Step> m_shown;
};

} // namespace Pelorin
