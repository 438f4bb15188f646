#include "RunnerAccount/RunnerGate.h"

#include "AppModel/AppModel.h"
#include "RunnerAccount/RunnerDownView.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "RunnerAccount/SignInFormModel.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/RetireView.h"

#include <QLabel>
#include <QProgressBar>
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
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_notKept->setObjectName(QStringLiteral("runnerSignInNotKept"));
    m_notKept->hide();
    // The runner's restart, stop or sign-out drops the page: its edits ask first.
    model.edits().addPlace(EditGuard::Place::Runner, this);
    m_layout->addWidget(m_notKept);
    connect(&model.supervisor(), &RunnerSupervisor::phaseChanged, this, &RunnerGate::update);
    connect(&model.auth(), &RunnerAuth::stateChanged, this, &RunnerGate::update);
    connect(&model.auth(), &RunnerAuth::changed, this, &RunnerGate::syncNotKept);
    // The user let the page's edits go with the way out (or it held none): the page goes with it.
    connect(&model.edits(), &EditGuard::placeLeft, this, [this](EditGuard::Place place) {
        if (place != EditGuard::Place::Runner || !m_kept)
            return;
        if (m_shown == m_kept)
            m_dropOnLeave = true; // once the gate leaves it
        else
            dropPage();
    });
    // The account the hidden page was for is gone, or another one came in: it will not come back.
    connect(&model.auth(), &RunnerAuth::accountChanged, this, [this] {
        if (m_kept && m_shown != m_kept)
            dropPage();
    });
    m_presentation = RunnerGateModel::presentation(model.supervisor().phase(), model.auth().state());
    m_shown = build(m_presentation);
    if (m_presentation == RunnerGateModel::Presentation::Page) {
        m_kept = m_shown;
        m_account = model.auth().keptFor().account;
    }
    m_layout->addWidget(m_shown, 1);
    syncNotKept();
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
        if (m_kept && account != m_account)
            dropPage();
        m_presentation = next;
        if (m_kept && m_shown == m_kept) {
            syncNotKept();
            return; // the page follows its own values
        }
        // The change may come from inside the view shown (the sign-in form's own button).
        if (m_shown && m_shown != m_kept)
            retireView(m_shown);
        if (m_kept) {
            showPage();
        } else {
            m_kept = build(next);
            m_account = account;
            m_layout->addWidget(m_kept, 1);
            m_shown = m_kept;
            m_kept->show();
        }
        syncNotKept();
        return;
    }
    if (next == m_presentation && m_shown && m_shown != m_kept)
        return; // each view follows its own values
    m_presentation = next;
    if (m_kept && m_shown == m_kept) {
        // The change may come from inside the page (a load that the runner refused signed out):
        // hidden, it lives on below the call.
        if (m_dropOnLeave)
            dropPage();
        else
            hidePage();
    } else if (m_shown) {
        retireView(m_shown);
    }
    m_shown = build(next);
    m_layout->addWidget(m_shown, 1);
    m_shown->show();
    syncNotKept();
}

void RunnerGate::hidePage()
{
    QWidget *focus = m_kept->window()->focusWidget();
    m_focus = focus && m_kept->isAncestorOf(focus) ? focus : nullptr;
    // The page's sheets are windows of their own: its children, and those the window's presenter
    // shows for it (held with the guard in the page's place).
    QList<QWidget *> sheets;
    for (QWidget *child : m_kept->findChildren<QWidget *>()) {
        if (child->isWindow() && child->isVisible())
            sheets.append(child);
    }
    for (QObject *owner : m_model.edits().held(EditGuard::Scope::within(m_kept))) {
        auto *sheet = qobject_cast<QWidget *>(owner);
        if (sheet && sheet->isWindow() && sheet->isVisible() && !sheets.contains(sheet))
            sheets.append(sheet);
    }
    m_hiddenSheets.clear();
    for (QWidget *sheet : std::as_const(sheets)) {
        m_hiddenSheets.append(std::pair(QPointer(sheet), QPointer(sheet->focusWidget())));
        sheet->hide();
    }
    m_kept->hide();
}

void RunnerGate::showPage()
{
    m_shown = m_kept;
    m_kept->show();
    if (m_focus)
        m_focus->setFocus();
    m_focus = nullptr;
    // In the order they opened: a sheet over a sheet comes back over it.
    const auto sheets = std::exchange(m_hiddenSheets, {});
    for (const auto &[sheet, focus] : sheets) {
        if (!sheet)
            continue;
        sheet->show();
        if (focus)
            focus->setFocus();
    }
}

void RunnerGate::dropPage()
{
    m_dropOnLeave = false;
    m_focus = nullptr;
    // The sheets the window's presenter showed for the page go with it, as those it holds do.
    for (const auto &[sheet, focus] : std::exchange(m_hiddenSheets, {})) {
        if (sheet && !m_kept->isAncestorOf(sheet))
            sheet->deleteLater();
    }
    if (m_shown == m_kept)
        m_shown = nullptr;
    retireView(m_kept);
    m_kept = nullptr;
    m_account.clear();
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
