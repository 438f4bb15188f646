#pragma once
// The AI tab: four sections (quality, blame, postmortem, suggestions), each one runner resource
// fetched on its own (120 s), so each loads, fails and is analysed again independently. Of two
// loads of one section the newer wins, and the section stays loading until that one ends; a
// failure keeps the reply already shown. Each reply is decoded strictly as its section's card: a
// member of the wrong kind fails the section, what the runner left out shows as absent. Main
// thread; the readers are pure.
#include "Runner/RunnerError.h"
#include "Shared/JSONDecoder.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Workflows/WFRunner.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <memory>

namespace Pelorin {

namespace RunAI {

inline const QStringList sections { QStringLiteral("quality"), QStringLiteral("blame"),
    QStringLiteral("postmortem"), QStringLiteral("suggestions") };

struct Dimension
{
    QString label; // "Error Handling" from "errorHandling"
    double bar = 0; // 0...100
    qint64 value = 0;
};

// An item is its own text, or an object whose title is the first of "title", "suggestion" and
// "message" that has one, else the object written out.
struct Suggestion
{
    Outside title;
    std::optional<Outside> detail; // "description" or "detail"

    static constexpr bool anyValue = true;
    static Suggestion of(const JSONValue &item);
    static Suggestion decode(JSONDecoder &decoder);
    friend bool operator==(const Suggestion &, const Suggestion &) = default;
};

// The suggestions of a reply, each its Suggestion::of(). Anything but a list fails: shown as no
// suggestions, a reply of another shape would say the run has none.
struct SuggestionItems
{
    bool decode(JSONDecoder &decoder, QList<Suggestion> &out) const
    {
        JSONValue items;
        if (!decoder.readValue(items))
            return false;
        if (!items.isArray()) {
            decoder.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("Suggestions that aren't a list"));
            return false;
        }
        QList<Suggestion> result;
        for (const JSONValue &item : items.elements())
            result.append(Suggestion::of(item));
        out = std::move(result);
        return true;
    }
};

// One section's reply, as its card reads it; each member of one section only.
struct Card
{
    // quality
    std::optional<double> score;
    std::optional<QMap<QString, double>> dimensions;
    // blame
    std::optional<Outside> blame;
    std::optional<double> confidence;
    std::optional<Outside> reason;
    // postmortem
    std::optional<Outside> clusterLabel;
    std::optional<Outside> postmortem;
    std::optional<Outside> summary;
    std::optional<Outside> failureCause;
    // postmortem and suggestions
    std::optional<QList<Suggestion>> suggestions;
};

QString scoreText(const Card &quality); // the whole number, "—" without one
NamedColor scoreColor(const Card &quality);
QList<Dimension> dimensions(const Card &quality);
// "Flaky Selector", "Unknown": the start of the runner's word, as a wrapping heading shows it.
QString blameTitle(const Card &blame);
std::optional<QString> confidenceText(const Card &blame); // "Confidence 82%"
// The postmortem, else its summary, as a wrapping label shows it.
QString postmortemText(const Card &postmortem);
// "_" to spaces, each word capitalised.
QString titleCase(const QString &text);
// A section's reply decoded as its card; unreadable when it isn't one, so it never shows as a card of
// defaults.
std::expected<Card, RunnerError> read(
    const QString &section, const std::expected<JSONValue, RunnerError> &reply);
// A section's GET on the runner, its answer read as read() reads it; failures as RunDetailRequests::get()'s.
QCoro::Task<std::expected<Card, RunnerError>> fetch(
    WFRunnerLink runner, const QString &section, HttpRequest request);
// "Write Postmortem" for the postmortem, "Analyze" otherwise.
QString analyzeLabel(const QString &section);

} // namespace RunAI

class RunAIModel : public QObject
{
    Q_OBJECT
public:
    RunAIModel(WFRunnerLink runner, QString runId, QObject *parent = nullptr);
    ~RunAIModel() override;

    // The tab came on screen: quality, blame, suggestions, and the postmortem of a failed or
    // stopped run.
    void start(const QString &runStatus);
    void load(const QString &section);
    // The page's Refresh: each section that was read or failed, again.
    void reload();
    // A failure line's Retry: each section that failed, again (one cause fails them all).
    void retryFailed();
    QCoro::Task<> loadTask(QString section, CancellationToken cancel);

    std::optional<RunAI::Card> reply(const QString &section) const;
    std::optional<ShownText> error(const QString &section) const;
    bool isLoading(const QString &section) const { return m_loading.contains(section); }

Q_SIGNALS:
    void changed(const QString &section);

private:
    WFRunnerLink m_runner;
    QString m_runId;
    QHash<QString, RunAI::Card> m_replies;
    QHash<QString, ShownText> m_errors;
    QSet<QString> m_loading;
    QHash<QString, std::shared_ptr<TaskRunner>> m_tasks;
};

} // namespace Pelorin
