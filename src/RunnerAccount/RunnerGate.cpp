#include "RunnerAccount/RunnerGate.h"

#include "AppModel/AppModel.h"
#include "RunnerAccount/RunnerDownView.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "RunnerAccount/SignInFormModel.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/KeptPage.h"
#include "Widgets/RetireView.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Pelorin {

namespace {
QWidget *connectingView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *spinner = new QProgressBar(view);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *label = new QLabel(RunnerGateModel::connectingText, view);
    label->setObjectName(QStringLiteral("connecting"));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}
} // namespace

RunnerGate::RunnerGate(AppModel &model, PageFactory page, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_page(std::move(page))
    , m_layout(new QVBoxLayout(this))
    , m_notKept(new ErrorBanner(QStringLiteral("RunnerAccount/RunnerGate.cpp")))
    // The runner's restart, stop or sign-out drops the page: its edits ask first.
    , m_kept(new KeptPage(model.edits(), EditGuard::Place::Runner, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_notKept->setObjectName(QStringLiteral("runnerSignInNotKept"));
    m_notKept->hide();
    m_layout->addWidget(m_notKept);
    connect(&model.supervisor(), &RunnerSupervisor::phaseChanged, this, &RunnerGate::update);
    connect(&model.auth(), &RunnerAuth::stateChanged, this, &RunnerGate::update);
    connect(&model.auth(), &RunnerAuth::changed, this, &RunnerGate::syncNotKept);
    // The account the hidden page was for is gone, or another one came in: it will not come back.
    connect(&model.auth(), &RunnerAuth::accountChanged, this, [this] {
        if (m_kept->page() && !m_kept->isShown())
            dropPage();
    });
    // What the ended session refused is read again once its account is back. Two turns later: the
    // pages that read again by themselves (on the event stream's resumed) have taken their failures
    // down by then, so nothing is asked twice.
    connect(&model.auth(), &RunnerAuth::sessionResumed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this,
                [this] { m_kept->retryFailures(RunnerError::unauthorized().errorDescription().text()); });
        });
    });
    m_presentation = RunnerGateModel::presentation(model.supervisor().phase(), model.auth().state());
    m_shown = build(m_presentation);
    if (m_presentation == RunnerGateModel::Presentation::Page)
        m_kept->keep(m_shown, model.auth().keptFor().account);
    m_layout->addWidget(m_shown, 1);
    syncNotKept();
}

QWidget *RunnerGate::page() const
{
    return m_kept->page();
}

void RunnerGate::syncNotKept()
{
    // Before sign-in the form says it itself.
    const auto &refusal = m_model.auth().keyringRefusal();
    const bool notKept = m_presentation == RunnerGateModel::Presentation::Page && refusal;
    if (notKept)
        m_notKept->setMessage(*refusal);
    m_notKept->setVisible(notKept);
}

void RunnerGate::update()
{
    using Presentation = RunnerGateModel::Presentation;
    const auto next = RunnerGateModel::presentation(m_model.supervisor().phase(), m_model.auth().state());
    if (next == Presentation::Page) {
        // A page is built for one account: another account's sign-in builds it afresh.
        const QString account = m_model.auth().keptFor().account;
        if (m_kept->page() && account != m_kept->account())
            dropPage();
        m_presentation = next;
        if (m_kept->isShown()) {
            syncNotKept();
            return; // the page follows its own values
        }
        // The change may come from inside the view shown (the sign-in form's own button).
        if (m_shown && m_shown != m_kept->page())
            retireView(m_shown);
        if (m_kept->page()) {
            m_shown = m_kept->page();
            m_kept->show();
        } else {
            QWidget *page = build(next);
            m_layout->addWidget(page, 1);
            m_shown = page;
            page->show();
            m_kept->keep(page, account);
        }
        syncNotKept();
        return;
    }
    if (next == m_presentation && m_shown && m_shown != m_kept->page())
        return; // each view follows its own values
    m_presentation = next;
    if (m_kept->isShown()) {
        // The change may come from inside the page (a load that the runner refused signed out):
        // hidden, it lives on below the call.
        m_kept->hide();
    } else if (m_shown) {
        retireView(m_shown);
    }
    m_shown = build(next);
    m_layout->addWidget(m_shown, 1);
    m_shown->show();
    syncNotKept();
}

void RunnerGate::dropPage()
{
    if (m_shown == m_kept->page())
        m_shown = nullptr;
    m_kept->drop();
}

QWidget *RunnerGate::build(RunnerGateModel::Presentation presentation)
{
    switch (presentation) {
    case RunnerGateModel::Presentation::Page:
        return m_page ? m_page(this) : new QWidget(this);
    case RunnerGateModel::Presentation::Connecting:
        return connectingView(this);
    case RunnerGateModel::Presentation::SignIn:
        return new RunnerSignInView(SignInFormModel::of(m_model.auth(), m_model.supervisor()), this);
    case RunnerGateModel::Presentation::RunnerDown:
        break;
    }
    return new RunnerDownView(m_model, this);
}

} // namespace Pelorin

#include "moc_RunnerGate.cpp"
