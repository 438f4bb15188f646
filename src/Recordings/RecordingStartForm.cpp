#include "Recordings/RecordingStartForm.h"

#include "Recordings/RecordingsModel.h"
#include "Shared/TextTrim.h"

#include <QLocale>
#include <QPointer>
#include <cmath>

namespace Pelorin {

const QList<std::pair<int, QString>> &RecordingStartForm::stopChoices()
{
    static const QList<std::pair<int, QString>> choices {
        { 0, QStringLiteral("Never") },
        { 5, QStringLiteral("After 5 minutes") },
        { 15, QStringLiteral("After 15 minutes") },
        { 30, QStringLiteral("After 30 minutes") },
        { 60, QStringLiteral("After 1 hour") },
    };
    return choices;
}

RecordingStartForm::RecordingStartForm(Start start, const QDateTime &now, QObject *parent)
    : QObject(parent)
    , name(u"Recording " + QLocale().toString(now.toLocalTime(), QLocale::ShortFormat))
    , m_start(std::move(start))
{ }

bool RecordingStartForm::canStart() const
{
    return !m_starting && (captureScreen || captureMouse || captureKeyboard);
}

JSONValue RecordingStartForm::settings() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("captureKeyboard"), captureKeyboard },
        { QStringLiteral("captureMouse"), captureMouse },
        { QStringLiteral("captureScreen"), captureScreen },
        { QStringLiteral("frameRate"), JSONValue::number(frameRate) },
        { QStringLiteral("autoAnalyze"), autoAnalyze },
        { QStringLiteral("privacyMode"), privacyMode },
    };
    if (maxMinutes > 0)
        members.append({ QStringLiteral("maxDuration"), JSONValue::number(maxMinutes * 60000.0) });
    return JSONValue::object(members);
}

QString RecordingStartForm::frameRateLabel(double fps)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double rounded = std::round(fps * 10) / 10;
    const int decimals = rounded == std::trunc(rounded) ? 0 : 1;
    return locale.toString(rounded, 'f', decimals) + u" fps";
}

QCoro::Task<> RecordingStartForm::start()
{
    if (!canStart())
        co_return;
    QPointer self(this);
    m_starting = true;
    Q_EMIT changed();
    QString trimmed = trimmedHorizontally(name);
    JSONValue body = settings();
    QCoro::Task<std::optional<ShownText>> starting = m_start(std::move(trimmed), mode, std::move(body));
    const std::optional<ShownText> error = co_await starting;
    if (!self)
        co_return;
    m_error = error;
    m_starting = false;
    Q_EMIT changed();
    if (!m_error)
        Q_EMIT finished(true);
}

} // namespace Pelorin

#include "moc_RecordingStartForm.cpp"
