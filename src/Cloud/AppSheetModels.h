#pragma once
// The models of the New App and Edit App sheets, and the hex text of a colour.
//
// Create: "Create app" sends the trimmed name, the environment and the trimmed URL (left out when
// empty). On success the sheet turns into its ready view with the app's one-time ingest key and the
// cloud pages reload. While the request runs the sheet cannot be closed: closing then would lose the
// only copy of the key. A key that answers after another cloud user signed in, or after the sheet
// went, is never shown here: it waits in RotatedIngestKeys for the app's page of the user who asked. The
// ready view ends with "Open dashboard" or after the sample data request (success or failure); `finished`
// reports the outcome once per sheet.
//
// Edit: "Save" sends only what changed against the stored app: the name (trimmed) when the typed
// text differs, the environment, the URL (JSON null when emptied), and the colour when its hex text
// differs from the stored one. A stored colour that is not hex shows as the accent colour and is
// sent only when the user picks a colour.
//
// Requests run to their end when the sheet goes; they touch a model only while it lives.
// Main thread only; signals fire only on change.
#include "PelorinKit/MonitoredApp.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <optional>

namespace Pelorin {

class AppModel;

// "#rrggbb" in lower case, each sRGB component × 255 rounded half away from zero; "#000000" for a
// colour that has no sRGB form.
QString hexString(const QColor &color);

class CreateAppSheetModel : public QObject
{
    Q_OBJECT
public:
    explicit CreateAppSheetModel(AppModel &app, QObject *parent = nullptr);

    QString name;
    AppEnvironment environment = AppEnvironment::Production;
    QString url;

    bool canCreate() const { return !m_saving && !trimmedHorizontally(name).isEmpty(); }
    bool saving() const { return m_saving; }
    bool seeding() const { return m_seeding; }
    // Cancel, Escape and closing are refused while "Create app" waits for its answer.
    bool canClose() const { return !m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }
    const std::optional<CreateAppResponse> &created() const { return m_created; }
    CreateAppRequest request() const;

    void create();
    void fillWithSampleData();
    // The form's Cancel (nothing created) or the ready view's "Open dashboard".
    void close();

Q_SIGNALS:
    void changed();
    // Once per sheet: the created app, or nothing when the form was cancelled.
    void finished(const std::optional<CreateAppResponse> &created);

private:
    static QCoro::Task<> runCreate(
        QPointer<CreateAppSheetModel> self, AppModel *app, CreateAppRequest request);
    static QCoro::Task<> runSample(QPointer<CreateAppSheetModel> self, AppModel *app, QString appId);
    void finish();

    AppModel &m_app;
    bool m_saving = false;
    bool m_seeding = false;
    bool m_finished = false;
    std::optional<ShownText> m_error;
    std::optional<CreateAppResponse> m_created;
};

class EditAppSheetModel : public QObject
{
    Q_OBJECT
public:
    // `accent` stands for a stored colour that is not hex.
    EditAppSheetModel(AppModel &app, MonitoredApp stored, QColor accent, QObject *parent = nullptr);

    static const QStringList &swatches();

    const MonitoredApp &stored() const { return m_stored; }
    QString title() const { return OutsideText::sentence(QStringLiteral("Edit %1"), m_stored.name); }

    QString name;
    AppEnvironment environment = AppEnvironment::Production;
    QString url;

    const QColor &color() const { return m_color; }
    // A swatch or the colour well; the colour is then sent when its hex text differs.
    void pickColor(const QColor &color);

    bool canSave() const { return !m_saving && !trimmedHorizontally(name).isEmpty(); }
    bool saving() const { return m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }
    UpdateAppRequest request() const;

    void save();

Q_SIGNALS:
    void changed();
    // The app as the cloud returned it; the sheet closes.
    void saved(const MonitoredApp &app);

private:
    static QCoro::Task<> runSave(
        QPointer<EditAppSheetModel> self, AppModel *app, QString id, UpdateAppRequest request);

    AppModel &m_app;
    MonitoredApp m_stored;
    std::optional<QString> m_storedHex; // none: not a hex colour
    QColor m_color;
    bool m_picked = false;
    bool m_saving = false;
    std::optional<ShownText> m_error;
};

} // namespace Pelorin
