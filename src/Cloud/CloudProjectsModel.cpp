/*
 * Runs the project list's loads, creations and deletions as coroutines over a shared store. The
 * start methods detach the work, and the outcome returns through signals, the form error or the
 * action error slot. Each coroutine holds its own reference to the store, and those that touch the
 * model after waiting check first that it still exists.
 */
#include "Cloud/CloudProjectsModel.h"

#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "Cloud/CloudAccountLoads.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/ProjectsStore.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

const ShownText CloudProjectsModel::deleteFailedTitle = ShownText::ours(u"Couldn't delete the project"_s);

// The last reference may be released by a coroutine that the store has just resumed, so the
// deleter leaves the destruction to the event loop.
CloudProjectsModel::CloudProjectsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_store(new ProjectsStore, [](ProjectsStore *store) { store->deleteLater(); })
{
    // The form outlives an ended session, hidden in its gate: a new session starts without the
    // message of the old one.
    connect(&app.cloud(), &CloudSession::stateChanged, this, [this] {
        if (m_app.cloud().user())
            setFormError(std::nullopt);
    });
}

CloudProjectsModel::~CloudProjectsModel() = default;

bool CloudProjectsModel::canCreate(const QString &typedName)
{
    // A name of blanks alone counts as empty, matching the trimmed name that create() sends.
    return !trimmedHorizontally(typedName).isEmpty();
}

ShownText CloudProjectsModel::deleteTitle(const CloudProject *candidate)
{
    return candidate ? OutsideText::sentence(u"Delete %1?"_s, candidate->name)
                     : ShownText::ours(u"Delete project?"_s);
}

void CloudProjectsModel::start()
{
    if (m_started)
        return;
    m_started = true;
    loadOnCloudVersion(this, m_app, m_keyedLoad, [this](CancellationToken cancel) { return load(cancel); });
}

void CloudProjectsModel::refresh()
{
    // Runs beside the keyed load without replacing it, under the model's lifetime token.
    detach(load(m_lifetime.token()));
}

QCoro::Task<> CloudProjectsModel::load(CancellationToken cancel)
{
    const std::shared_ptr<ProjectsStore> store = m_store;
    CloudClient client = m_app.cloud().client();
    co_await store->load(client, cloudAccountHandler(m_app), cancel);
}

bool CloudProjectsModel::startCreate(const QString &name, const QString &description)
{
    // One creation at a time: create() sets m_creating before its first wait, so a second click is
    // turned away.
    if (m_creating || !canCreate(name))
        return false;
    detach(create(name, description));
    return true;
}

QCoro::Task<> CloudProjectsModel::create(QString name, QString description)
{
    QPointer self(this);
    const std::shared_ptr<ProjectsStore> store = m_store; // lives until the reply
    setCreating(true);
    const QString trimmedDescription = trimmedHorizontally(description);
    // A blank description is sent as absent, not as an empty string.
    const std::optional<QString> sentDescription
        = trimmedDescription.isEmpty() ? std::nullopt : std::optional(trimmedDescription);
    CloudClient client = m_app.cloud().client();
    const auto message = co_await store->create(
        trimmedHorizontally(name), sentDescription, client, cloudAccountHandler(m_app));
    if (!self)
        co_return;
    setFormError(message);
    // No message means success. The outcome is published before creating turns false, so listeners
    // to that change already see the final form error.
    if (!message)
        Q_EMIT created();
    setCreating(false);
}

void CloudProjectsModel::startDelete(const CloudProject &project)
{
    detach(remove(project));
}

// Takes the project by value: the coroutine's copy outlasts the caller's reference.
QCoro::Task<> CloudProjectsModel::remove(CloudProject project)
{
    QPointer self(this);
    const std::shared_ptr<ProjectsStore> store = m_store; // lives until the reply
    CloudClient client = m_app.cloud().client();
    const auto message = co_await store->remove(project.id.wire(), client, cloudAccountHandler(m_app));
    if (self && message)
        m_actionError.show(deleteFailedTitle, *message);
}

void CloudProjectsModel::setCreating(bool creating)
{
    if (std::exchange(m_creating, creating) != creating)
        Q_EMIT creatingChanged();
}

void CloudProjectsModel::setFormError(std::optional<ShownText> error)
{
    if (m_formError == error)
        return;
    m_formError = std::move(error);
    Q_EMIT formErrorChanged();
}

} // namespace Pelorin

#include "moc_CloudProjectsModel.cpp"
