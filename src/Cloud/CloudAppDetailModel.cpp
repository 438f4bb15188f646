/*
 * Loads one app's record, traffic overview and page analytics, and runs its actions: rotating the
 * key, adding sample data and deleting. An action goes through begin, which admits one at a time,
 * then a coroutine that outlives the page, then end. Such a coroutine holds the model by QPointer
 * and must check it after each wait, while it uses the AppModel directly. A new ingest key that
 * its page cannot show goes to RotatedIngestKeys, filed under the user who asked, until that user
 * opens the app's page again.
 */
#include "Cloud/CloudAppDetailModel.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Cloud/CloudAppsModel.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/PLFormat.h"
#include "PelorinKit/PageStats.h"
#include "Shared/OutsideText.h"

#include <QLocale>
#include <QRegularExpression>

namespace Pelorin {

RotatedIngestKeys &RotatedIngestKeys::of(AppModel &app)
{
    // One instance for each AppModel, made on first use and found again by its type. Being the
    // AppModel's child, it outlives the pages, which is what lets a key wait for the next one.
    if (auto *existing = app.findChild<RotatedIngestKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new RotatedIngestKeys(app);
}

RotatedIngestKeys::RotatedIngestKeys(AppModel &app)
    : QObject(&app)
    , m_app(app)
{ }

namespace {

// The keys one cloud user has not seen yet, by app id: a written store of the user's owner.
struct UnseenIngestKeys
{
    QHash<QString, Outside> byApp;
};

} // namespace

void RotatedIngestKeys::keep(const QString &userId, const QString &appId, const Outside &key)
{
    // Without a user there is nobody to hold the key for, and it is dropped.
    if (userId.isEmpty())
        return;
    // Filed under the given user, who need not be the one signed in. A later key for the same app
    // replaces the earlier one, which a rotation has made useless.
    m_app.cloud().accountOf(userId).written<UnseenIngestKeys>()->byApp.insert(appId, key);
    // Carries only the app's id. A listener gets the key through take, which reads the signed-in
    // user's keys, so a page open for another user finds nothing.
    Q_EMIT kept(appId);
}

std::optional<Outside> RotatedIngestKeys::take(const QString &appId)
{
    if (!m_app.cloud().user())
        return std::nullopt;
    QHash<QString, Outside> &keys = m_app.cloud().account().written<UnseenIngestKeys>()->byApp;
    if (!keys.contains(appId))
        return std::nullopt;
    // Removes the key as it hands it over, so a kept key is given out once.
    return keys.take(appId);
}

ShownText RotatedIngestKeys::rotatedForAnotherUser()
{
    return ShownText::ours(
        QStringLiteral("The ingest key was rotated, but another account signed in before the new key "
                       "arrived, so it isn't shown here. The old key no longer works; the new one shows on "
                       "this app's page when the account that rotated it signs in again."));
}

ShownText RotatedIngestKeys::createdForAnotherUser()
{
    return ShownText::ours(
        QStringLiteral("The app was created, but another account signed in before its ingest key "
                       "arrived, so it isn't shown here. The key shows on the app's page when the account "
                       "that created it signs in again."));
}

CloudAppDetailModel::CloudAppDetailModel(AppModel &app, QString appId, QObject *parent)
    : CloudPageLoad(app, parent)
    , m_appId(std::move(appId))
    , m_pages(m_appId)
{
    setRefreshesSidebar(true);
    RotatedIngestKeys &rotated = RotatedIngestKeys::of(app);
    m_newKey = rotated.take(m_appId);
    // A rotation started from an earlier page of this app may answer while this one is open.
    connect(&rotated, &RotatedIngestKeys::kept, this, [this, &rotated](const QString &id) {
        // A page that already shows a new key leaves the kept one in the store, where a later page
        // of the app can take it.
        if (id != m_appId || m_newKey)
            return;
        m_newKey = rotated.take(id);
        Q_EMIT contentChanged();
    });
}

ShownText CloudAppDetailModel::title() const
{
    return m_record ? m_record->name.shown() : ShownText::ours(QStringLiteral("App"));
}

ShownText CloudAppDetailModel::subtitle(const QDateTime &now) const
{
    if (!m_record)
        return {};
    return ShownText::ours(QStringLiteral("%1 \u00B7 last data %2")
                               .arg(label(m_record->environment),
                                   PLFormat::relative(m_record->lastSeenAt, now,
                                       PLFormat::RelativeStyle::Long, PLFormat::RelativeWords::Counted)));
}

std::optional<QUrl> CloudAppDetailModel::siteURL() const
{
    if (!m_record || !m_record->url)
        return std::nullopt;
    const QUrl url(m_record->url->wire(), QUrl::StrictMode);
    // Strict parsing alone is not enough: a bare name without a scheme parses as a path and has no
    // host. Only http and https pass, so a record cannot make the page offer a link of another
    // kind.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return std::nullopt;
    return url;
}

ShownText CloudAppDetailModel::siteText(const Outside &url)
{
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString text = url.wire();
    return Outside(text.remove(scheme)).shown(OutsideText::shownLimit, 1);
}

std::optional<ShownText> CloudAppDetailModel::noMetricsNotice() const
{
    // Both parts must have been read: an overview that has not arrived says nothing about whether
    // the app reports.
    if (!m_record || !m_overview || m_overview->totals.appsReporting != 0)
        return std::nullopt;
    return OutsideText::sentence(QStringLiteral("No metrics from %1 in this range. Send some with the ingest "
                                                "key below, or generate sample data."),
        m_record->name);
}

QUrl CloudAppDetailModel::webURL() const
{
    return CloudAppsModel::appWebURL(m_appId);
}

void CloudAppDetailModel::reloadPages()
{
    // Runs apart from the main load, so retrying the page analytics does not read the record and
    // overview again.
    detach(m_pagesRetry.start([this](CancellationToken cancel) { return loadPages(std::move(cancel)); }));
}

void CloudAppDetailModel::saved(const MonitoredApp &app)
{
    m_record = app;
    Q_EMIT contentChanged();
    // The record is already in place and announced; the new version makes whatever is keyed on it
    // read again.
    this->app().setCloudVersion(this->app().cloudVersion() + 1);
}

QCoro::Task<> CloudAppDetailModel::load(CancellationToken cancel)
{
    QPointer self(this);
    // A retry still running would otherwise write to the same page analytics as the load started
    // below.
    m_pagesRetry.cancel();
    // Started before the record is awaited, so the two run side by side and a slow record does not
    // hold the page analytics back.
    QCoro::Task<> pages = loadPages(cancel);
    co_await loadRecord(cancel);
    if (!self)
        co_return;
    co_await std::move(pages);
}

QCoro::Task<> CloudAppDetailModel::loadRecord(CancellationToken cancel)
{
    QPointer self(this);
    const quint64 id = beginLoad();
    // The range can change while the requests are out. The overview is for this range and is
    // dropped if it no longer matches; the record has no range and is kept.
    const MetricRange requested = range();
    // The app's record failing cancels the overview (the page analytics load on their own).
    CancellationSource children;
    // Cancelling the page's load cancels both requests, while cancelling `children` alone stops
    // the overview and leaves the page analytics running.
    const CancellationToken::Registration link = cancel.onCancel([&children] { children.cancel(); });
    CloudClient appClient = app().cloud().client();
    CloudClient overviewClient = app().cloud().client();
    auto recordTask = appClient.app(m_appId, children.token());
    auto overviewTask = overviewClient.overview(requested, m_appId, children.token());
    // Each is kept when it reads; a failure is said as it comes, with every part that couldn't load
    // (shown even when the range changed meanwhile).
    QStringList unread;
    QList<ShownText> reasons;
    const auto failed = [&](const QString &part, const CloudError &error) {
        // Silences the overview that is cancelled because the record failed, so the message names
        // the app alone.
        if (isCancellation(error, children.token()))
            return;
        // A 401 ends the session, and the page may be going with it.
        const ShownText reason = app().cloudErrorHandler(error);
        if (!self)
            return;
        unread.append(part);
        // A reason both parts share is listed once, under the names of both.
        if (!reasons.contains(reason))
            reasons.append(reason);
        // Our names of the parts, then each reason on its own line.
        QList<ShownText> lines { ShownText::ours(StaleFigures::unread(unread)) };
        lines.append(reasons);
        setError(OutsideText::lines(lines));
    };
    auto record = co_await std::move(recordTask);
    if (!self)
        co_return;
    if (!record) {
        // Reported before the cancel: `failed` tests the error against the children's token, and a
        // token already cancelled could pass the app's own failure off as a cancellation.
        failed(QStringLiteral("the app"), record.error());
        children.cancel();
    } else if (!cancel.isCancelled()) {
        m_record = std::move(*record);
        Q_EMIT contentChanged();
    }
    auto overview = co_await std::move(overviewTask);
    if (!self)
        co_return;
    if (!overview) {
        failed(QStringLiteral("the traffic overview"), overview.error());
    } else if (!cancel.isCancelled() && range() == requested) {
        m_overview = std::move(*overview);
        Q_EMIT contentChanged();
    }
    if (!self)
        co_return;
    // An earlier error goes only when both parts were read for the range still shown. A cancelled
    // or outdated load leaves it to the newer one.
    if (unread.isEmpty() && record && overview && !cancel.isCancelled() && range() == requested)
        setError(std::nullopt);
    endLoad(id);
}

QCoro::Task<> CloudAppDetailModel::loadPages(CancellationToken cancel)
{
    m_pages.setRange(insightRange(range()));
    CloudClient client = app().cloud().client();
    // Captures the AppModel and not this model, so the handler does not depend on the page staying
    // open.
    LoadableStore::Handler handle
        = [app = &app()](const CloudError &error) { return app->cloudErrorHandler(error); };
    co_await m_pages.load(client, std::move(handle), std::move(cancel));
}

bool CloudAppDetailModel::begin(Busy busy)
{
    // While a rotation runs, a delete is turned away here and changes nothing. An action let in
    // also clears the message of the one before it.
    if (m_busy != Busy::None)
        return false;
    m_busy = busy;
    m_message.reset();
    Q_EMIT busyChanged();
    Q_EMIT contentChanged();
    return true;
}

void CloudAppDetailModel::end()
{
    // A coroutine must come here on every path on which the model still exists, or the page would
    // refuse all further actions.
    m_busy = Busy::None;
    Q_EMIT busyChanged();
}

void CloudAppDetailModel::rotate()
{
    if (begin(Busy::Rotate))
        detach(runRotate(this, &app(), m_appId));
}

// Takes all it needs as arguments, since the page may close while the request is out and the
// answer must still be dealt with.
QCoro::Task<> CloudAppDetailModel::runRotate(QPointer<CloudAppDetailModel> self, AppModel *app, QString appId)
{
    // The key is the asking user's: another user signed in before the answer never sees it.
    const QString asker = app->cloud().user() ? app->cloud().user()->id.wire() : QString();
    CloudClient client = app->cloud().client();
    auto key = co_await client.rotateIngestKey(appId);
    // Handled before looking at `self`, so a 401 ends the session even when the page is gone.
    const std::optional<ShownText> message
        = key ? std::nullopt : std::optional(app->cloudErrorHandler(key.error()));
    const auto user = app->cloud().user();
    const bool askerGone = !user || user->id != asker;
    // Covers two cases: another user or nobody is signed in, or the same user has closed the page.
    // In the second the key waits for the next page of this app, and no message is needed.
    if (key && (askerGone || !self)) {
        // The old key no longer works: the new one must reach the one who asked, and only them.
        RotatedIngestKeys::of(*app).keep(asker, appId, *key);
        if (self) {
            self->setError(RotatedIngestKeys::rotatedForAnotherUser());
            self->end();
        }
        co_return;
    }
    if (!self)
        co_return;
    if (message) {
        self->setError(message);
        self->end();
        co_return;
    }
    // Shown before the record is read again, so a failure of that read cannot hide the new key.
    self->m_newKey = *key;
    Q_EMIT self->contentChanged();
    // The record brings the new key's prefix.
    co_await self->loadRecord({});
    if (self)
        self->end();
}

void CloudAppDetailModel::generateSampleData()
{
    if (begin(Busy::Sample))
        detach(runSample(this, &app(), m_appId));
}

QCoro::Task<> CloudAppDetailModel::runSample(QPointer<CloudAppDetailModel> self, AppModel *app, QString appId)
{
    CloudClient client = app->cloud().client();
    auto inserted = co_await client.generateSampleData(std::move(appId));
    const std::optional<ShownText> message
        = inserted ? std::nullopt : std::optional(app->cloudErrorHandler(inserted.error()));
    // Comes before the check of `self`: the points are in the cloud even if the page has closed,
    // and other pages must read them.
    if (inserted)
        app->setCloudVersion(app->cloudVersion() + 1);
    if (!self)
        co_return;
    if (message) {
        self->setError(message);
    } else {
        self->m_message = ShownText::ours(
            QStringLiteral("Inserted %1 sample points.").arg(QLocale().toString(*inserted)));
        Q_EMIT self->contentChanged();
    }
    self->end();
}

void CloudAppDetailModel::deleteApp()
{
    if (begin(Busy::Delete))
        detach(runDelete(this, &app(), m_appId));
}

QCoro::Task<> CloudAppDetailModel::runDelete(QPointer<CloudAppDetailModel> self, AppModel *app, QString appId)
{
    CloudClient client = app->cloud().client();
    auto deleted = co_await client.deleteApp(appId);
    const std::optional<ShownText> message
        = deleted ? std::nullopt : std::optional(app->cloudErrorHandler(deleted.error()));
    if (deleted)
        app->setCloudVersion(app->cloudVersion() + 1);
    // Checked after the version change too, as what reacts to it may have closed this page.
    if (!self)
        co_return;
    // Ends the busy state before the page is left: either way out below may destroy the model.
    self->end();
    if (message) {
        self->setError(message);
        co_return;
    }
    // A pinned app's page is the sidebar's selection, with nothing beneath it to go back to, so
    // the selection moves to the apps list. Otherwise the page asks to be dismissed.
    const auto *pinned = app->pinnedDetail() ? std::get_if<PinnedApp>(&*app->pinnedDetail()) : nullptr;
    if (pinned && pinned->id == appId)
        app->setSelection(SidebarItem::CloudApps);
    else
        Q_EMIT self->dismissRequested();
}

} // namespace Pelorin

#include "moc_CloudAppDetailModel.cpp"
