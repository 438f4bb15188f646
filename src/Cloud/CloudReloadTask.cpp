/*
 * Show and hide events, cloud version changes, input changes and refreshes all end in sync(),
 * which starts a load only if the page is on screen and the identity differs from the last one
 * started.
 */
#include "Cloud/CloudReloadTask.h"

#include "AppModel/AppModel.h"

#include <QEvent>

namespace Pelorin {

CloudReloadTask::CloudReloadTask(
    AppModel &app, std::function<QString()> inputs, Load load, bool counted, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_inputs(std::move(inputs))
    , m_load(std::move(load))
    , m_counted(counted)
{
    connect(&app, &AppModel::cloudVersionChanged, this, &CloudReloadTask::sync);
}

QString CloudReloadTask::identity() const
{
    QStringList parts;
    if (m_inputs)
        parts.append(m_inputs());
    parts.append(QString::number(m_app.cloudVersion()));
    if (m_counted)
        parts.append(QString::number(m_tick));
    return parts.join(u'-');
}

void CloudReloadTask::follow(QObject *page)
{
    page->installEventFilter(this);
}

bool CloudReloadTask::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        appeared();
    else if (event->type() == QEvent::Hide)
        disappeared();
    return QObject::eventFilter(watched, event);
}

void CloudReloadTask::appeared()
{
    m_onScreen = true;
    m_running.clear();
    sync();
}

void CloudReloadTask::disappeared()
{
    m_onScreen = false;
    m_running.clear();
    m_task.cancel();
}

void CloudReloadTask::refresh()
{
    if (!m_counted) {
        // Without a counter the identity stays the same, so sync() would skip the reload.
        // identity() always contains the version and is never empty, so a cleared value always
        // differs.
        m_running.clear();
        sync();
        return;
    }
    ++m_tick;
    Q_EMIT tickChanged();
    sync();
}

void CloudReloadTask::sync()
{
    if (!m_onScreen)
        return;
    const QString next = identity();
    // m_running keeps its value after a load ends, so a finished load is not repeated either.
    if (next == m_running)
        return;
    m_running = next;
    m_task.start(m_load);
}

} // namespace Pelorin

#include "moc_CloudReloadTask.cpp"
