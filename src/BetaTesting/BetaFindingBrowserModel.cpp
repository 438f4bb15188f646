/*
 * Puts a findings table behind a selection and a sort order, and turns actions on a finding into
 * routes on the page. The list itself lives in the table model, whose signals are passed on as
 * findingsChanged. The comparator reads the sort order held here, so an order change has to be
 * followed by refilter() to reach the rows. Webapp names are looked up in the page's list at each
 * use, not stored.
 */
#include "BetaTesting/BetaFindingBrowserModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/Clock.h"
#include "TestingKit/TestingRoles.h"

namespace Pelorin {

namespace {

using Key = BetaInsights::SortRule::Key;

// The list order must match the Column enum, since sortColumn() and the repaint of the webapp
// column go by position. The cells keep a reference to the owner, which holds as the table is the
// owner's child. Webapp carries -1 where the others name a sort key.
QList<BetaFindingColumn> browserColumns(const BetaFindingBrowserModel &owner)
{
    const auto secondary = [](const QString &text, int role) -> QVariant {
        if (role == Qt::DisplayRole)
            return text;
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        // An invalid QVariant leaves the role unset.
        return {};
    };
    return {
        { QStringLiteral("Severity"), 80, 80, int(Key::Severity), BetaFindingCells::severity },
        { QStringLiteral("Finding"), 150, 240, int(Key::Title),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                if (role == Qt::DisplayRole)
                    return f.title.row();
                if (role == TestingRoles::Detail)
                    return f.path();
                return {};
            } },
        { QStringLiteral("Webapp"), 70, 100, -1,
            [&owner, secondary](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                const BetaProject *project = owner.projectOf(f);
                return secondary(project ? project->name.row() : QStringLiteral("—"), role);
            } },
        { QStringLiteral("Status"), 80, 80, int(Key::Status), BetaFindingCells::status },
        { QStringLiteral("Found"), 70, 90, int(Key::Discovered),
            [secondary](const BetaFinding &f, int role, const QDateTime &now) -> QVariant {
                return secondary(Fmt::relative(f.discoveredAt, now), role);
            } },
    };
}

} // namespace

// browserColumns() gets this object before it is fully built and only stores the reference. The
// comparator is set in the body, when m_sortOrder exists.
BetaFindingBrowserModel::BetaFindingBrowserModel(BetaTestingModel &page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_table(new BetaFindingsModel(
          browserColumns(*this), [app = &page.app()] { return app->clock().now(); }, this))
{
    m_table->setLess([this](const BetaFinding &a, const BetaFinding &b) {
        return BetaInsights::before(a, b, m_sortOrder);
    });
    // The requested direction is ignored: clicked() works out the new order from the present one.
    // The order is stored before refilter(), because the comparator reads it, and sortChanged
    // comes last, so listeners find the rows already sorted.
    connect(m_table, &BetaFindingsModel::sortRequested, this, [this](int key, Qt::SortOrder) {
        m_sortOrder = BetaInsights::clicked(std::move(m_sortOrder), Key(key));
        m_table->refilter();
        Q_EMIT sortChanged();
    });
    connect(m_table, &BetaFindingsModel::findingsReset, this, &BetaFindingBrowserModel::findingsChanged);
    connect(m_table, &BetaFindingsModel::findingChanged, this, &BetaFindingBrowserModel::findingsChanged);
    // The webapp column names findings by the page's list.
    connect(&page, &BetaTestingModel::projectsChanged, m_table, [this] {
        // With no rows the last index would be row -1. With three rows the range runs from (0, 2)
        // to (2, 2), so just the webapp cells are redrawn.
        if (m_table->rowCount() > 0)
            Q_EMIT m_table->dataChanged(
                m_table->index(0, Webapp), m_table->index(m_table->rowCount() - 1, Webapp));
    });
}

BetaFindingBrowserModel::~BetaFindingBrowserModel() = default;

void BetaFindingBrowserModel::setFindings(QList<BetaFinding> findings)
{
    m_table->setFindings(std::move(findings));
}

void BetaFindingBrowserModel::remove(const QString &id)
{
    m_table->remove(id);
}

// Setting the same id again is silent, which ends the round trip between a view's selection and
// this one.
void BetaFindingBrowserModel::setSelection(std::optional<QString> id)
{
    if (id == m_selection)
        return;
    m_selection = std::move(id);
    Q_EMIT selectionChanged();
}

// Null both when nothing is selected and when the selected id is not listed. Use the pointer
// before the list next changes.
const BetaFinding *BetaFindingBrowserModel::selected() const
{
    return m_selection ? m_table->finding(*m_selection) : nullptr;
}

// With the starting order the key is Severity, found at column 0; Discovered would give 4. A key
// that no column carries gives -1.
int BetaFindingBrowserModel::sortColumn() const
{
    for (int column = 0; column < m_table->columns().size(); ++column)
        if (m_table->columns()[column].sortKey == int(m_sortOrder.first().key))
            return column;
    return -1;
}

const BetaProject *BetaFindingBrowserModel::projectOf(const BetaFinding &finding) const
{
    return BetaInsights::projectOf(m_page.projects(), finding.projectId.wire());
}

// The loop runs over the list, not the set, so with several ids the list's order decides. The
// result is a copy.
std::optional<BetaFinding> BetaFindingBrowserModel::actedOn(const QSet<QString> &ids) const
{
    for (const BetaFinding &finding : m_table->findings())
        if (ids.contains(finding.id.key()))
            return finding;
    return std::nullopt;
}

void BetaFindingBrowserModel::openRun(const BetaFinding &finding, bool titled)
{
    const BetaProject *project = titled ? projectOf(finding) : nullptr;
    // The title is left out both when `titled` is false and when the finding's webapp is not
    // listed.
    m_page.path().push(
        BetaRoute::run(finding.runId.wire(), project ? std::optional(project->name) : std::nullopt)
            .toVariant());
}

} // namespace Pelorin

#include "moc_BetaFindingBrowserModel.cpp"
