/*
 * Loads the runner's OpenAPI document and turns it into a filtered, sectioned list. load() fetches
 * through the pane state, and apply() stores the document, extracts its sorted operations and
 * calls rebuild(), which setQuery() also uses. Rows refer to operations by index into m_all, so
 * the rows must be rebuilt whenever that list is replaced. The static functions work on their
 * arguments alone.
 */
#include "Settings/Connect/ConnOpenAPIModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerSupervisor.h"
#include "Settings/Connect/ConnTasks.h"
#include "Shared/OutsideText.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// UTF-16 units reordered so that comparing them orders by code point: surrogates (planes 1-16)
// above the rest of the basic plane.
char16_t openAPICodePointKey(char16_t unit)
{
    // Units from 0xE000 move down by 0x800 and surrogates move up by 0x2000, which swaps the two
    // blocks without overlap. U+FF5E becomes 0xF75E and the lead surrogate 0xD83D becomes 0xF83D,
    // so U+FF5E sorts before U+1F600, as its code point does.
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

QCoro::Task<PaneResult> openAPIFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnOpenAPIModel> model)
{
    HttpRequest request;
    request.path = UrlPath(u"/developer/openapi"_s);
    request.cancel = cancel;
    auto call = connPaneRead(client.get<ConnOpenAPISpec>(std::move(request)), cancel);
    const auto spec = co_await std::move(call);
    if (!spec)
        co_return std::unexpected(spec.error());
    // The model may have been destroyed during the wait; the document is then dropped and an empty
    // result returned.
    if (model)
        co_return model->apply(*spec);
    co_return PaneResult();
}

// Tag comes first because rebuild() starts a new section whenever the tag changes; operations of
// one tag must therefore be adjacent.
bool openAPIOpLess(const ConnOpenAPIOp &a, const ConnOpenAPIOp &b)
{
    if (a.tag != b.tag)
        return ConnOpenAPIModel::codePointLess(a.tag.wire(), b.tag.wire());
    if (a.path != b.path)
        return ConnOpenAPIModel::codePointLess(a.path.wire(), b.path.wire());
    return ConnOpenAPIModel::codePointLess(a.method, b.method);
}

// Tag and method are not searched, so typing a section's name finds only operations that have it
// in their path or summary.
bool openAPIPasses(const ConnOpenAPIOp &op, const QString &query)
{
    return query.isEmpty() || op.path.wire().contains(query, Qt::CaseInsensitive)
        || op.summary.wire().contains(query, Qt::CaseInsensitive);
}

} // namespace

// Compares exactly, so the method must already be upper case: "get" would give Secondary.
ConnOpenAPIModel::Tone ConnOpenAPIModel::tone(QStringView method)
{
    if (method == u"GET")
        return Tone::Blue;
    if (method == u"POST")
        return Tone::Green;
    if (method == u"PUT" || method == u"PATCH")
        return Tone::Orange;
    return method == u"DELETE" ? Tone::Red : Tone::Secondary;
}

bool ConnOpenAPIModel::codePointLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // The first differing unit decides. If there is none, the shorter text comes first, so
        // "/runs" sorts before "/runs/{id}".
        if (x != y)
            return openAPICodePointKey(x) < openAPICodePointKey(y);
    }
    return a.size() < b.size();
}

// Reads leniently: a path entry that is not an object is skipped, and so is a key that is not one
// of the five methods. A path "/runs" holding "get" and "parameters" yields one operation, with id
// "get /runs".
QList<ConnOpenAPIOp> ConnOpenAPIModel::operations(const JSONValue &spec)
{
    static const QStringList methods { u"get"_s, u"post"_s, u"put"_s, u"patch"_s, u"delete"_s };
    QList<ConnOpenAPIOp> ops;
    const JSONValue paths = spec["paths"]; // null unless spec is an object
    if (!paths.isObject())
        return ops;
    for (const auto &[path, item] : paths.members()) {
        if (!item.isObject())
            continue;
        for (const auto &[method, operation] : item.members()) {
            if (!methods.contains(method)) // exact, case-sensitive
                continue;
            ConnOpenAPIOp op;
            op.id = method + u' ' + path;
            op.method = method.toUpper();
            op.path = Outside(path);
            op.summary = operation["summary"].text().value_or(Outside());
            // Only the first tag counts, so an operation tagged "Jobs" and "Admin" is listed once,
            // under "Jobs".
            op.tag = operation["tags"].at(0).text().value_or(Outside(u"Other"_s)); // null unless a list

            ops.append(std::move(op));
        }
    }
    std::sort(ops.begin(), ops.end(), openAPIOpLess);
    return ops;
}

QList<ConnOpenAPIOp> ConnOpenAPIModel::filtered(const QList<ConnOpenAPIOp> &ops, const QString &query)
{
    if (query.isEmpty())
        return ops;
    QList<ConnOpenAPIOp> out;
    for (const ConnOpenAPIOp &op : ops) {
        if (openAPIPasses(op, query))
            out.append(op);
    }
    return out;
}

ShownText ConnOpenAPIModel::title(const JSONValue &spec)
{
    const auto title = spec["info"]["title"].string();
    return title ? Outside(*title).row() : ShownText::ours(u"Runner API"_s);
}

ShownText ConnOpenAPIModel::subtitle(const JSONValue &spec)
{
    const JSONValue paths = spec["paths"];
    // Counts paths, not operations: one path with get and post counts as 1. An empty object as the
    // document reads "OpenAPI 3 · v? · 0 paths documented".
    const qsizetype count = paths.isObject() ? paths.count() : 0;
    return OutsideText::sentence(u"OpenAPI %1 · v%2 · %3 paths documented"_s,
        spec["openapi"].string().value_or(u"3"_s), spec["info"]["version"].string().value_or(u"?"_s), count);
}

QByteArray ConnOpenAPIModel::json(const JSONValue &spec)
{
    return spec.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
        .value_or(QByteArray());
}

QString ConnOpenAPIModel::url(const QUrl &api, const QString &path)
{
    // Plain joining that neither adds nor removes a slash: an address ending in "/api" with the
    // path "/runs" ends in "/api/runs".
    return api.toString() + path;
}

ConnOpenAPIModel::ConnOpenAPIModel(AppModel &app, QObject *parent)
    : QAbstractListModel(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

void ConnOpenAPIModel::setQuery(const QString &query)
{
    // An unchanged query must not reset the list, since a model reset makes attached views drop
    // their selection.
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

std::optional<ConnOpenAPIOp> ConnOpenAPIModel::opAt(int row) const
{
    // The range is tested before the row is read, and a header's -1 is caught before it can index
    // m_all.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).op < 0)
        return std::nullopt;
    return m_all.at(m_rows.at(row).op);
}

QString ConnOpenAPIModel::urlOf(const ConnOpenAPIOp &op) const
{
    return url(m_app.supervisor().endpoint().api(), op.path.wire());
}

QCoro::Task<> ConnOpenAPIModel::load(CancellationToken cancel)
{
    // The lambda holds a guarded pointer, so a fetch that ends after the model is gone does not
    // write to it.
    return m_state->load(
        [self = QPointer(this)](RunnerClient client, CancellationToken token) {
            return openAPIFetch(std::move(client), std::move(token), self);
        },
        std::move(cancel));
}

ConnOpenAPISpec ConnOpenAPISpec::decode(JSONDecoder &decoder)
{
    // A document of the runner's own: only its paths must be an object. What each path holds is
    // walked as the document's reader walks it (operations()).
    decoder.required<QMap<QString, JSONValue>>("paths");
    return ConnOpenAPISpec { decoder.value() };
}

PaneResult ConnOpenAPIModel::apply(const JSONValue &reply)
{
    const auto spec = RunnerClient::decode<ConnOpenAPISpec>(reply);
    // Returns before any member is touched, so the previous document and rows stay in place.
    if (!spec)
        return std::unexpected(PaneError(spec.error()));
    return apply(*spec);
}

PaneResult ConnOpenAPIModel::apply(const ConnOpenAPISpec &spec)
{
    m_spec = spec.document;
    // Must precede rebuild(), which reads m_all. The signal comes last, so its listeners find the
    // document and rows already matching.
    m_all = operations(spec.document);
    rebuild();
    Q_EMIT specChanged();
    return PaneResult();
}

void ConnOpenAPIModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    const Outside *tag = nullptr;
    for (int i = 0; i < m_all.size(); ++i) {
        const ConnOpenAPIOp &op = m_all.at(i);
        if (!openAPIPasses(op, m_query))
            continue;
        // A header is added just before the first passing operation of its tag, so a tag without
        // matches gets none. If operations 0 and 1 are tagged "A", 2 is tagged "B" and only 2
        // passes, the rows are the header "B" and operation 2.
        if (!tag || *tag != op.tag) {
            m_rows.append(Row { -1, op.tag.row(), {} });
            // Points into m_all, which must not change during this loop.
            tag = &op.tag;
        }
        // Stores the position in m_all, not among the filtered rows, so opAt() can look the
        // operation up directly.
        m_rows.append(Row { i, op.path.row(), op.summary.row() });
    }
    endResetModel();
}

int ConnOpenAPIModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConnOpenAPIModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    // Headers are answered in full here, because their index of -1 must not reach the lookup in
    // m_all below.
    if (row.op < 0) {
        if (role == IsSectionRole)
            return true;
        return role == Qt::DisplayRole ? QVariant(row.text) : QVariant();
    }
    const ConnOpenAPIOp &op = m_all.at(row.op);
    switch (role) {
    case IsSectionRole:
        return false;
    case Qt::DisplayRole:
        return row.text;
    case MethodRole:
        return op.method;
    case SummaryRole:
        return row.summary;
    case ToneRole:
        return int(tone(op.method));
    case Qt::ToolTipRole:
        // Made from the operation's own summary rather than the row's bounded text; without a
        // summary there is no tooltip.
        return op.summary.isEmpty() ? QVariant() : QVariant(op.summary.toolTip());
    default:
        return {};
    }
}

} // namespace Pelorin

#include "moc_ConnOpenAPIModel.cpp"
