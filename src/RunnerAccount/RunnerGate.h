#pragma once
// Wraps a runner-backed page: the page is built only while the runner runs and the account is
// signed in; otherwise the gate shows the runner-down view, "Connecting to runner…" or the sign-in
// form. The page is dropped when the gate leaves it and built anew when it comes back.
#include "RunnerAccount/RunnerGateModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace Pelorin {

class RunnerGate : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(QWidget *parent)>;
    RunnerGate(AppModel &model, PageFactory page, QWidget *parent = nullptr);

    RunnerGateModel::Presentation presentation() const { return m_presentation; }
    QWidget *shown() const { return m_shown; }

private:
    void update();
    QWidget *build(RunnerGateModel::Presentation presentation);

    AppModel &m_model;
    PageFactory m_page;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_shown;
    RunnerGateModel::Presentation m_presentation = RunnerGateModel::Presentation::RunnerDown;
};

} // namespace Pelorin
