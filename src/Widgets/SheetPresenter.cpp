#include "Widgets/SheetPresenter.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <QTimer>
#include <algorithm>

namespace Pelorin {

SheetPresenter::SheetPresenter(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

void SheetPresenter::present(Sheet sheet)
{
    if (isShowing(sheet.id) || isQueued(sheet.id))
        return;
    const bool interrupts = m_showing && sheet.rank < m_showing->rank;
    enqueue(std::move(sheet));
    if (interrupts) {
        // The interrupted sheet waits at the head of its urgency and is built again when it returns.
        Sheet interrupted = *m_showing;
        closeShowing();
        m_queue.insert(std::find_if(m_queue.begin(), m_queue.end(),
                           [&](const Sheet &s) { return s.rank >= interrupted.rank; }),
            std::move(interrupted));
        Q_EMIT currentChanged();
    }
    if (!m_showing)
        showNext();
}

void SheetPresenter::enqueue(Sheet sheet)
{
    const auto after
        = std::find_if(m_queue.begin(), m_queue.end(), [&](const Sheet &s) { return s.rank > sheet.rank; });
    m_queue.insert(after, std::move(sheet));
}

void SheetPresenter::closeShowing()
{
    m_showing.reset();
    if (m_dialog) {
        // Hidden, not closed: a sheet that takes a close as the user's answer must not see one here.
        m_dialog->disconnect(this);
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_dialog = nullptr;
}

void SheetPresenter::withdraw(const QString &id)
{
    m_queue.removeIf([&](const Sheet &s) { return s.id == id; });
    if (!isShowing(id))
        return;
    closeShowing();
    Q_EMIT currentChanged();
    showNext();
}

bool SheetPresenter::isShowing(const QString &id) const
{
    return m_showing && m_showing->id == id;
}

bool SheetPresenter::isQueued(const QString &id) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const Sheet &s) { return s.id == id; });
}

void SheetPresenter::showNext()
{
    if (m_showing || m_queue.isEmpty())
        return;
    m_showing = m_queue.takeFirst();
    m_dialog = m_showing->make(m_window);
    if (!m_dialog) {
        m_showing.reset();
        showNext();
        return;
    }
    m_dialog->setWindowModality(Qt::WindowModal);
    if (auto *edit = qobject_cast<EditSheet *>(m_dialog.data())) {
        if (EditGuard *guard = EditGuard::of(m_window))
            edit->guardEdits(*guard, m_showing->place ? m_showing->place.data() : nullptr);
    }
    connect(m_dialog, &QDialog::finished, this, [this] {
        auto dismissed = m_showing ? m_showing->dismissed : nullptr;
        m_showing.reset();
        if (m_dialog) {
            m_dialog->disconnect(this);
            m_dialog->deleteLater();
        }
        m_dialog = nullptr;
        if (dismissed)
            dismissed();
        Q_EMIT currentChanged();
        // The next sheet waits for the closing one to leave the screen.
        QTimer::singleShot(0, this, &SheetPresenter::showNext);
    });
    // A sheet whose content deletes it leaves without an answer: the line moves on, nothing is dismissed.
    connect(m_dialog, &QObject::destroyed, this, [this] {
        m_showing.reset();
        m_dialog = nullptr;
        Q_EMIT currentChanged();
        QTimer::singleShot(0, this, &SheetPresenter::showNext);
    });
    m_dialog->open();
    Q_EMIT currentChanged();
}

} // namespace Pelorin

#include "moc_SheetPresenter.cpp"
