#pragma once
// The AI Safety pane's sub-tabs with the user default that remembers the chosen one, and the
// model of its two settings sections: the confidence threshold with output validation, and the
// handling of each kind of personal data. Both read the runner's whole safety record; each saves
// only its own keys. Main thread.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/UserDefaults.h"

#include <QMap>
#include <QObject>

namespace Pelorin {

class AppModel;
struct AISafetyConfigRecord;
template<class Record> struct RecordAndWhole;

struct AISafetyPIIRecord
{
    std::optional<bool> enabled;
    std::optional<Outside> action;

    PELORIN_JSON_READ_RECORD(AISafetyPIIRecord)
    static constexpr FieldTable fields {
        field("enabled", &AISafetyPIIRecord::enabled),
        field("action", &AISafetyPIIRecord::action),
    };
};

struct AISafetyValidationRecord
{
    std::optional<bool> enabled;
    std::optional<JSONValue> schema; // any JSON: shown as text

    PELORIN_JSON_READ_RECORD(AISafetyValidationRecord)
    static constexpr FieldTable fields {
        field("enabled", &AISafetyValidationRecord::enabled),
        field("schema", &AISafetyValidationRecord::schema),
    };
};

struct AISafetyConfigRecord
{
    std::optional<double> confidenceThreshold;
    std::optional<QMap<QString, AISafetyPIIRecord>> piiCategories;
    std::optional<AISafetyValidationRecord> outputValidation;

    PELORIN_JSON_READ_RECORD(AISafetyConfigRecord)
    static constexpr FieldTable fields {
        field("confidenceThreshold", &AISafetyConfigRecord::confidenceThreshold),
        field("piiCategories", &AISafetyConfigRecord::piiCategories),
        field("outputValidation", &AISafetyConfigRecord::outputValidation),
    };
};

namespace AISafetyTabs {

enum class Tab { Confidence, PII, Filters, Review };

inline const Setting<QString> aiSafetyTab { "aiSafetyTab", QStringLiteral("confidence") };

const QList<Tab> &all();
QString rawValue(Tab tab);
QString label(Tab tab);
// The tab a stored value names exactly; Confidence for any other value.
Tab fromRaw(const QString &raw);

} // namespace AISafetyTabs

struct AIPIIChoice
{
    bool enabled = false;
    QString action = QStringLiteral("warn");

    friend bool operator==(const AIPIIChoice &, const AIPIIChoice &) = default;
};

class AISafetyConfigModel : public QObject
{
    Q_OBJECT
public:
    enum class Part { Confidence, PII };

    AISafetyConfigModel(AppModel &app, Part section, QObject *parent = nullptr);

    // (key, label) in display and menu order.
    static const QList<std::pair<QString, QString>> &categories();
    static const QList<std::pair<QString, QString>> &actions();
    static const QString schemaObjectText;
    // The threshold as it is sent: two decimals, halves away from zero.
    static double roundedThreshold(double threshold);
    // "The schema must be a JSON object." for non-empty text that is not one.
    static std::optional<QString> schemaError(const QString &schemaText);

    Part section() const { return m_section; }
    PaneState &state() const { return *m_state; }

    double threshold() const { return m_threshold; }
    void setThreshold(double threshold);
    const QMap<QString, AIPIIChoice> &pii() const { return m_pii; }
    // The stored choice, or off with "warn".
    AIPIIChoice choice(const QString &key) const { return m_pii.value(key); }
    void setChoice(const QString &key, const AIPIIChoice &choice);
    bool validationEnabled() const { return m_validationEnabled; }
    void setValidationEnabled(bool enabled);
    const QString &schemaText() const { return m_schemaText; }
    void setSchemaText(const QString &text);
    std::optional<QString> schemaError() const { return schemaError(m_schemaText); }
    // Save waits while validation is on and the schema is no object.
    bool saveBlocked() const { return m_validationEnabled && schemaError(); }

    QCoro::Task<> load(CancellationToken cancel = {});
    // The configuration object, or unreadable (nothing changes): one holding none of the
    // section's keys, or one of the wrong type.
    PaneResult apply(const JSONValue &reply);
    // The section's keys from the values of the moment.
    JSONValue body() const;
    void save();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    PaneResult show(const RecordAndWhole<AISafetyConfigRecord> &reply);

    Part m_section;
    PaneState *m_state;
    PaneSettings m_read; // the section's keys as the runner sent them
    double m_threshold = 0.7;
    QMap<QString, AIPIIChoice> m_pii;
    bool m_validationEnabled = false;
    QString m_schemaText;
    JSONValue m_loadedSchema; // sent back when validation is off and the text is not JSON
};

} // namespace Pelorin
