#pragma once
// One monitored app's page: the app record and its traffic overview for the shared range, loaded
// together, with the page analytics loaded beside them, and the settings card's actions (rotate the
// ingest key, generate sample data, delete the app).
//
// Loads follow CloudPageLoad; the record and the overview are each kept when they read, a failure
// naming what couldn't load ("Couldn't load: the app."), shown even when the range changed meanwhile. The
// page analytics keep their own state in `pages()` (PageStatsStore: newest load wins, failures stay in the
// store).
//
// Actions share one busy marker: only one runs at a time. Each clears the success message when it
// starts and puts a failure in `error` (shown in the page's banner). They run to their end when the
// page goes away (a deleted app stays deleted, a bump of the cloud version still happens) and touch
// the model only while it lives. A rotated key is kept in memory for the page's life only; one that
// arrives after its page has gone, or after another cloud user signed in, waits in RotatedIngestKeys
// for a page of the app shown to the user who asked; the page open meanwhile says where it went.
// Main thread only; signals fire only on change.
#include "Cloud/CloudPageLoad.h"
#include "PelorinKit/MonitoredApp.h"
#include "PelorinKit/PageStatsStore.h"
#include "Shared/ShownText.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

namespace Pelorin {

// New ingest keys that the cloud user who asked for them has not seen: their page went away
// before the rotation answered, or another user signed in before a rotation or an app's creation
// answered. The cloud shows a full key only in that answer (and has retired the old one), so each
// waits, in memory only, for its own user in that user's owner (CloudSession::accountOf(), a written
// store): a page of its app takes it while that user is signed in; no other user ever gets it. The
// signal's source: one per application model (its child), made on first use.
class RotatedIngestKeys : public QObject
{
    Q_OBJECT
public:
    static RotatedIngestKeys &of(AppModel &app);

    // `userId`: the cloud user who asked; nothing is kept for none.
    void keep(const QString &userId, const QString &appId, const Outside &key);
    // The waiting key of the app for the signed-in user, which is then no longer kept.
    std::optional<Outside> take(const QString &appId);

    // What a page or sheet says when the user changed before the answer, in place of the key.
    static ShownText rotatedForAnotherUser();
    static ShownText createdForAnotherUser();

Q_SIGNALS:
    void kept(const QString &appId);

private:
    explicit RotatedIngestKeys(AppModel &app);

    AppModel &m_app;
};

class CloudAppDetailModel : public CloudPageLoad
{
    Q_OBJECT
public:
    enum class Busy { None, Rotate, Sample, Delete };

    CloudAppDetailModel(AppModel &app, QString appId, QObject *parent = nullptr);

    const QString &appId() const { return m_appId; }
    const std::optional<MonitoredApp> &record() const { return m_record; }
    const std::optional<MetricsOverview> &overview() const { return m_overview; }
    bool isLoaded() const { return m_record && m_overview; }
    // Something read to show: the record, the overview or the page analytics.
    bool hasContent() const { return m_record || m_overview || m_pages.stats(); }
    PageStatsStore &pages() { return m_pages; }

    // The app's name, or "App" before it loads.
    ShownText title() const;
    // "Production · last data 5 minutes ago"; empty before the app loads.
    ShownText subtitle(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // The app's own address when it is an http or https URL.
    std::optional<QUrl> siteURL() const;
    // The address without its leading "http://" or "https://", its first line bounded.
    static ShownText siteText(const Outside &url);
    // "No metrics from <name> in this range. …" when the overview says no app reported.
    std::optional<ShownText> noMetricsNotice() const;
    // The app's page on the cloud's web site (production origin).
    QUrl webURL() const;

    Busy busy() const { return m_busy; }
    const std::optional<Outside> &newKey() const { return m_newKey; }
    const std::optional<ShownText> &message() const { return m_message; }

    // The page analytics section's Retry.
    void reloadPages();
    // The edit sheet saved: the record shows at once and every cloud page reloads.
    void saved(const MonitoredApp &app);

    void rotate();
    void generateSampleData();
    void deleteApp();

Q_SIGNALS:
    void contentChanged();
    void busyChanged();
    // The app was deleted while this page was pushed over another: its owner takes it away.
    void dismissRequested();

protected:
    QCoro::Task<> load(CancellationToken cancel) override;

private:
    QCoro::Task<> loadRecord(CancellationToken cancel);
    QCoro::Task<> loadPages(CancellationToken cancel);
    static QCoro::Task<> runRotate(QPointer<CloudAppDetailModel> self, AppModel *app, QString appId);
    static QCoro::Task<> runSample(QPointer<CloudAppDetailModel> self, AppModel *app, QString appId);
    static QCoro::Task<> runDelete(QPointer<CloudAppDetailModel> self, AppModel *app, QString appId);
    bool begin(Busy busy);
    void end();

    const QString m_appId;
    std::optional<MonitoredApp> m_record;
    std::optional<MetricsOverview> m_overview;
    PageStatsStore m_pages;
    Busy m_busy = Busy::None;
    std::optional<Outside> m_newKey;
    std::optional<ShownText> m_message;
    TaskRunner m_pagesRetry;
};

} // namespace Pelorin
