#pragma once
// Wraps a runner-backed page: the page is built only while the runner runs and the account is
// signed in; otherwise the gate shows the runner-down view, "Connecting to runner…" or the sign-in
// form. The page is dropped when the gate leaves it and built anew when it comes back, or when
// another account signs in (a page and what it keeps belong to one account). Above the
// page, a banner says when the keyring did not keep the session (it lasts this launch only).
#include "RunnerAccount/RunnerGateModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;

class RunnerGate : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(QWidget *parent)>;
    RunnerGate(AppModel &model, PageFactory page, QWidget *parent = nullptr);

    RunnerGateModel::Presentation presentation() const { return m_presentation; }
    QWidget *shown() const { return m_shown; }
    ErrorBanner *notKeptBanner() const { return m_notKept; }

private:
    void update();
    void syncNotKept();
    QWidget *build(RunnerGateModel::Presentation presentation);

    AppModel &m_model;
    PageFactory m_page;
    QVBoxLayout *m_layout = nullptr;
    ErrorBanner *m_notKept = nullptr;
    QPointer<QWidget> m_shown;
    RunnerGateModel::Presentation m_presentation = RunnerGateModel::Presentation::RunnerDown;
    QString m_account; // whose page m_shown is
};

} // namespace Pelorin
