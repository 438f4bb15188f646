#pragma once
// Wraps a runner-backed page: the page is built once the runner runs and the account is signed
// in; otherwise the gate shows the runner-down view, "Connecting to runner…" or the sign-in form.
// While the gate shows one of those, the page is hidden, never deleted, with its open sheets, the
// text in them and the field that had the focus: the runner coming back, or the same account
// signing in again, shows them as they were. The page goes (and is built afresh) only when another
// account signs in (a page and what it keeps belong to one account), the account is gone, or the
// user agreed to a way out of the runner's places (restart, stop, sign-out: the edit guard asked
// first). The keeping is the account gates' one kit (Widgets/KeptPage.h). Above the page, a banner
// says when the keyring did not keep the session (it lasts this launch only).
#include "RunnerAccount/RunnerGateModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;
class KeptPage;

class RunnerGate : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(QWidget *parent)>;
    RunnerGate(AppModel &model, PageFactory page, QWidget *parent = nullptr);

    RunnerGateModel::Presentation presentation() const { return m_presentation; }
    QWidget *shown() const { return m_shown; }
    // The page, shown or hidden; none before it was first built or after it went.
    QWidget *page() const;
    ErrorBanner *notKeptBanner() const { return m_notKept; }

private:
    void update();
    void syncNotKept();
    QWidget *build(RunnerGateModel::Presentation presentation);
    void dropPage();

    AppModel &m_model;
    PageFactory m_page;
    QVBoxLayout *m_layout = nullptr;
    ErrorBanner *m_notKept = nullptr;
    QPointer<QWidget> m_shown;
    KeptPage *m_kept; // the page, shown or hidden
    RunnerGateModel::Presentation m_presentation = RunnerGateModel::Presentation::RunnerDown;
};

} // namespace Pelorin
