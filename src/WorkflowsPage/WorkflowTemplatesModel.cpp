/*
 * Loads the template catalogue from the runner, filters it for the gallery, and flattens a
 * workflow document into outline rows. load() runs loadTask as a coroutine, which moves m_state
 * from loading to loaded or failed and replaces m_templates on success. The setters emit a signal
 * when their value really changes, and listeners then read categories() and visible(), which are
 * computed afresh from m_templates at each call. wfStepRows stands apart from the model and works
 * on the document it is given.
 */
#include "WorkflowTemplatesModel.h"

#include "Runner/RunnerClient.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Workflows/WFRunner.h"

#include "Shared/AssignIfChanged.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WFStepTree.h"

#include <algorithm>

namespace Pelorin {

namespace {

using TemplatesReply = ListUnder<"templates", WFTemplate>;

} // namespace

// The id has no fallback here, whereas a missing name becomes "Template" and a missing category
// keeps the member's default, "Other". The counts stay optional so that an absent count can be
// told from 0.
WFTemplate WFTemplate::decode(JSONDecoder &decoder)
{
    WFTemplate t;
    decoder.readMember("id", t.id, Wire::Id {});
    t.name = decoder.optional<Outside>("name").value_or(Outside(QStringLiteral("Template")));
    t.description = decoder.optional<Outside>("description").value_or(Outside());
    t.category = decoder.optional<Outside>("category").value_or(t.category);
    t.tags = decoder.optional<QList<Outside>>("tags").value_or(QList<Outside>());
    t.stepCount = decoder.optional<qint64>("stepCount");
    t.inputCount = decoder.optional<qint64>("inputCount");
    t.hasSchedule = decoder.optional<bool>("hasSchedule").value_or(false);
    return t;
}

WorkflowTemplatesModel::WorkflowTemplatesModel(WorkflowsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{ }

void WorkflowTemplatesModel::setCategory(const Outside &category)
{
    if (assignIfChanged(m_category, category))
        Q_EMIT changed();
}

void WorkflowTemplatesModel::setSearch(const QString &search)
{
    if (assignIfChanged(m_search, search))
        Q_EMIT changed();
}

void WorkflowTemplatesModel::setPreview(const std::optional<WFTemplate> &preview)
{
    if (assignIfChanged(m_preview, preview))
        Q_EMIT previewChanged();
}

void WorkflowTemplatesModel::setState(LoadState state)
{
    if (assignIfChanged(m_state, std::move(state)))
        Q_EMIT changed();
}

// Reads all the templates, not the visible ones, so choosing a category does not shrink the
// choices. Templates in Ops, Dev and Ops give Dev, Ops.
QList<Outside> WorkflowTemplatesModel::categories() const
{
    QList<Outside> out;
    for (const WFTemplate &t : m_templates) {
        if (!out.contains(t.category))
            out.append(t.category);
    }
    std::sort(out.begin(), out.end()); // by code point
    return out;
}

// Both filters must pass, and an empty one lets everything through. The runner's order is kept.
// The search runs over the wire text, so it can match beyond the part a card has room for.
QList<WFTemplate> WorkflowTemplatesModel::visible() const
{
    QList<WFTemplate> out;
    const auto has
        = [this](const Outside &text) { return text.wire().contains(m_search, Qt::CaseInsensitive); };
    for (const WFTemplate &t : m_templates) {
        if (!m_category.isEmpty() && t.category != m_category)
            continue;
        if (!m_search.isEmpty() && !has(t.name) && !has(t.description)
            && std::none_of(t.tags.cbegin(), t.tags.cend(), has))
            continue;
        out.append(t);
    }
    return out;
}

ShownText WorkflowTemplatesModel::subtitle() const
{
    return ShownText::ours(counted(m_templates.size(), u"template", u"templates"));
}

void WorkflowTemplatesModel::load()
{
    m_load.start([this](CancellationToken cancel) { return loadTask(cancel); });
}

QCoro::Task<> WorkflowTemplatesModel::loadTask(CancellationToken cancel)
{
    // The model may be destroyed while the request is awaited, so no member may be touched after
    // the co_await until this pointer is tested.
    QPointer self(this);
    setState(LoadState::loading());
    HttpRequest request { "GET", "/workflow-templates" };
    request.cancel = cancel;
    // Read as none, a list of another shape would say the runner has no templates.
    auto list = co_await WFRunner::get<TemplatesReply>(m_host.runner(), std::move(request));
    if (!self)
        co_return;
    if (!list) {
        // A cancelled load leaves the state alone: a newer load may already have set its own,
        // which a failure written here would replace. After a real failure the earlier templates
        // stay in m_templates.
        if (!isCancellation(list.error(), cancel))
            setState(LoadState::failed(WFRunner::message(list.error())));
        co_return;
    }
    m_templates = std::move(list->items);
    // Set directly rather than through setState, so that one signal announces the templates and
    // the state together.
    m_state = LoadState::loaded();
    Q_EMIT changed();
}

QList<WFStepRow> wfStepRows(const JSONValue &document)
{
    constexpr qsizetype unknownTypeLimit = 40;
    QList<WFStepRow> rows;
    for (const WFStepPath &path : WFTree::allPaths(document)) {
        const std::optional<JSONValue> step = WFTree::step(document, path);
        if (!step)
            continue;
        // Nothing when the step's type is absent or not a string; the title then falls to "?".
        // Without a known kind the row also counts as not dangerous.
        const std::optional<QString> type = (*step)["type"].string();
        const WFStepKind *kind = WFStepCatalog::kind(type);
        WFStepRow row;
        row.location = ShownText::ours(path.label());
        row.symbol = kind ? kind->symbol : QStringLiteral("questionmark");
        // An unknown type from the file shows its start beside the step's summary.
        row.title = kind ? ShownText::ours(kind->label)
            : type       ? Outside(*type).shown(unknownTypeLimit, 1)
                         : ShownText::ours(QStringLiteral("?"));
        row.summary = OutsideText::rowText(WFStepCatalog::describe(*step));
        row.dangerous = kind && kind->dangerous;
        row.requiresReview = (*step)["requiresReview"].boolValue().value_or(false);
        // A top-level step has a path of one hop and gets depth 0; a step nested one level down
        // has two hops and gets 1.
        row.depth = int(path.hops.size()) - 1;
        rows.append(row);
    }
    return rows;
}

} // namespace Pelorin

#include "moc_WorkflowTemplatesModel.cpp"
