/*
 * Loads the age report of one project and derives a table, chart points and counts from that
 * single list of findings. Choosing a project clears the list and starts a load; the load fills
 * m_findings and hands the same list to the table model. The resolved switch, the bucket and the
 * sort order never ask the runner again: they go through rowsChanged, which refilters the table
 * and then signals. Ages are worked out from the app's clock whenever they are needed, so a
 * finding can move to another bucket without a reload.
 */
#include "BetaTesting/BetaFindingAgeModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaTestingModel.h"
#include "Shared/Clock.h"
#include "TestingKit/TestingRoles.h"

#include <QPointer>

namespace Pelorin {

// The label is also the key: setBucket stores it and inBucket finds the range by it, so both must
// use the same spelling. The bounds are whole days that join up, 7 then 8, 30 then 31, 90 then 91,
// so no age falls between two buckets.
const QList<BetaFindingAgeModel::Bucket> &BetaFindingAgeModel::buckets()
{
    static const QList<Bucket> list {
        { QStringLiteral("< 1 day"), 0, 0 },
        { QStringLiteral("1–7 days"), 1, 7 },
        { QStringLiteral("8–30 days"), 8, 30 },
        { QStringLiteral("31–90 days"), 31, 90 },
        { QStringLiteral("> 90 days"), 91, 100000 },
    };
    return list;
}

// Spelled as findings carry them, since agePoints compares them exactly; their order is the order
// of the points within a bucket.
const QStringList &BetaFindingAgeModel::severities()
{
    static const QStringList list { QStringLiteral("critical"), QStringLiteral("high"),
        QStringLiteral("medium"), QStringLiteral("low"), QStringLiteral("info") };
    return list;
}

namespace {

using AgeKey = BetaInsights::SortRule::Key;

// Each column gives its title, widths, sort key and a function that answers by role. A key of -1
// marks a column without a sort rule.
QList<BetaFindingColumn> ageColumns()
{
    return {
        { QStringLiteral("Age"), 50, 50, int(AgeKey::Discovered),
            [](const BetaFinding &f, int role, const QDateTime &now) -> QVariant {
                const qint64 days = f.ageDays(now);
                if (role == Qt::DisplayRole)
                    return QString(QString::number(days) + u'd');
                // A breach outranks age: 45 days is orange, 45 days with a breach is red, and 30
                // days without one has no tint. The limit of 31 is where the "31–90 days" bucket
                // begins.
                if (role == TestingRoles::Tint && (f.slaBreached || days >= 31))
                    return int(f.slaBreached ? NamedColor::Red : NamedColor::Orange);
                return {};
            } },
        { QStringLiteral("Severity"), 80, 80, int(AgeKey::Severity), BetaFindingCells::severity },
        { QStringLiteral("Finding"), 150, 300, int(AgeKey::Title),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                return role == Qt::DisplayRole ? QVariant(f.title.row()) : QVariant();
            } },
        { QStringLiteral("Status"), 90, 90, int(AgeKey::Status), BetaFindingCells::status },
        { QStringLiteral("Assignee"), 80, 120, -1,
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                if (role == Qt::DisplayRole)
                    return f.assigneeId ? f.assigneeId->row() : QStringLiteral("—");
                if (role == TestingRoles::Tint)
                    return int(NamedColor::Secondary);
                return {};
            } },
        { QStringLiteral("SLA"), 36, 36, -1,
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                if (!f.slaBreached)
                    return {};
                if (role == Qt::DecorationRole)
                    return QStringLiteral("exclamationmark.circle.fill");
                if (role == Qt::ToolTipRole)
                    return QStringLiteral("SLA breached");
                return {};
            } },
    };
}

} // namespace

BetaFindingAgeModel::BetaFindingAgeModel(BetaTestingModel &page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_table(new BetaFindingsModel(
          ageColumns(), [app = &page.app()] { return app->clock().now(); }, this))
{
    // The table filters and sorts the full list by itself, with the same tests and order that
    // rows() uses. A change to one has to be made in the other, or the two will disagree.
    m_table->setFilter([this](const BetaFinding &f) { return isOpen(f) && inBucket(f); });
    m_table->setLess([this](const BetaFinding &a, const BetaFinding &b) {
        return BetaInsights::before(a, b, m_sortOrder);
    });
    connect(m_table, &BetaFindingsModel::sortRequested, this,
        [this](int key, Qt::SortOrder) { setSortOrder(BetaInsights::clicked(m_sortOrder, AgeKey(key))); });
}

// Finds the column of the leading sort rule, or -1 when no column has its key. The order must hold
// at least one rule, because first() needs an element.
int BetaFindingAgeModel::sortColumn() const
{
    for (int column = 0; column < m_table->columns().size(); ++column)
        if (m_table->columns()[column].sortKey == int(m_sortOrder.first().key))
            return column;
    return -1;
}

void BetaFindingAgeModel::rowsChanged()
{
    // Refiltered before the signal, so that listeners find the table already up to date.
    m_table->refilter();
    Q_EMIT changed();
}

BetaFindingAgeModel::~BetaFindingAgeModel() = default;

void BetaFindingAgeModel::start()
{
    m_projects = m_page.projects();
    connect(&m_page, &BetaTestingModel::projectsChanged, this, &BetaFindingAgeModel::projectsChanged);
    // A project chosen before start() is kept. Otherwise the one with the greatest last-tested key
    // is taken; the strict comparison lets the earlier project win a tie.
    if (m_projectId.isEmpty() && !m_projects.isEmpty()) {
        const BetaProject *latest = &m_projects.first();
        for (const BetaProject &project : m_projects)
            if (project.lastTestedSortKey() > latest->lastTestedSortKey())
                latest = &project;
        setProjectId(latest->id.wire());
    }
}

void BetaFindingAgeModel::projectsChanged()
{
    if (m_page.projects() == m_projects)
        return;
    m_projects = m_page.projects();
    Q_EMIT changed();
    // Serves a list that arrives after start(): if nothing is chosen yet, its first project is
    // selected, which also starts the load.
    if (m_projectId.isEmpty() && !m_projects.isEmpty())
        setProjectId(m_projects.first().id.wire());
}

void BetaFindingAgeModel::setProjectId(const QString &id)
{
    if (id == m_projectId)
        return;
    m_projectId = id;
    // What was loaded belongs to the webapp chosen before: never shown under this one's name.
    m_findings.clear();
    m_table->setFindings({});
    Q_EMIT changed();
    refresh();
}

void BetaFindingAgeModel::setIncludeResolved(bool on)
{
    if (on == m_includeResolved)
        return;
    m_includeResolved = on;
    rowsChanged();
}

void BetaFindingAgeModel::setBucket(std::optional<QString> label)
{
    if (label == m_bucket)
        return;
    m_bucket = std::move(label);
    rowsChanged();
}

void BetaFindingAgeModel::setSortOrder(QList<BetaInsights::SortRule> order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = std::move(order);
    rowsChanged();
}

qint64 BetaFindingAgeModel::age(const BetaFinding &finding) const
{
    return finding.ageDays(m_page.app().clock().now());
}

// With resolved findings included, a "fixed" one counts as open too, and so enters the chart, the
// SLA count and the rows. A finding whose confirmed is -1 stays out either way.
bool BetaFindingAgeModel::isOpen(const BetaFinding &finding) const
{
    static const QStringList resolved { QStringLiteral("fixed"), QStringLiteral("verified"),
        QStringLiteral("wont-fix"), QStringLiteral("duplicate") };
    return (m_includeResolved || !resolved.contains(finding.workflowStatus)) && finding.confirmed != -1;
}

bool BetaFindingAgeModel::inBucket(const BetaFinding &finding) const
{
    if (!m_bucket)
        return true;
    for (const Bucket &bucket : buckets())
        if (bucket.label == *m_bucket)
            return bucket.holds(age(finding));
    return true; // a label of no bucket narrows nothing
}

QList<BetaFinding> BetaFindingAgeModel::open() const
{
    QList<BetaFinding> list;
    for (const BetaFinding &finding : m_findings)
        if (isOpen(finding))
            list.append(finding);
    return list;
}

// Counts open findings per bucket and severity, always giving 25 points, zeros included, so each
// bucket has the same series. The chosen bucket plays no part here, and a severity outside the
// five is not counted.
QList<BetaFindingAgeModel::AgePoint> BetaFindingAgeModel::agePoints() const
{
    const QList<BetaFinding> findings = open();
    QList<AgePoint> points;
    for (const Bucket &bucket : buckets()) {
        // The pointers lead into the local findings list, which is const and lives until the
        // return.
        QList<const BetaFinding *> inBucket;
        for (const BetaFinding &finding : findings)
            if (bucket.holds(age(finding)))
                inBucket.append(&finding);
        for (const QString &severity : severities()) {
            const auto count = std::count_if(inBucket.cbegin(), inBucket.cend(),
                [&severity](const BetaFinding *f) { return f->severity == severity; });
            // Only the first letter is raised for display: "critical" becomes "Critical".
            points.append({ bucket.label, severity.first(1).toUpper() + severity.mid(1), int(count) });
        }
    }
    return points;
}

// Counts over all open findings, whatever bucket is chosen.
int BetaFindingAgeModel::slaCount() const
{
    const QList<BetaFinding> findings = open();
    return int(std::count_if(
        findings.cbegin(), findings.cend(), [](const BetaFinding &f) { return f.slaBreached; }));
}

QList<BetaFinding> BetaFindingAgeModel::rows() const
{
    QList<BetaFinding> list = open();
    list.removeIf([this](const BetaFinding &f) { return !inBucket(f); });
    return BetaInsights::sorted(std::move(list), m_sortOrder);
}

// Searches everything loaded, so a finding hidden by the filter is still found. With several ids
// the first in loaded order wins, as a set has no order of its own.
std::optional<BetaFinding> BetaFindingAgeModel::actedOn(const QSet<QString> &ids) const
{
    for (const BetaFinding &finding : m_findings)
        if (ids.contains(finding.id.key()))
            return finding;
    return std::nullopt;
}

QCoro::Task<> BetaFindingAgeModel::reload()
{
    if (m_projectId.isEmpty())
        co_return;
    // The project's id is copied here, so the request keeps to the project that was chosen when
    // the reload began.
    const auto make = [this, id = m_projectId](CancellationToken cancel) { return load(id, cancel); };
    co_await m_load.run(make);
}

void BetaFindingAgeModel::refresh()
{
    detach(reload());
}

// Takes its parameters by value, because a coroutine outlives the call that started it and
// references could dangle across the wait.
QCoro::Task<> BetaFindingAgeModel::load(QString projectId, CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make(
        "GET", { QStringLiteral("findings"), QStringLiteral("age-report") }, std::nullopt, cancel);
    request.query = { { QStringLiteral("projectId"), projectId } };
    const auto reply = co_await BetaRequests::get<BetaFindingsReply>(m_page.app(), std::move(request));
    // A cancelled load leaves the findings and the state untouched, so a late reply cannot
    // overwrite what a newer load has set.
    if (!self || cancel.isCancelled())
        co_return;
    if (auto findings = reply) {
        m_findings = std::move(findings->items);
        m_table->setFindings(m_findings);
        m_state = LoadState::loaded();
    } else {
        // The findings are left alone on failure: after a failed refresh of the same project the
        // earlier rows remain beside the failed state.
        m_state = LoadState::failed(BetaRequests::failureText(findings.error()));
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_BetaFindingAgeModel.cpp"
