/*
 * Holds at most one page and moves it between shown, hidden and gone. keep takes a page the gate
 * already shows; hide puts away the sheets, then the page, noting the focus of each; show plays
 * that back, page first; drop forgets it all and retires the page. When the guard's place is left,
 * a hidden page drops at once, while a shown one is marked and the next hide drops it. The page is
 * a QPointer, so one deleted elsewhere counts as none.
 */
#include "Widgets/KeptPage.h"

#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/RetireView.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

namespace Pelorin {

KeptPage::KeptPage(EditGuard &edits, EditGuard::Place place, QWidget *gate)
    : QObject(gate)
    , m_edits(edits)
{
    // The gate's way out drops its page: its edits ask first.
    edits.addPlace(place, gate);
    connect(&edits, &EditGuard::placeLeft, this, [this, place](EditGuard::Place left) {
        if (left != place || !m_page)
            return;
        if (m_shown)
            m_dropOnLeave = true; // once the gate leaves it
        else
            drop();
    });
}

void KeptPage::keep(QWidget *page, QString account)
{
    // Keeping the same page again doesn't drop it: it only renews the account and calls off a
    // waiting drop.
    if (m_page && m_page != page)
        drop();
    m_page = page;
    m_account = std::move(account);
    m_shown = true;
    m_dropOnLeave = false;
}

void KeptPage::hide()
{
    if (!m_page || !m_shown)
        return;
    if (m_dropOnLeave) {
        drop();
        return;
    }
    m_shown = false;
    QWidget *focus = m_page->window()->focusWidget();
    // The window's focus may lie outside the page, and then there is nothing to give back.
    m_focus = focus && m_page->isAncestorOf(focus) ? focus : nullptr;
    // The page's sheets are windows of their own: its children, and those the window's presenter
    // shows for it (held with the guard in the page's place).
    QList<QWidget *> sheets;
    for (QWidget *child : m_page->findChildren<QWidget *>()) {
        if (child->isWindow() && child->isVisible())
            sheets.append(child);
    }
    // A sheet that is the page's child and also held by the guard turns up in both searches, hence
    // the check for duplicates.
    for (QObject *owner : m_edits.held(EditGuard::Scope::within(m_page))) {
        auto *sheet = qobject_cast<QWidget *>(owner);
        if (sheet && sheet->isWindow() && sheet->isVisible() && !sheets.contains(sheet))
            sheets.append(sheet);
    }
    m_hiddenSheets.clear();
    for (QWidget *sheet : std::as_const(sheets)) {
        m_hiddenSheets.append(std::pair(QPointer(sheet), QPointer(sheet->focusWidget())));
        sheet->hide();
    }
    m_page->hide();
}

void KeptPage::show()
{
    if (!m_page || m_shown)
        return;
    m_shown = true;
    m_page->show();
    if (m_focus)
        m_focus->setFocus();
    m_focus = nullptr;
    // Emptied before any sheet shows, as showing and focusing run other code, which could come
    // back to hide and fill the list anew.
    const auto sheets = std::exchange(m_hiddenSheets, {});
    for (const auto &[sheet, focus] : sheets) {
        if (!sheet)
            continue;
        sheet->show();
        if (focus)
            focus->setFocus();
    }
}

void KeptPage::drop()
{
    m_dropOnLeave = false;
    m_focus = nullptr;
    m_shown = false;
    // Let go of before the page is retired, so page() is already null for whatever that sets off.
    QWidget *page = std::exchange(m_page, nullptr);
    m_account.clear();
    // The sheets the window's presenter showed for the page go with it, as those it holds do.
    for (const auto &[sheet, focus] : std::exchange(m_hiddenSheets, {})) {
        // If the page was deleted elsewhere, page is null here and each sheet still alive is
        // deleted.
        if (sheet && !(page && page->isAncestorOf(sheet)))
            sheet->deleteLater();
    }
    retireView(page);
}

void KeptPage::retryFailures(QStringView cause)
{
    if (!m_page || !m_shown || !m_page->isVisible())
        return;
    QList<QWidget *> roots { m_page };
    for (QObject *owner : m_edits.held(EditGuard::Scope::within(m_page))) {
        auto *sheet = qobject_cast<QWidget *>(owner);
        // Sheets inside the page are left out: the search from the page reaches them, and a second
        // root would run their retries twice.
        if (sheet && sheet->isWindow() && !m_page->isAncestorOf(sheet))
            roots.append(sheet);
    }
    // Collected first: a retry changes what shows.
    QList<std::function<void()>> retries;
    for (QWidget *root : std::as_const(roots)) {
        for (ErrorBanner *banner : root->findChildren<ErrorBanner *>()) {
            // A banner whose button is hidden offers no retry, so it is passed over even if its
            // message matches.
            if (banner->isVisible() && banner->retryButton()->isVisibleTo(banner)
                && banner->message().contains(cause))
                retries.append([banner = QPointer(banner)] {
                    // An earlier retry may have deleted this banner, so it is looked at again just
                    // before its turn.
                    if (banner)
                        banner->retry();
                });
        }
        for (EmptyState *view : root->findChildren<EmptyState *>()) {
            if (view->isVisible() && view->saysFailure() && view->actionButton()->isVisibleTo(view)
                && view->message().contains(cause))
                retries.append([view = QPointer(view)] {
                    if (view)
                        view->runAction();
                });
        }
    }
    for (const std::function<void()> &retry : std::as_const(retries))
        retry();
}

} // namespace Pelorin
