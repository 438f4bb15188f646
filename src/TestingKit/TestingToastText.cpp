/*
 * Holds one optional text and the wait that ends it: show() sets and announces the text and starts
 * the wait, and clear() or the elapsed wait removes it and announces again.
 */
#include "TestingKit/TestingToastText.h"

#include <QPointer>

namespace Pelorin {

TestingToastText::TestingToastText(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void TestingToastText::show(const ShownText &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    m_wait.start([this, text](CancellationToken cancel) { return wait(text, cancel); });
}

void TestingToastText::clear()
{
    m_wait.cancel();
    if (!m_text)
        return;
    m_text.reset();
    Q_EMIT textChanged();
}

QCoro::Task<> TestingToastText::wait(ShownText text, CancellationToken cancel)
{
    // The object may be destroyed during the sleep, so self is tested before a member is read.
    QPointer self(this);
    const bool elapsed = co_await m_clock.sleep(shownFor, cancel);
    if (!self || !elapsed || m_text != text)
        co_return;
    m_text.reset();
    Q_EMIT textChanged();
}

} // namespace Pelorin
