/*
 * Turns the runner's four kinds of AI reply into one Card type and keeps, per section, the last
 * good card, the last error and whether a load is under way. A reply is decoded into the struct
 * for its section, and the matching cardOf() overload copies that into a Card, from which the
 * formatting functions derive the shown text and colours. RunAIModel runs one cancellable task per
 * section and emits changed() with the section's name when a load starts and when it ends.
 * Listeners then read reply(), error() and isLoading(), so that state is always updated before the
 * signal.
 */
#include "RunDetail/RunAIModel.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunDetailRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Workflows/WorkflowJSON.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace Pelorin {

namespace RunAI {

namespace {

struct QualityReply
{
    double score = 0;
    // Every entry is a row, a value that isn't a number reading as 0; no object is no rows.
    std::optional<JSONValue> dimensions;
    static constexpr FieldTable fields {
        field("score", &QualityReply::score),
        field("dimensions", &QualityReply::dimensions),
    };
};

struct BlameReply
{
    std::optional<Outside> blame;
    std::optional<double> confidence;
    std::optional<Outside> reason;
    static constexpr FieldTable fields {
        field("blame", &BlameReply::blame),
        field("confidence", &BlameReply::confidence),
        field("reason", &BlameReply::reason),
    };
};

// Every member is optional, so a card can show whichever parts the runner wrote. The suggestions
// go through the same SuggestionItems reader as the suggestions section, and so follow the same
// rules.
struct PostmortemReply
{
    std::optional<Outside> clusterLabel;
    std::optional<Outside> postmortem;
    std::optional<Outside> summary;
    std::optional<Outside> failureCause;
    std::optional<QList<Suggestion>> suggestions;
    static constexpr FieldTable fields {
        field("clusterLabel", &PostmortemReply::clusterLabel),
        field("postmortem", &PostmortemReply::postmortem),
        field("summary", &PostmortemReply::summary),
        field("failureCause", &PostmortemReply::failureCause),
        field("suggestions", &PostmortemReply::suggestions, SuggestionItems {}),
    };
};

struct SuggestionsReply
{
    QList<Suggestion> suggestions;
    static constexpr FieldTable fields { field(
        "suggestions", &SuggestionsReply::suggestions, SuggestionItems {}) };
};

} // namespace

// For example, an object with "suggestion": "Add a wait" and "detail": "Two seconds" but no
// "title" becomes the title "Add a wait" with the detail "Two seconds". When both "description"
// and "detail" hold text, "description" wins.
Suggestion Suggestion::of(const JSONValue &item)
{
    if (std::optional<Outside> own = item.text())
        return { std::move(*own), std::nullopt };
    Suggestion out;
    std::optional<Outside> title;
    for (const char *key : { "title", "suggestion", "message" }) {
        title = item[key].text();
        if (title)
            break;
    }
    // Writing the whole item out keeps an object of unknown shape visible as a row instead of
    // dropping it or leaving its title blank.
    out.title = title ? std::move(*title) : Outside(wfInline(item));
    out.detail = item["description"].text();
    if (!out.detail)
        out.detail = item["detail"].text();
    return out;
}

Suggestion Suggestion::decode(JSONDecoder &decoder)
{
    JSONValue item;
    decoder.readValue(item);
    return of(item);
}

// The cast cuts the fraction off rather than rounding: 79.9 reads "79" and scoreColor() makes it
// orange. Rounding would show an orange 80 beside a green one.
QString scoreText(const Card &quality)
{
    return quality.score ? QString::number(qint64(*quality.score)) : QStringLiteral("—");
}

// Compares the uncut score, with 80 and 50 belonging to the better colour. A missing score is red,
// the same as a low one.
NamedColor scoreColor(const Card &quality)
{
    if (!quality.score)
        return NamedColor::Red;
    if (*quality.score >= 80)
        return NamedColor::Green;
    if (*quality.score >= 50)
        return NamedColor::Orange;
    return NamedColor::Red;
}

// Lower-cases the rest of each word too: "flaky_selector" becomes "Flaky Selector" and "API_error"
// becomes "Api Error". Doubled separators leave empty words, which are kept, so the spaces between
// words survive as they came.
QString titleCase(const QString &text)
{
    QStringList words = QString(text).replace(u'_', u' ').split(u' ');
    for (QString &word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

QList<Dimension> dimensions(const Card &quality)
{
    if (!quality.dimensions)
        return {};
    // Finds a small letter followed directly by a capital and parts them: "errorHandling" becomes
    // "error Handling", which titleCase() then finishes. A run of capitals has no such place, so
    // "HTTPError" ends up as "Httperror". Static, so the pattern is built once.
    static const QRegularExpression camel(QStringLiteral("([a-z])([A-Z])"));
    QList<Dimension> out;
    // A QMap holds its names sorted.
    for (auto it = quality.dimensions->cbegin(); it != quality.dimensions->cend(); ++it) {
        // The runner's key, split and cased from its bounded start.
        const QString split = QString(Outside(it.key()).row()).replace(camel, QStringLiteral("\\1 \\2"));
        // Only the bar is held to 0 to 100; the number beside it stays as the runner sent it. A
        // value of 130.7 gives a full bar next to 130, and -5 an empty bar next to -5.
        out.append({ titleCase(split), std::clamp(*it, 0.0, 100.0), qint64(*it) });
    }
    return out;
}

QString blameTitle(const Card &blame)
{
    // Cased once bounded: the heading is a few words, not the whole of what came.
    return blame.blame ? titleCase(blame.blame->wrapped(OutsideText::shownLimit, 2))
                       : QStringLiteral("Unknown");
}

std::optional<QString> confidenceText(const Card &blame)
{
    if (!blame.confidence)
        return std::nullopt;
    return u"Confidence " + Fmt::percent(blame.confidence);
}

// The choice goes by which member is present, not by how much text it holds.
QString postmortemText(const Card &postmortem)
{
    if (postmortem.postmortem)
        return postmortem.postmortem->wrapped();
    if (postmortem.summary)
        return postmortem.summary->wrapped();
    return QStringLiteral("No postmortem available.");
}

namespace {

Card cardOf(const QualityReply &quality)
{
    Card card;
    card.score = quality.score;
    // Anything but an object leaves the card's dimensions unset, while an empty object gives an
    // empty map; dimensions() returns no rows for either.
    if (quality.dimensions && quality.dimensions->isObject()) {
        QMap<QString, double> &dimensions = card.dimensions.emplace();
        for (const auto &[name, value] : quality.dimensions->members())
            dimensions.insert(name, value.doubleValue().value_or(0));
    }
    return card;
}

Card cardOf(const BlameReply &blame)
{
    Card card;
    card.blame = blame.blame;
    card.confidence = blame.confidence;
    card.reason = blame.reason;
    return card;
}

Card cardOf(const PostmortemReply &postmortem)
{
    Card card;
    card.clusterLabel = postmortem.clusterLabel;
    card.postmortem = postmortem.postmortem;
    card.summary = postmortem.summary;
    card.failureCause = postmortem.failureCause;
    card.suggestions = postmortem.suggestions;
    return card;
}

Card cardOf(const SuggestionsReply &suggestions)
{
    Card card;
    card.suggestions = suggestions.suggestions;
    return card;
}

// The Reply type picks both the decoding and the cardOf() overload, so a new section needs a reply
// struct and an overload of its own. A failed request and an undecodable reply leave by the same
// error path.
template<class Reply>
std::expected<Card, RunnerError> cardIn(const std::expected<JSONValue, RunnerError> &reply)
{
    auto read = RunnerClient::decode<Reply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return cardOf(*read);
}

template<class Reply>
QCoro::Task<std::expected<Card, RunnerError>> fetchCard(WFRunnerLink runner, HttpRequest request)
{
    auto getting = RunDetailRequests::get<Reply>(runner, std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply)
        co_return std::unexpected(reply.error());
    const Card card = cardOf(*reply);
    co_return card;
}

} // namespace

// The synchronous twin of fetch(), for a reply already in hand. Both map names to reply types with
// the same branches, and a section added to one must be added to the other.
std::expected<Card, RunnerError> read(
    const QString &section, const std::expected<JSONValue, RunnerError> &reply)
{
    if (section == u"quality")
        return cardIn<QualityReply>(reply);
    if (section == u"blame")
        return cardIn<BlameReply>(reply);
    if (section == u"postmortem")
        return cardIn<PostmortemReply>(reply);
    // Any name but the three above is read as suggestions, a misspelt one included.
    return cardIn<SuggestionsReply>(reply);
}

// Not a coroutine itself: it picks the reply type and hands back fetchCard()'s task. The section
// is therefore only read during the call, and its reference needn't outlive it.
QCoro::Task<std::expected<Card, RunnerError>> fetch(
    WFRunnerLink runner, const QString &section, HttpRequest request)
{
    if (section == u"quality")
        return fetchCard<QualityReply>(runner, std::move(request));
    if (section == u"blame")
        return fetchCard<BlameReply>(runner, std::move(request));
    if (section == u"postmortem")
        return fetchCard<PostmortemReply>(runner, std::move(request));
    return fetchCard<SuggestionsReply>(runner, std::move(request));
}

QString analyzeLabel(const QString &section)
{
    return section == u"postmortem" ? QStringLiteral("Write Postmortem") : QStringLiteral("Analyze");
}

} // namespace RunAI

RunAIModel::RunAIModel(WFRunnerLink runner, QString runId, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
{
    // A task runner for each section, so that starting one section again can't cancel another's
    // request. The keys set here are also the only sections load() accepts.
    for (const QString &section : RunAI::sections)
        m_tasks.insert(section, std::make_shared<TaskRunner>());
}

RunAIModel::~RunAIModel() = default;

void RunAIModel::start(const QString &runStatus)
{
    load(QStringLiteral("quality"));
    load(QStringLiteral("blame"));
    load(QStringLiteral("suggestions"));
    // For a run with any other status the postmortem isn't requested here and waits for an
    // explicit load().
    if (runStatus == u"failed" || runStatus == u"stopped")
        load(QStringLiteral("postmortem"));
}

void RunAIModel::load(const QString &section)
{
    const std::shared_ptr<TaskRunner> runner = m_tasks.value(section);
    if (!runner)
        return;
    // Marked and announced before the task starts: a task that ended at once would otherwise clear
    // the mark first and leave the section loading for good.
    m_loading.insert(section);
    Q_EMIT changed(section);
    detach(runner->start([this, section](CancellationToken cancel) { return loadTask(section, cancel); }));
}

// Sections with neither a reply nor an error are left alone, so a refresh doesn't begin an
// analysis nobody asked for, nor restart one still on its first load.
void RunAIModel::reload()
{
    for (const QString &section : RunAI::sections)
        if (m_replies.contains(section) || m_errors.contains(section))
            load(section);
}

void RunAIModel::retryFailed()
{
    // An error stays stored while its section loads again, hence the second test: without it,
    // another Retry would restart requests already on their way.
    for (const QString &section : RunAI::sections)
        if (m_errors.contains(section) && !m_loading.contains(section))
            load(section);
}

// The section is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first wait.
QCoro::Task<> RunAIModel::loadTask(QString section, CancellationToken cancel)
{
    // The model may be destroyed while the request is out. After the wait this pointer is checked
    // before any member is touched.
    QPointer self(this);
    HttpRequest request { .path
        = UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("ai"), section }),
        .timeout = std::chrono::seconds(120),
        .cancel = cancel };
    auto fetching = RunAI::fetch(m_runner, section, std::move(request)); // named: see Gcc12Coroutines.h
    const auto read = co_await std::move(fetching);
    // A newer load of this section took over: it ends the loading state.
    if (!self || cancel.isCancelled())
        co_return;
    // Success replaces the reply and clears the error; failure stores the error beside the earlier
    // reply. A cancellation reported by the runner stores neither, but still ends the loading
    // state below.
    if (read) {
        m_errors.remove(section);
        m_replies.insert(section, *read);
    } else if (!WFRunner::isCancellation(read.error())) {
        m_errors.insert(section, RunDetailRequests::text(read.error()));
    }
    // Cleared before the signal, as listeners ask isLoading() from within it.
    m_loading.remove(section);
    Q_EMIT changed(section);
}

std::optional<RunAI::Card> RunAIModel::reply(const QString &section) const
{
    const auto it = m_replies.constFind(section);
    return it == m_replies.cend() ? std::nullopt : std::optional<RunAI::Card>(*it);
}

std::optional<ShownText> RunAIModel::error(const QString &section) const
{
    const auto it = m_errors.constFind(section);
    return it == m_errors.cend() ? std::nullopt : std::optional<ShownText>(*it);
}

} // namespace Pelorin

#include "moc_RunAIModel.cpp"
