/*
 * Holds the values of one AI safety section while they are edited and carries them between the
 * pane and the runner's record. A load or an applied reply ends in show(), which takes the
 * section's members into m_read, replaces the edited values and emits changed(). The setters
 * change one value each and signal the same way. Going back, body() writes the current values as
 * JSON for both change tracking and save(), which passes them through m_read before the PUT.
 */
#include "Settings/AI/AISafetyConfigModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Shared/JSONRecord.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace AISafetyTabs {

const QList<Tab> &all()
{
    static const QList<Tab> tabs { Tab::Confidence, Tab::PII, Tab::Filters, Tab::Review };
    return tabs;
}

QString rawValue(Tab tab)
{
    switch (tab) {
    case Tab::Confidence:
        return u"confidence"_s;
    case Tab::PII:
        return u"pii"_s;
    case Tab::Filters:
        return u"filters"_s;
    case Tab::Review:
        break;
    }
    return u"review"_s;
}

QString label(Tab tab)
{
    switch (tab) {
    case Tab::Confidence:
        return u"Confidence"_s;
    case Tab::PII:
        return u"PII"_s;
    case Tab::Filters:
        return u"Content Filters"_s;
    case Tab::Review:
        break;
    }
    return u"Review Queue"_s;
}

Tab fromRaw(const QString &raw)
{
    // Matching is case-sensitive: "pii" gives the PII tab, while "PII" falls through to
    // Confidence.
    for (const Tab tab : all()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return Tab::Confidence;
}

} // namespace AISafetyTabs

namespace {

const UrlPath aiSafetyConfigPath = UrlPath(u"/ai-safety/config"_s);
using AISafetyConfigReply = RecordAndWhole<AISafetyConfigRecord>;

QStringList aiSafetyMembers(AISafetyConfigModel::Part section)
{
    // These are the keys body() writes for the same section, so a key added in one place must be
    // added in the other.
    if (section == AISafetyConfigModel::Part::PII)
        return { u"piiCategories"_s };
    return { u"confidenceThreshold"_s, u"outputValidation"_s };
}

std::optional<JSONValue> aiSafetySchemaJSON(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text and text that does not parse both come back empty; a caller that must tell them
    // apart tests the trimmed text itself, as body() does.
    if (trimmed.isEmpty())
        return std::nullopt;
    return JSONValue::parse(trimmed.toUtf8());
}

} // namespace

const QString AISafetyConfigModel::schemaObjectText = u"The schema must be a JSON object."_s;

AISafetyConfigModel::AISafetyConfigModel(AppModel &app, Part section, QObject *parent)
    : QObject(parent)
    , m_section(section)
    , m_state(new PaneState(app, this))
    , m_read(aiSafetyMembers(section))
{
    m_state->track([this] { return body(); }, &m_read);
}

const QList<std::pair<QString, QString>> &AISafetyConfigModel::categories()
{
    static const QList<std::pair<QString, QString>> list { { u"ssn"_s, u"Social Security numbers"_s },
        { u"creditCard"_s, u"Credit card numbers"_s }, { u"email"_s, u"Email addresses"_s },
        { u"phone"_s, u"Phone numbers"_s }, { u"name"_s, u"Personal names"_s },
        { u"address"_s, u"Street addresses"_s } };
    return list;
}

const QList<std::pair<QString, QString>> &AISafetyConfigModel::actions()
{
    static const QList<std::pair<QString, QString>> list { { u"blur"_s, u"Blur in screenshots"_s },
        { u"redact_logs"_s, u"Redact from logs"_s }, { u"block"_s, u"Block the step"_s },
        { u"warn"_s, u"Warn only"_s } };
    return list;
}

double AISafetyConfigModel::roundedThreshold(double threshold)
{
    // 0.125 becomes 12.5, rounds to 13 and is sent as 0.13.
    return std::round(threshold * 100) / 100; // std::round takes halves away from zero
}

std::optional<QString> AISafetyConfigModel::schemaError(const QString &schemaText)
{
    if (schemaText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<JSONValue> schema = aiSafetySchemaJSON(schemaText);
    if (schema && schema->isObject())
        return std::nullopt;
    return schemaObjectText;
}

void AISafetyConfigModel::setThreshold(double threshold)
{
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    Q_EMIT changed();
}

void AISafetyConfigModel::setChoice(const QString &key, const AIPIIChoice &choice)
{
    // contains() is tested too because value() gives off with "warn" for a missing key; without
    // it, setting exactly that pair for a category the runner did not send would not be stored or
    // reach body().
    if (m_pii.contains(key) && m_pii.value(key) == choice)
        return;
    m_pii.insert(key, choice);
    Q_EMIT changed();
}

void AISafetyConfigModel::setValidationEnabled(bool enabled)
{
    if (enabled == m_validationEnabled)
        return;
    m_validationEnabled = enabled;
    Q_EMIT changed();
}

void AISafetyConfigModel::setSchemaText(const QString &text)
{
    if (text == m_schemaText)
        return;
    m_schemaText = text;
    Q_EMIT changed();
}

QCoro::Task<> AISafetyConfigModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> AISafetyConfigModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // The model may be deleted while the request is out, so its members are touched after the wait
    // only once this pointer has been checked.
    QPointer self(this);
    auto sent = aiRunnerFetch<AISafetyConfigReply>(std::move(client), cancel, "GET", aiSafetyConfigPath);
    const AIRead<AISafetyConfigReply> reply = co_await std::move(sent);
    if (!self || !reply)
        co_return reply ? PaneResult() : std::unexpected(reply.error());
    co_return show(*reply);
}

PaneResult AISafetyConfigModel::apply(const JSONValue &reply)
{
    const auto read = aiDecode<AISafetyConfigReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return show(*read);
}

PaneResult AISafetyConfigModel::show(const RecordAndWhole<AISafetyConfigRecord> &reply)
{
    // The reply is read into a copy, so one that is refused here leaves m_read and the edited
    // values as they were.
    PaneSettings settings = m_read;
    if (const auto object = settings.read(reply.whole); !object)
        return aiFailure(object.error());
    const AISafetyConfigRecord &record = reply.record;
    m_read = settings;
    const double threshold = record.confidenceThreshold.value_or(0.7);
    m_threshold = std::isfinite(threshold) ? threshold : 0.7;
    // The map ends up with just the categories of this reply; choice() supplies off with "warn"
    // for the others.
    m_pii.clear();
    const auto categories = record.piiCategories.value_or(QMap<QString, AISafetyPIIRecord>());
    for (auto it = categories.cbegin(); it != categories.cend(); ++it)
        // The action only picks a menu entry: an unknown one marks none.
        m_pii.insert(
            it.key(), { it->enabled.value_or(false), it->action.value_or(Outside(u"warn"_s)).wire() });
    const AISafetyValidationRecord validation = record.outputValidation.value_or(AISafetyValidationRecord());
    m_validationEnabled = validation.enabled.value_or(false);
    m_loadedSchema = validation.schema.value_or(JSONValue());
    m_schemaText.clear();
    if (!m_loadedSchema.isNull()) {
        const auto text = m_loadedSchema.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
        m_schemaText = text ? QString::fromUtf8(*text) : QString();
    }
    // One signal after all the values are in place, so a listener does not see old and new ones
    // mixed.
    Q_EMIT changed();
    return PaneResult();
}

JSONValue AISafetyConfigModel::body() const
{
    if (m_section == Part::PII) {
        // Every stored pair goes out, including categories the pane has no row for and actions it
        // does not know, so a save sends them back.
        QList<JSONValue::Member> members;
        for (auto it = m_pii.cbegin(); it != m_pii.cend(); ++it)
            members.append({ it.key(),
                JSONValue::object({ { u"enabled"_s, it->enabled }, { u"action"_s, it->action } }) });
        return JSONValue::object({ { u"piiCategories"_s, JSONValue::object(std::move(members)) } });
    }
    // Blank text sends the default value and text that parses sends what it holds. With validation
    // off, a half-typed {"type": does not parse, so the schema last loaded is sent.
    JSONValue schema;
    if (const std::optional<JSONValue> parsed = aiSafetySchemaJSON(m_schemaText))
        schema = *parsed;
    else if (!m_schemaText.trimmed().isEmpty())
        schema = m_loadedSchema; // text that is not JSON must not wipe the stored schema
    // JSON has no NaN or infinity, so a threshold that is not finite goes out as 0.7.
    const double rounded = roundedThreshold(m_threshold);
    return JSONValue::object(
        { { u"confidenceThreshold"_s, JSONValue::number(std::isfinite(rounded) ? rounded : 0.7) },
            { u"outputValidation"_s,
                JSONValue::object({ { u"enabled"_s, m_validationEnabled }, { u"schema"_s, schema } }) } });
}

void AISafetyConfigModel::save()
{
    if (saveBlocked() || !m_state->canSave()) // never defaults over a section not read
        return;
    // The payload is built before the request starts and captured by value, so edits made while it
    // is out wait for the next save.
    const JSONValue payload = m_read.body(body()); // the values of the moment
    m_state->start(u"save"_s, ShownText::ours(u"AI safety settings saved."_s),
        [payload](RunnerClient client, CancellationToken cancel) {
            return aiRunnerCall(std::move(client), cancel, "PUT", aiSafetyConfigPath, payload);
        });
}

} // namespace Pelorin

#include "moc_AISafetyConfigModel.cpp"
