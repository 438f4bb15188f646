/*
 * Keeps the approval sheets and notices of one window in step with two queues, one for desktop
 * actions and one for workflow confirmations. Each modifier listens to its center, compares the
 * item due on screen with the id it last presented, and tells the SheetPresenter what to show and
 * what to take away. Notices appear in a message box, and closing that box clears the notice in
 * the center.
 */
#include "Approvals/ConfirmationsModifiers.h"

#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/DesktopConfirmationView.h"
#include "Approvals/WFConfirmationSheet.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "Widgets/SheetPresenter.h"

#include <QMessageBox>

namespace Pelorin {

namespace {

// A window-modal alert whose every way out clears the notice.
QMessageBox *alert(QWidget *window, const QString &title, const QString &text, std::function<void()> clear)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText); // the notice names what the runner asked for
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [clear = std::move(clear)] { clear(); });
    // show() doesn't wait for an answer. The box deletes itself once closed, so a caller may not
    // count on the returned pointer after that.
    box->show();
    return box;
}

} // namespace

DesktopConfirmationsModifier::DesktopConfirmationsModifier(
    SheetPresenter &presenter, DesktopConfirmationCenter &center, Clock &clock, QWidget *window)
    : QObject(window)
    , m_presenter(presenter)
    , m_center(center)
    , m_clock(clock)
    , m_window(window)
{
    connect(&center, &DesktopConfirmationCenter::pendingChanged, this, &DesktopConfirmationsModifier::update);
    connect(
        &center, &DesktopConfirmationCenter::noticeChanged, this, &DesktopConfirmationsModifier::updateAlert);
    // Items may already be pending when the modifier is made, and no signal would announce them.
    update();
}

void DesktopConfirmationsModifier::update()
{
    const auto &pending = m_center.pending();
    const std::optional<QString> first
        = pending.isEmpty() ? std::nullopt : std::optional(pending.first().token);
    // Only a change of the first item matters. With A showing, B joining behind it does nothing;
    // once A leaves, B is presented and A withdrawn; when B leaves too, there is just a
    // withdrawal.
    if (first != m_shownToken) {
        // The new token is stored before the presenter is called, so an update() arriving during
        // those calls finds nothing left to do.
        const std::optional<QString> previous = std::exchange(m_shownToken, first);
        if (first) {
            DesktopConfirmationCenter *center = &m_center;
            Clock *clock = &m_clock;
            // The factory keeps its own copy of the item, so it doesn't depend on the queue's list
            // at the time the sheet is made.
            const DesktopConfirmation item = pending.first();
            SheetPresenter::Sheet sheet;
            sheet.id = u"desktop-approval:" + *first;
            sheet.rank = SheetPresenter::DesktopApproval;
            sheet.make = [center, clock, item](QWidget *window) -> QDialog * {
                return new DesktopConfirmationView(*center, item, *clock, window);
            };
            m_presenter.present(std::move(sheet));
        }
        // The next item waits behind the one leaving, so the sheet never blinks to another one.
        if (previous)
            m_presenter.withdraw(u"desktop-approval:" + *previous);
    }
    updateAlert();
}

void DesktopConfirmationsModifier::updateAlert()
{
    // A notice waits while desktop items are pending. That is why update() ends by coming here:
    // the queue running empty can be what lets the notice show.
    const bool wanted = m_center.notice() && m_center.pending().isEmpty();
    if (wanted && !m_alert) {
        // The box belongs to the window and may outlast the center, so closing it must test the
        // center first.
        QPointer center(&m_center);
        m_alert = alert(m_window, tr("Desktop action"), *m_center.notice(), [center] {
            if (center)
                center->setNotice(std::nullopt);
        });
    } else if (m_alert && wanted) {
        // An alert already open takes the new text, so a second box isn't stacked on it. When no
        // alert is wanted, neither branch runs and an open one stays until the user closes it.
        m_alert->setText(*m_center.notice());
    }
}

WorkflowConfirmationsModifier::WorkflowConfirmationsModifier(
    SheetPresenter &presenter, WorkflowConfirmationCenter &center, ApprovalHost &host, QWidget *window)
    : QObject(window)
    , m_presenter(presenter)
    , m_center(center)
    , m_host(host)
    , m_window(window)
{
    // Both signals lead to update(), which returns early when the presented id is the same, so
    // getting both for one change does no harm.
    connect(&center, &WorkflowConfirmationCenter::presentedIDChanged, this,
        &WorkflowConfirmationsModifier::update);
    connect(
        &center, &WorkflowConfirmationCenter::pendingChanged, this, &WorkflowConfirmationsModifier::update);
    connect(&center, &WorkflowConfirmationCenter::noticeChanged, this,
        &WorkflowConfirmationsModifier::updateAlert);
    update();
}

void WorkflowConfirmationsModifier::update()
{
    // Here the center decides which item is presented, rather than the first in the queue being
    // taken.
    const auto presented = m_center.presented();
    const std::optional<QString> id = presented ? std::optional(presented->id()) : std::nullopt;
    if (id == m_shownID)
        return;
    const std::optional<QString> previous = std::exchange(m_shownID, id);
    if (presented) {
        WorkflowConfirmationCenter *center = &m_center;
        ApprovalHost *host = &m_host;
        const WFPendingConfirmation item = *presented;
        // Counted when the sheet is presented. Later arrivals leave the id as it is, so update()
        // returns before reaching this line and the captured number stays.
        const qsizetype queueCount = m_center.pending().size();
        SheetPresenter::Sheet sheet;
        sheet.id = u"workflow-approval:" + *id;
        sheet.rank = SheetPresenter::WorkflowApproval;
        sheet.make = [center, host, item, queueCount](QWidget *window) -> QDialog * {
            return new WFConfirmationSheet(*center, *host, item, queueCount, window);
        };
        m_presenter.present(std::move(sheet));
    }
    // Withdrawn after the new sheet is queued, in the same order as for desktop items.
    if (previous)
        m_presenter.withdraw(u"workflow-approval:" + *previous);
}

void WorkflowConfirmationsModifier::updateAlert()
{
    // Unlike the desktop notice, this one doesn't wait for the queue to empty.
    if (m_center.notice() && !m_alert) {
        QPointer center(&m_center);
        m_alert = alert(m_window, tr("Confirmation expired"), *m_center.notice(), [center] {
            if (center)
                center->setNotice(std::nullopt);
        });
    }
}

} // namespace Pelorin

#include "moc_ConfirmationsModifiers.cpp"
