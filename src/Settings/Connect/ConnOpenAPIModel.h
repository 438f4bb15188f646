#pragma once
// The API Reference tab's state: the runner's OpenAPI document as it was sent, its operations
// (get, post, put, patch and delete under each path) sorted by tag, path and method, and the
// filter typed over them, as a flat list of section headers and operation rows. Widget-free.
#include "Panes/PaneState.h"
#include "Shared/Outside.h"

#include <QAbstractListModel>

namespace Pelorin {

class AppModel;

// The runner's OpenAPI document, whole.
struct ConnOpenAPISpec
{
    JSONValue document;
    static ConnOpenAPISpec decode(JSONDecoder &decoder);
};

struct ConnOpenAPIOp
{
    QString id; // "get /workflows": method key, one space, path key; never shown
    QString method; // upper case, one of ours
    Outside path;
    Outside summary;
    Outside tag; // the first tag, or "Other"

    friend bool operator==(const ConnOpenAPIOp &, const ConnOpenAPIOp &) = default;
    friend size_t qHash(const ConnOpenAPIOp &op, size_t seed = 0)
    {
        return qHashMulti(seed, op.id, op.method, op.path, op.summary, op.tag);
    }
};

class ConnOpenAPIModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IsSectionRole = Qt::UserRole + 1, MethodRole, SummaryRole, ToneRole };
    // The badge colour of a method.
    enum class Tone { Blue, Green, Orange, Red, Secondary };
    static Tone tone(QStringView method);

    // The document's operations in display order.
    static QList<ConnOpenAPIOp> operations(const JSONValue &spec);
    // Those of `ops` whose path or summary contains `query`, ignoring case; all when it is empty.
    static QList<ConnOpenAPIOp> filtered(const QList<ConnOpenAPIOp> &ops, const QString &query);
    // Text order by code point, so upper case sorts before lower case.
    static bool codePointLess(QStringView a, QStringView b);
    static ShownText title(const JSONValue &spec);
    static ShownText subtitle(const JSONValue &spec);
    // Indented, keys sorted, "/" escaped; empty when the value cannot be written.
    static QByteArray json(const JSONValue &spec);
    // The runner's API address followed by the path as it stands.
    static QString url(const QUrl &api, const QString &path);

    explicit ConnOpenAPIModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const JSONValue &spec() const { return m_spec; }
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    // The operations that pass the filter, in display order.
    QList<ConnOpenAPIOp> ops() const { return filtered(m_all, m_query); }
    // The operation of a list row; none for a section header.
    std::optional<ConnOpenAPIOp> opAt(int row) const;
    QString urlOf(const ConnOpenAPIOp &op) const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // The OpenAPI document, whose `paths` must be an object, or unreadable (nothing changes).
    PaneResult apply(const ConnOpenAPISpec &spec);
    PaneResult apply(const JSONValue &reply);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void specChanged();

private:
    // A list row with the texts it shows, bounded when the rows are made.
    struct Row
    {
        int op = -1; // into m_all; -1 for a header
        QString text; // the header's tag, or the operation's path
        QString summary;
    };
    void rebuild();

    AppModel &m_app;
    PaneState *m_state;
    JSONValue m_spec;
    QString m_query;
    QList<ConnOpenAPIOp> m_all; // sorted
    QList<Row> m_rows;
};

} // namespace Pelorin
