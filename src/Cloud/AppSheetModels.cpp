/*
 * Turns what is typed in the two app sheets into create, update and sample-data requests and
 * reports progress through `changed`. Both models follow one path: a public call checks its guard,
 * sets a busy flag, emits, and detaches a static coroutine that works from its own arguments.
 * After the wait the coroutine tests its QPointer before touching the model, since the sheet may
 * be gone by then. The AppModel is a plain pointer used after the wait too, so it has to outlive
 * the requests.
 */
#include "Cloud/AppSheetModels.h"

#include "AppModel/AppModel.h"
#include "Cloud/AppTable.h"
#include "Cloud/CloudAppDetailModel.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/TaskRunner.h"

#include <cmath>

namespace Pelorin {

QString hexString(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("#000000");
    const QColor rgb = color.toRgb();
    // Rounding keeps the round trip through QColor exact: 0x39 is 57, held as about 0.2235, and a
    // product slightly under 57 would become 56 if it were cut off.
    const auto byte = [](float component) { return int(std::round(double(component) * 255)); };
    return QString::asprintf("#%02x%02x%02x", byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()));
}

// ---- Create -------------------------------------------------------------------------------------

CreateAppSheetModel::CreateAppSheetModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    // The sheet outlives an ended session, hidden in its gate: a new session starts without the
    // message of the old one.
    connect(&app.cloud(), &CloudSession::stateChanged, this, [this] {
        // The message stays while nobody is signed in and goes once a user is present; with no
        // message there is nothing to emit.
        if (m_app.cloud().user() && m_error && !m_saving) {
            m_error.reset();
            Q_EMIT changed();
        }
    });
}

CreateAppRequest CreateAppSheetModel::request() const
{
    CreateAppRequest request;
    request.name = trimmedHorizontally(name);
    request.environment = environment;
    const QString address = trimmedHorizontally(url);
    if (!address.isEmpty())
        request.url = address;
    return request;
}

void CreateAppSheetModel::create()
{
    // canCreate() says nothing about an earlier success, so m_created is what stops a second app
    // from the same sheet.
    if (!canCreate() || m_created)
        return;
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    // request() is evaluated here, so typing during the wait does not alter what is sent.
    detach(runCreate(this, &m_app, request()));
}

QCoro::Task<> CreateAppSheetModel::runCreate(
    QPointer<CreateAppSheetModel> self, AppModel *app, CreateAppRequest request)
{
    // The key is the asking user's: another user signed in before the answer never sees it.
    const QString asker = app->cloud().user() ? app->cloud().user()->id.wire() : QString();
    CloudClient client = app->cloud().client();
    auto reply = co_await client.createApp(std::move(request));
    // Done before any look at `self`: the app exists now, so the cloud pages must reload even if
    // the sheet is gone.
    if (reply)
        app->setCloudVersion(app->cloudVersion() + 1);
    const std::optional<ShownText> message
        = reply ? std::nullopt : std::optional(app->cloudErrorHandler(reply.error()));
    // Read again after the wait, because the session may have ended or changed hands meanwhile.
    const auto user = app->cloud().user();
    if (reply && (!self || !user || user->id != asker)) {
        // The only copy of the key: it waits for the one who asked, on the app's page.
        RotatedIngestKeys::of(*app).keep(asker, reply->app.id.wire(), reply->ingestKey);
        if (self) {
            // m_created stays empty on this path, so the form remains with this message and no
            // ready view appears.
            self->m_error = RotatedIngestKeys::createdForAnotherUser();
            self->m_saving = false;
            Q_EMIT self->changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Set before `changed` is emitted: the sheet builds its ready page from this value during that
    // signal.
    if (reply)
        self->m_created = std::move(*reply);
    self->m_error = message;
    self->m_saving = false;
    Q_EMIT self->changed();
}

void CreateAppSheetModel::fillWithSampleData()
{
    // Needs a created app for its id, and runs neither twice at once nor after the sheet has
    // reported its outcome.
    if (!m_created || m_seeding || m_finished)
        return;
    m_seeding = true;
    Q_EMIT changed();
    detach(runSample(this, &m_app, m_created->app.id.wire()));
}

QCoro::Task<> CreateAppSheetModel::runSample(QPointer<CreateAppSheetModel> self, AppModel *app, QString appId)
{
    CloudClient client = app->cloud().client();
    // The count and any failure are not shown: the sheet closes either way.
    co_await client.generateSampleData(std::move(appId));
    if (!self)
        co_return;
    self->m_seeding = false;
    Q_EMIT self->changed();
    // close() is not blocked by seeding, so the outcome may already be reported; m_finished then
    // makes this call do nothing.
    self->finish();
}

void CreateAppSheetModel::close()
{
    if (canClose())
        finish();
}

void CreateAppSheetModel::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that calls close() again cannot cause a second report.
    m_finished = true;
    Q_EMIT finished(m_created);
}

// ---- Edit ---------------------------------------------------------------------------------------

EditAppSheetModel::EditAppSheetModel(AppModel &app, MonitoredApp stored, QColor accent, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_stored(std::move(stored))
{
    name = m_stored.name.wire();
    environment = m_stored.environment;
    url = m_stored.url.value_or(Outside()).wire();
    const QColor parsed = appColor(m_stored.color);
    if (parsed.isValid()) {
        m_color = parsed;
        // Built from the parsed colour, not copied from the stored text, so a spelling that
        // hexString() would write differently does not count as an edit.
        m_storedHex = hexString(parsed);
    } else {
        // m_storedHex stays empty here, which makes request() go by m_picked alone.
        m_color = accent.isValid() ? accent.toRgb() : QColor(Qt::black);
    }
}

const QStringList &EditAppSheetModel::swatches()
{
    static const QStringList colors { QStringLiteral("#3987e5"), QStringLiteral("#d95926"),
        QStringLiteral("#199e70"), QStringLiteral("#c98500"), QStringLiteral("#d55181"),
        QStringLiteral("#008300"), QStringLiteral("#9085e9"), QStringLiteral("#e66767") };
    return colors;
}

void EditAppSheetModel::pickColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_color = color.toRgb();
    // The hex text has no alpha, so the colour held here drops it as well and matches what is
    // sent.
    m_color.setAlphaF(1);
    m_picked = true;
    Q_EMIT changed();
}

UpdateAppRequest EditAppSheetModel::request() const
{
    UpdateAppRequest request;
    if (name != m_stored.name.wire())
        request.name = trimmedHorizontally(name);
    if (environment != m_stored.environment)
        request.environment = environment;
    const QString address = trimmedHorizontally(url);
    // Trimmed before comparing, so blanks typed around an unchanged address send nothing. An
    // emptied field becomes Cleared, which keeps "remove it" apart from an unset url, "leave it
    // alone".
    if (address != m_stored.url.value_or(Outside()).wire()) {
        if (address.isEmpty())
            request.url = UpdateAppRequest::Cleared {};
        else
            request.url = address;
    }
    const QString hex = hexString(m_color);
    // With "#3987e5" stored, picking "#d95926" and then "#3987e5" again sends no colour. Without a
    // stored hex, a pick is sent even if it equals the accent shown at first.
    if (m_storedHex ? hex != *m_storedHex : m_picked)
        request.color = hex;
    return request;
}

void EditAppSheetModel::save()
{
    if (!canSave())
        return;
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    detach(runSave(this, &m_app, m_stored.id.wire(), request()));
}

QCoro::Task<> EditAppSheetModel::runSave(
    QPointer<EditAppSheetModel> self, AppModel *app, QString id, UpdateAppRequest request)
{
    CloudClient client = app->cloud().client();
    auto reply = co_await client.updateApp(std::move(id), std::move(request));
    const std::optional<ShownText> message
        = reply ? std::nullopt : std::optional(app->cloudErrorHandler(reply.error()));
    if (!self)
        co_return;
    self->m_saving = false;
    self->m_error = message;
    Q_EMIT self->changed();
    // Comes last because the sheet closes on it; `reply` lives in the coroutine, so the reference
    // holds while the slots run.
    if (reply)
        Q_EMIT self->saved(*reply);
}

} // namespace Pelorin

#include "moc_AppSheetModels.cpp"
