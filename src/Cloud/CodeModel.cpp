/*
 * Holds what the code activity page shows: a store with the figures, a task that loads them, and a
 * sortable table of repositories. A range change in the store reaches the reload task, and the
 * store's data signal runs syncRepos, which puts the filtered repositories into the table. A new
 * filter takes that last step alone, with no load.
 */
#include "Cloud/CodeModel.h"

#include "Cloud/CloudCall.h"
#include "Cloud/CodeText.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

namespace {

// The entries stand in the order of RepoColumn, because the constructor names its first sort
// column by that enum: a column moved here must move there too. The number columns compare the raw
// counts, not the shortened texts they show.
QList<CloudColumn<CodeRepo>> codeRepoColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        { .title = QStringLiteral("Repo"),
            .text = [](const CodeRepo &r) { return r.fullName.row(); },
            .less
            = [](const CodeRepo &a,
                  const CodeRepo &b) { return a.fullName.wire().localeAwareCompare(b.fullName.wire()) < 0; },
            .toolTip = [](const CodeRepo &r) -> QString {
                return r.isPrivate ? OutsideText::sentence(QStringLiteral("%1 · Private"), r.fullName)
                                   : r.fullName.wire();
            },
            .dot = [](const CodeRepo &r) { return r.color; },
            .width = 280 },
        { .title = QStringLiteral("App"),
            .text = [](const CodeRepo &r) { return r.appName ? r.appName->row() : QStringLiteral("—"); },
            .color = [](const CodeRepo &) { return std::optional(NamedColor::Secondary); },
            .width = 140 },
        { .title = QStringLiteral("Commits"),
            .text = [](const CodeRepo &r) { return PLFormat::compact(r.commits); },
            .less = [](const CodeRepo &a, const CodeRepo &b) { return a.commits < b.commits; },
            .alignment = right,
            .monospacedDigits = true,
            .width = 70 },
        { .title = QStringLiteral("Added"),
            .text = [](const CodeRepo &r) -> QString { return u'+' + PLFormat::compact(r.additions); },
            .less = [](const CodeRepo &a, const CodeRepo &b) { return a.additions < b.additions; },
            .color = [](const CodeRepo &) { return std::optional(NamedColor::Green); },
            .alignment = right,
            .monospacedDigits = true,
            .width = 70 },
        { .title = QStringLiteral("Removed"),
            .text = [](const CodeRepo &r) -> QString {
                // The count itself is positive, so the sign is put on here, as a true minus
                // (U+2212) and not a hyphen.
                return QStringLiteral("\u2212") + PLFormat::compact(r.deletions);
            },
            .less = [](const CodeRepo &a, const CodeRepo &b) { return a.deletions < b.deletions; },
            .color = [](const CodeRepo &) { return std::optional(NamedColor::Red); },
            .alignment = right,
            .monospacedDigits = true,
            .width = 70 },
        { .title = QStringLiteral("Last commit"),
            .text = [](const CodeRepo &r) { return CodeText::status(r); },
            .toolTip = [](const CodeRepo &r) { return r.syncError ? r.syncError->wire() : QString(); },
            .color =
                [](const CodeRepo &r) {
                    // Red goes with the text "Sync failed": CodeText::status tests syncError
                    // before anything else, and the tooltip then gives the reason.
                    return std::optional(r.syncError ? NamedColor::Red : NamedColor::Secondary);
                },
            .width = 120 },
    };
}

} // namespace

// The store is made before the reload task and the table, in the order the members are declared,
// and is the object both of the task's lambdas work on. The first lambda gives the range as text,
// the second runs the load.
CodeModel::CodeModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_store(new CodeStore(this))
    , m_reload(new CloudReloadTask(
          app, [this] { return wireText(m_store->range()); },
          [this](CancellationToken cancel) { return loadCloudStore(m_app, m_store, std::move(cancel)); },
          true, this))
    , m_repos(new CloudTableModel<CodeRepo>(
          codeRepoColumns(), CloudTableModel<CodeRepo>::Sort { Commits, Qt::DescendingOrder }, this))
{
    connect(m_store, &CodeStore::rangeChanged, m_reload, &CloudReloadTask::inputsChanged);
    // Connected before CodeView can connect its own slot to the same signal. Qt calls direct
    // connections in the order they were made, so the table already has the new rows when the view
    // rebuilds.
    connect(m_store, &CodeStore::dataChanged, this, &CodeModel::syncRepos);
}

void CodeModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    // Stored first, since syncRepos reads m_filter; the signal comes last, so listeners find the
    // table already filtered.
    m_filter = filter;
    syncRepos();
    Q_EMIT filterChanged();
}

std::optional<QUrl> CodeModel::repoToOpen(const QStringList &ids) const
{
    if (!m_store->stats())
        return std::nullopt;
    // The first match decides: if its address may not open, the answer is empty even when a later
    // repository is also among the ids.
    for (const CodeRepo &repo : m_store->stats()->repos) {
        if (ids.contains(repo.id))
            return CodeText::opensRepo(repo.htmlUrl) ? std::optional(repo.htmlUrl) : std::nullopt;
    }
    return std::nullopt;
}

void CodeModel::syncRepos()
{
    const auto &stats = m_store->stats();
    // Without stats the table is emptied, so no rows of an earlier load stay behind.
    m_repos->setRows(stats ? CodeText::matching(stats->repos, m_filter) : QList<CodeRepo>());
}

} // namespace Pelorin

#include "moc_CodeModel.cpp"
