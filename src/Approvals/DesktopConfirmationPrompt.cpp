/*
 * Puts the state rules of the desktop approval sheet behind plain getters and two answers. Arming,
 * the countdown and the queue count are worked out here, while the answer itself is handed to the
 * center by resolve(), whose progress comes back through resolvingChanged and is passed on as
 * busyChanged. The center is held weakly, so most paths test it first.
 */
#include "Approvals/DesktopConfirmationPrompt.h"

#include "Approvals/DesktopConfirmationCenter.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/CountedWords.h"
#include "Shared/Graphemes.h"

#include <cmath>

namespace Pelorin {

DesktopConfirmationPrompt::DesktopConfirmationPrompt(
    DesktopConfirmationCenter &center, DesktopConfirmation confirmation, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_center(&center)
    , m_confirmation(std::move(confirmation))
    , m_clock(clock)
{
    connect(
        &center, &DesktopConfirmationCenter::resolvingChanged, this, &DesktopConfirmationPrompt::busyChanged);
    // An error left by an earlier answer would otherwise show on this new request.
    center.setLastError(std::nullopt);
    m_showParams = m_confirmation.isRisky();
    m_arming.start([this](CancellationToken cancel) { return arm(cancel); });
}

QCoro::Task<> DesktopConfirmationPrompt::arm(CancellationToken cancel)
{
    // The prompt may be destroyed during the sleep, so no member may be touched before this
    // pointer is tested.
    QPointer self(this);
    co_await m_clock.sleep(armingDelay, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    m_armed = true;
    Q_EMIT armedChanged();
}

// Precondition: the center still exists. Unlike queued() and busy(), nothing is checked here.
DesktopConfirmationCenter &DesktopConfirmationPrompt::center() const
{
    return *m_center;
}

qsizetype DesktopConfirmationPrompt::queued() const
{
    // The request on screen is itself pending, so three pending give 2; an empty queue gives 0,
    // not -1.
    return m_center ? std::max<qsizetype>(m_center->pending().size() - 1, 0) : 0;
}

bool DesktopConfirmationPrompt::busy() const
{
    // True only for this prompt's own token; an answer to another request does not count.
    return m_center && m_center->resolving() == m_confirmation.token;
}

void DesktopConfirmationPrompt::setShowParams(bool show)
{
    if (assignIfChanged(m_showParams, show))
        Q_EMIT showParamsChanged();
}

double DesktopConfirmationPrompt::remaining() const
{
    const double left
        = double(m_clock.now().msecsTo(m_confirmation.createdAt.addSecs(qint64(countdownTotal)))) / 1000;
    return std::isfinite(left) && left > 0 ? left : 0;
}

QString DesktopConfirmationPrompt::countdownText() const
{
    // Rounded before the split, so 59.7 s reads 1:00 and never 0:60.
    const qint64 seconds = qint64(std::round(remaining()));
    return QStringLiteral("Denied automatically in %1:%2")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool DesktopConfirmationPrompt::hasParams() const
{
    return m_confirmation.params.isObject() && m_confirmation.params.count() > 0;
}

QString DesktopConfirmationPrompt::paramsText() const
{
    return hasParams() ? paramsText(m_confirmation.params) : QString();
}

QString DesktopConfirmationPrompt::paramsText(const JSONValue &params)
{
    return QString::fromUtf8(
        params.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted).value_or(QByteArray()));
}

void DesktopConfirmationPrompt::allow()
{
    // Checked again here, so the rule holds whatever state the button is in.
    if (!m_armed || busy() || !m_center)
        return;
    detach(m_center->resolve(m_confirmation, true));
}

void DesktopConfirmationPrompt::deny()
{
    if (busy() || !m_center)
        return;
    detach(m_center->resolve(m_confirmation, false));
}

QString DesktopConfirmationPrompt::measure(const QString &text)
{
    const qsizetype characters = graphemeCount(text);
    // A trailing newline counts as one more line: "ls\n" measures 3 characters and 2 lines.
    const qsizetype lines = text.count(u'\n') + 1;
    QString out = QString::number(characters)
        + (characters == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
    if (lines >= 2)
        out += QStringLiteral(" · ") + counted(lines, u"line", u"lines");
    return out;
}

} // namespace Pelorin

#include "moc_DesktopConfirmationPrompt.cpp"
