/*
 * Turns the page model's runs and tests into rows for Qt's item views and paints the runs cells
 * that need more than one colour or line. Both table models keep their own copy of the rows and
 * compare it with the page model's list when that emits changed, resetting only if it differs.
 * Test names, the sort rules and the current time are not stored here but asked for when needed.
 * data() hands out plain text plus extra roles, and the delegate at the end builds its badges and
 * coloured counts from those roles.
 */
#include "BetaTesting/BetaRunsTables.h"

#include "BetaTesting/BetaRunsModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

QString BetaTesting::dateText(const std::optional<QDateTime> &date)
{
    // An optional that is set can still hold an invalid QDateTime, so both cases are caught before
    // the conversion to local time.
    if (!date || !date->isValid())
        return QStringLiteral("—");
    const QLocale locale;
    // The day, month, year order is fixed, while the month name and the time part follow the
    // default locale: a short time format of HH:mm gives the pattern d MMM yyyy, HH:mm.
    return locale.toString(date->toLocalTime(), u"d MMM yyyy, " + locale.timeFormat(QLocale::ShortFormat));
}

namespace {

using RunKey = BetaRunsModel::RunSortKey;

// Shared by both models. Anything but the text of a horizontal header in range yields an invalid
// QVariant, which Qt takes as "nothing set for this role".
QVariant headerOf(const QList<BetaColumn> &columns, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns.size())
        return {};
    return columns[section].header;
}

} // namespace

// ---- runs ----

const QList<BetaColumn> &BetaRunsTableModel::columns()
{
    // Each entry is header, minimum width, ideal width and sort key, with -1 for a column that
    // cannot be sorted. The position in the list must match the Column enum, because data()
    // switches on the enum while headers, widths and sorting index this list.
    static const QList<BetaColumn> list {
        { QStringLiteral("Status"), 110, 150, int(RunKey::Status) },
        { QStringLiteral("Started"), wholeCellsWidth, 170, int(RunKey::Started) }, // a date is never cut
        { QStringLiteral("Test"), 80, 120, -1 },
        { QStringLiteral("Findings"), 90, 120, int(RunKey::Findings) },
        { QStringLiteral("C / H / M / L"), 150, 160, -1 }, // four three-digit counts
        { QStringLiteral("Pages"), 50, 50, int(RunKey::Pages) },
        { QStringLiteral("Duration"), 70, 90, int(RunKey::Duration) },
    };
    return list;
}

BetaRunsTableModel::BetaRunsTableModel(BetaRunsModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    // The connection covers later changes only, so rebuild() is also called once here to take over
    // what the page already holds. The page is kept by reference and has to outlive this model.
    connect(&page, &BetaRunsModel::changed, this, &BetaRunsTableModel::rebuild);
    rebuild();
}

void BetaRunsTableModel::rebuild()
{
    // sortedRuns() comes already ordered, so a new sort makes the lists differ just as new data
    // does, and both go through the reset below.
    QList<BetaRun> rows = m_page.sortedRuns();
    // Skipping the reset for equal lists keeps the view's selection and scroll position. Test
    // names are looked up in data() and are not part of this comparison, so that one column is
    // announced as changed anyway. With no rows there is no last row to build an index from, hence
    // the check for empty.
    if (rows == m_rows) {
        // Test names may have come with the tests.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, Test), index(rowCount() - 1, Test));
        return;
    }
    // The rows may only be swapped between these two calls, since views drop their indexes and
    // cached row count on the reset.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BetaRunsTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BetaRunsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

// The pointer leads into m_rows and goes stale with the next rebuild(), so callers must not keep
// it. A row out of range gives null.
const BetaRun *BetaRunsTableModel::runAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

// Compares key(), the same form that data() returns for TestingRoles::Id, so an id read from a
// cell finds its row again. -1 means the run is no longer listed.
int BetaRunsTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id.key() == id)
            return row;
    return -1;
}

bool BetaRunsTableModel::hasActiveRuns() const
{
    return std::ranges::any_of(
        m_rows, [](const BetaRun &run) { return RunStatus::isActive(run.status.wire()); });
}

// No stored value changes here; the signal makes the view ask data() again, which works out the
// time from m_now(). Each active row gets its own signal: with rows 0 and 5 active, rows 1 to 4
// are not announced.
void BetaRunsTableModel::tick()
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (RunStatus::isActive(m_rows[row].status.wire()))
            Q_EMIT dataChanged(index(row, Duration), index(row, Duration), { Qt::DisplayRole });
}

QVariant BetaRunsTableModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which runAt() returns null.
    const BetaRun *r = runAt(index.row());
    if (!r || !index.isValid())
        return {};
    // Answered before the switch on the column, so every cell of a row can give the run's id.
    if (role == TestingRoles::Id)
        return r->id.key();
    const bool active = RunStatus::isActive(r->status.wire());
    switch (Column(index.column())) {
    case Status:
        if (role == Qt::DisplayRole)
            return titleCased(r->status, u'_');
        // Colours travel as the enum's number because the roles carry plain QVariants.
        if (role == TestingRoles::Tint)
            return int(RunStatus::color(r->status.wire()));
        if (role == TestingRoles::Capsule)
            return true;
        if (role == TestingRoles::Busy)
            return active;
        // The phase is given for active runs only. Without it this role stays empty, and paint()
        // then draws the ordinary one-line status cell.
        if (role == TestingRoles::Detail && active && r->phaseDetail)
            return r->phaseDetail->row();
        break;
    case Started:
        if (role == Qt::DisplayRole)
            return BetaTesting::dateText(r->startedAt);
        break;
    case Test:
        if (role == Qt::DisplayRole)
            return m_page.testName(*r);
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Findings:
        // A missing count shows as "—", so it cannot be mistaken for a run that found 0.
        if (role == Qt::DisplayRole)
            return r->findingsCount ? QString::number(*r->findingsCount) : QStringLiteral("—");
        // The severity goes out as the raw word, because the delegate derives both the badge's
        // text and its colour from it.
        if (role == TestingRoles::Detail)
            if (const std::optional<QString> worst = r->worstSeverity())
                return *worst;
        break;
    case Severities:
        if (role == Qt::DisplayRole)
            return QString(BetaTesting::countText(r->criticalCount) + u" / "
                + BetaTesting::countText(r->highCount) + u" / " + BetaTesting::countText(r->mediumCount)
                + u" / " + BetaTesting::countText(r->lowCount));
        if (role == CountsRole) {
            // A count the runner left out is an invalid value: the cell draws "—".
            const auto count = [](std::optional<qint64> n) { return n ? QVariant(*n) : QVariant(); };
            // The order critical, high, medium, low is fixed, as the delegate reads by position.
            // Counts of 2, missing, 10 and 0 become the list 2, invalid, 10, 0, so missing and
            // zero stay apart.
            return QVariantList { count(r->criticalCount), count(r->highCount), count(r->mediumCount),
                count(r->lowCount) };
        }
        break;
    case Pages:
        if (role == Qt::DisplayRole)
            return QString::number(r->pagesVisited);
        break;
    case Duration:
        if (role == Qt::DisplayRole) {
            // An active run counts from its start to now, whatever it reported so far.
            if (!active)
                return Fmt::duration(r->effectiveDurationMs(m_now()));
            // Without a start time there is nothing to count from.
            if (!r->startedAt)
                return QStringLiteral("—");
            // Milliseconds: a run started 90 seconds ago passes 90000.0.
            return Fmt::duration(double(r->startedAt->msecsTo(m_now())));
        }
        break;
    }
    // Reached by each role a column does not handle; the invalid value lets the view fall back to
    // its default.
    return {};
}

QVariant BetaRunsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return headerOf(columns(), section, orientation, role);
}

// The requested order is ignored, since the page model's rules settle the direction and
// sortOrder() reads it back. m_rows is not touched here either: the rows move when rebuild() next
// runs on the page's changed signal.
void BetaRunsTableModel::sort(int column, Qt::SortOrder)
{
    // Test and the four severity counts have key -1, so a click on them stops here.
    if (column < 0 || column >= columns().size() || columns()[column].sortKey < 0)
        return;
    m_page.sortRunsBy(RunKey(columns()[column].sortKey));
}

int BetaRunsTableModel::sortColumn() const
{
    // The first rule decides which header carries the arrow: a first key of Findings gives column
    // 3. The empty check sits in the loop condition so that first() is not called on an empty
    // list, and -1 is returned instead.
    const auto &order = m_page.runSortOrder();
    for (int column = 0; !order.isEmpty() && column < columns().size(); ++column)
        if (columns()[column].sortKey == int(order.first().key))
            return column;
    return -1;
}

Qt::SortOrder BetaRunsTableModel::sortOrder() const
{
    const auto &order = m_page.runSortOrder();
    // Ascending is just a filler here, as sortColumn() is -1 for an empty order.
    return order.isEmpty() ? Qt::AscendingOrder : order.first().order;
}

// ---- tests ----

const QList<BetaColumn> &BetaTestsTableModel::columns()
{
    // Same layout as the runs' list, again in the order of the Column enum. No column has a sort
    // key, so the rows keep the order in which the page model lists the tests.
    static const QList<BetaColumn> list {
        { QStringLiteral("Test"), 180, 260, -1 },
        { QStringLiteral("Scenarios"), 70, 70, -1 },
        { QStringLiteral("Budget"), 120, 150, -1 },
        { QStringLiteral("Schedule"), 70, 110, -1 },
        { QStringLiteral("Runs"), 50, 50, -1 },
        { QStringLiteral("Last Run"), 80, 100, -1 },
    };
    return list;
}

BetaTestsTableModel::BetaTestsTableModel(BetaRunsModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    connect(&page, &BetaRunsModel::changed, this, &BetaTestsTableModel::rebuild);
    rebuild();
}

void BetaTestsTableModel::rebuild()
{
    // An unchanged list causes no reset, so the current row and scroll position survive a reload
    // that brought nothing new.
    if (m_page.tests() == m_rows)
        return;
    beginResetModel();
    m_rows = m_page.tests();
    endResetModel();
}

int BetaTestsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BetaTestsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

// As with runAt(), the pointer is good only until the next rebuild().
const BetaTest *BetaTestsTableModel::testAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int BetaTestsTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id == id)
            return row;
    return -1;
}

QVariant BetaTestsTableModel::data(const QModelIndex &index, int role) const
{
    const BetaTest *t = testAt(index.row());
    if (!t || !index.isValid())
        return {};
    if (role == TestingRoles::Id)
        return t->id.wire();
    // A limit that is not set prints as "—": 40 pages and no interaction limit read "40 pages · —
    // actions".
    const auto budget
        = [](const std::optional<qint64> &n) { return n ? QString::number(*n) : QStringLiteral("—"); };
    switch (Column(index.column())) {
    case Name:
        if (role == Qt::DisplayRole)
            return t->name.row();
        if (role == TestingRoles::Detail) {
            // The objective is preferred and the description fills in for an empty one. With both
            // empty the role stays unset rather than being an empty string.
            const Outside &detail = t->objective.isEmpty() ? t->description : t->objective;
            return detail.isEmpty() ? QVariant() : QVariant(detail.row());
        }
        break;
    case Scenarios:
        if (role == Qt::DisplayRole)
            return QString::number(t->testScenarios.size());
        break;
    case Budget:
        if (role == Qt::DisplayRole)
            return QString(budget(t->maxPages) + u" pages · " + budget(t->maxInteractions) + u" actions");
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Schedule:
        // A disabled schedule hides its cron text even if one is still stored, and the Faint role
        // below marks that cell.
        if (role == Qt::DisplayRole)
            return t->scheduleEnabled ? t->scheduleCron.row() : QStringLiteral("—");
        if (role == TestingRoles::Faint)
            return !t->scheduleEnabled;
        // This is an icon's name, not a QIcon, so Qt's stock delegate would draw nothing for it.
        if (role == Qt::DecorationRole && t->scheduleEnabled)
            return QStringLiteral("calendar.badge.clock");
        break;
    case Runs:
        if (role == Qt::DisplayRole)
            return QString::number(t->totalRuns);
        break;
    case LastRun:
        if (role == Qt::DisplayRole)
            return Fmt::relative(t->lastRunAt, m_now());
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    }
    return {};
}

QVariant BetaTestsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return headerOf(columns(), section, orientation, role);
}

// ---- cells ----

namespace {

// A capsule of `text` in `tint` from `left`, centred on `centreY`; returns its right edge.
int drawCapsule(
    QPainter *painter, const QString &text, const QColor &tint, const QFont &base, int left, int centreY)
{
    // Leaves the painter with a changed font and pen, so the caller has to save and restore around
    // it.
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    small.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(small);
    // Seven pixels of padding on each side and one above and below. Text 40 wide and 13 high at
    // left 100 and centre 20 gives a pill at (100, 13), 54 wide and 15 high.
    const QRect pill(
        left, centreY - metrics.height() / 2 - 1, metrics.horizontalAdvance(text) + 14, metrics.height() + 2);
    QPainterPath path;
    // A radius of half the height makes the ends fully round.
    path.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->fillPath(path, Theme::withAlpha(tint, 0.14));
    painter->setFont(small);
    painter->setPen(tint);
    painter->drawText(pill, Qt::AlignCenter, text);
    // QRect::right() is left + width - 1, so the pill from 100 with width 54 returns 153.
    return pill.right();
}

} // namespace

void BetaRunsCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    const QString detail = index.data(TestingRoles::Detail).toString();
    if (column == BetaRunsTableModel::Status && !detail.isEmpty()) {
        // The capsule in the upper half, the phase below it in the small secondary size.
        QStyleOptionViewItem top = option;
        // In a row 40 high the capsule's part is 22 high and the phase line starts 21 below the
        // top, so the two share the row almost without overlap.
        const int half = option.rect.height() / 2;
        top.rect.setHeight(half + 2);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        // The background is drawn over the full cell first. The base class is given just the upper
        // part, so alone it would leave the lower half without its selection or row colour.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
        TestingCellDelegate::paint(painter, top, index);
        painter->save();
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.8);
        painter->setFont(small);
        painter->setPen(option.state.testFlag(QStyle::State_Selected)
                ? option.palette.color(QPalette::HighlightedText)
                : Theme::secondaryLabel());
        const QRect line = option.rect.adjusted(6, half + 1, -6, -2);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(small).elidedText(detail, Qt::ElideRight, line.width()));
        painter->restore();
        return;
    }
    if (column != BetaRunsTableModel::Findings && column != BetaRunsTableModel::Severities)
        return TestingCellDelegate::paint(painter, option, index);

    QStyleOptionViewItem opt = option;
    // Fills in the colours, font and state for this index. The text is then cleared so that the
    // style draws background, selection and focus but not the plain string under the coloured
    // parts.
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QColor text
        = selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text);
    QFont font = opt.font;
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QRect area = opt.rect.adjusted(6, 0, -6, 0);
    int x = area.left();
    // Draws one piece at x and moves x on by its width plus the gap: at 106, a piece 20 wide with
    // gap 4 puts the next at 130. On a selected row the given ink is replaced by the highlight's
    // text colour, to stay readable.
    const auto put = [&](const QString &part, const QColor &ink, int gap) {
        painter->setFont(font);
        painter->setPen(selected ? text : ink);
        painter->drawText(
            QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
        x += metrics.horizontalAdvance(part) + gap;
    };
    if (column == BetaRunsTableModel::Findings) {
        put(index.data(Qt::DisplayRole).toString(), text, 6);
        if (!detail.isEmpty())
            drawCapsule(painter, titleCased(detail), Theme::color(RunStatus::color(detail)), opt.font, x,
                area.center().y());
    } else {
        const QVariantList counts = index.data(BetaRunsTableModel::CountsRole).toList();
        // An entry that is invalid or out of range converts to 0, so a missing count is not
        // coloured as a hit; shown() is what tells it apart from a real 0.
        const auto count = [&counts](int i) { return counts.value(i).toLongLong(); };
        const auto shown = [&counts](int i) {
            return counts.value(i).isValid() ? QString::number(counts.value(i).toLongLong())
                                             : QStringLiteral("—");
        };
        const QColor secondary = Theme::secondaryLabel();
        const QColor tertiary = Theme::tertiaryLabel();
        // Red and orange appear only above zero, so a run without critical or high findings stays
        // quiet. For 2, missing, 10, 0 the 2 is red and the dash grey.
        put(shown(0), count(0) > 0 ? Theme::color(NamedColor::Red) : secondary, 4);
        put(QStringLiteral("/"), tertiary, 4);
        put(shown(1), count(1) > 0 ? Theme::color(NamedColor::Orange) : secondary, 4);
        put(QStringLiteral("/"), tertiary, 4);
        put(shown(2), opt.palette.color(QPalette::Text), 4);
        put(QStringLiteral("/"), tertiary, 4);
        put(shown(3), secondary, 4);
    }
    painter->restore();
}

} // namespace Pelorin

#include "moc_BetaRunsTables.cpp"
