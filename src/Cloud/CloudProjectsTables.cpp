/*
 * Presents cloud projects and test suites as two tables, each a view over its own record model.
 * Setting a list replaces the model's records and then fits the table's height to the row count.
 * The project table adds a delegate that paints two lines in one cell, and a delete button per
 * row. Button and context menu both end in the callback given to the constructor, so the table
 * itself deletes nothing and changes only when a new list is set.
 */
#include "Cloud/CloudProjectsTables.h"

#include "Cloud/CloudAccountParts.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// The project's name at medium weight over its description in the caption font, one line each.
class ProjectCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws the item with its text removed, which keeps selection
    // and hover looking native, then name and description are drawn over it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        // Keeps 6 px free on both sides; eliding below uses this reduced width.
        const QRect area = option.rect.adjusted(6, 0, -6, 0);
        // The beginnings of long outside texts: eliding a whole log shaped all of it.
        const QString description
            = OutsideText::shownPart(index.data(ProjectsTableModel::DescriptionRole).toString());
        QFont nameFont = option.font;
        nameFont.setWeight(QFont::Medium);
        QFont captionFont = option.font;
        captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int captionHeight = description.isEmpty() ? 0 : QFontMetrics(captionFont).height();
        // Centres the lines as one block. In a 44 px row with a 17 px name and a 14 px caption the
        // block starts 6 px down; without a description the caption counts as 0 and the name
        // starts 13 px down.
        int top = area.top() + (area.height() - nameHeight - captionHeight) / 2;
        // Font and pen are changed below, and the view uses the same painter for other cells, so
        // its state has to be restored at the end.
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(Theme::primaryLabel());
        const QString name = OutsideText::shownPart(index.data().toString());
        painter->drawText(QRect(area.left(), top, area.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, area.width()));
        if (!description.isEmpty()) {
            top += nameHeight;
            painter->setFont(captionFont);
            painter->setPen(Theme::secondaryLabel());
            painter->drawText(QRect(area.left(), top, area.width(), captionHeight),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(captionFont).elidedText(description, Qt::ElideRight, area.width()));
        }
        painter->restore();
    }
};

QVariant projectsSecondary(int role)
{
    if (role == Qt::ForegroundRole)
        return Theme::secondaryLabel();
    return {};
}

} // namespace

// The empty third title heads the column of delete buttons.
ProjectsTableModel::ProjectsTableModel(QObject *parent)
    : AccountRecordTable({ ProjectsTable::tr("Project"), ProjectsTable::tr("Updated"), QString() }, parent)
{ }

QVariant ProjectsTableModel::data(const QModelIndex &index, int role) const
{
    const CloudProject *record = recordAt(index);
    if (!record)
        return {};
    const CloudProject &project = *record;
    // Answered before the column switch, so the project's id can be read from any cell of the row.
    if (role == Qt::UserRole)
        return project.id.wire();
    switch (index.column()) {
    case Project:
        if (role == Qt::DisplayRole)
            return project.name.row();
        // A missing description becomes an empty string, which the delegate takes as a one-line
        // cell.
        if (role == DescriptionRole)
            return project.description ? project.description->shown() : QString();
        return {};
    case Updated:
        if (role == Qt::DisplayRole)
            return PLFormat::relative(project.updatedAt);
        return projectsSecondary(role);
    // The button column has no data of its own; its content is the widget that setProjects()
    // places there.
    default:
        return {};
    }
}

SuitesTableModel::SuitesTableModel(QObject *parent)
    : AccountRecordTable({ SuitesTable::tr("Suite"), SuitesTable::tr("Repository"), SuitesTable::tr("Runs"),
                             SuitesTable::tr("Last tested") },
        parent)
{ }

QVariant SuitesTableModel::data(const QModelIndex &index, int role) const
{
    const AppTestSuite *record = recordAt(index);
    if (!record)
        return {};
    const AppTestSuite &suite = *record;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Suite:
            return suite.name.row();
        case Repository:
            return suite.githubRepo.row();
        case Runs:
            // Formatted with the default locale, so 12500 reads "12,500" in US English.
            return QLocale().toString(suite.totalRuns);
        case LastTested:
            return PLFormat::relative(suite.lastTestedAt);
        default:
            return {};
        }
    }
    if (role == Qt::FontRole && (index.column() == Suite || index.column() == Repository)) {
        QFont font = QApplication::font();
        if (index.column() == Suite) {
            font.setWeight(QFont::Medium);
        } else {
            // Replaces the whole font, so the size is taken again from the application font: 10 pt
            // gives 8.5 pt for the repository.
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
        }
        return font;
    }
    // Reached for roles other than display, and for fonts only in the columns not handled above.
    // The colour of the two quieter columns comes from here.
    if (index.column() == Repository || index.column() == LastTested)
        return projectsSecondary(role);
    return {};
}

ProjectsTable::ProjectsTable(std::function<void(const CloudProject &)> remove, QWidget *parent)
    : QTableView(parent)
    , m_model(new ProjectsTableModel(this))
    , m_remove(std::move(remove))
{
    setObjectName(u"projectsTable"_s);
    setModel(m_model);
    setItemDelegateForColumn(ProjectsTableModel::Project, new ProjectCellDelegate(this));
    styleAccountTable(this, rowHeight);
    // Short of room the date gives way to its cells' width, then the name to its title's: the
    // delete button stays in view in a page beside the agent and the sidebar.
    fitTableColumns(this, { { 0, 0 }, { wholeCellsWidth, 120 }, { 28, 28 } }, ProjectsTableModel::Project);
    // The user cannot drag this column, so the button keeps its width.
    horizontalHeader()->setSectionResizeMode(ProjectsTableModel::Trash, QHeaderView::Fixed);
    attachAccountMenu(this, [this](const QPoint &point) { return menuAt(point); });
    // Gives the table its empty height at once instead of leaving it unfitted until the first list
    // arrives.
    setProjects({});
}

// Every call makes new buttons for all rows. The records must be in the model first, because the
// button loop takes both its projects and its indexes from there.
void ProjectsTable::setProjects(QList<CloudProject> projects)
{
    m_model->setRecords(std::move(projects));
    fitAccountTable(this, m_model->records().size(), rowHeight, visibleRows);
    for (int row = 0; row < m_model->records().size(); ++row) {
        // A copy, captured by the click handler: the button keeps acting on the project it was
        // made for, whatever row that project has later.
        const CloudProject project = m_model->records().at(row);
        auto *trash = new QToolButton;
        trash->setObjectName(u"deleteProject"_s);
        trash->setIcon(Icons::get(u"trash"_s, Theme::color(NamedColor::Red)));
        trash->setAutoRaise(true);
        trash->setToolTip(tr("Delete project"));
        setPointer(trash);
        connect(trash, &QToolButton::clicked, this, [this, project] { m_remove(project); });
        // The view takes ownership of the button, which is why it is created without a parent.
        setIndexWidget(m_model->index(row, ProjectsTableModel::Trash), trash);
    }
}

// Over empty space the menu comes back without actions, never as null. It is a child of the table,
// so it goes with the table at the latest.
QMenu *ProjectsTable::menuAt(const QPoint &point)
{
    auto *menu = new QMenu(this);
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return menu;
    // Copied because the list may be replaced while the menu is open; a reference or a row number
    // could then point at another project.
    const CloudProject project = m_model->records().at(index.row());
    // Copies the wire() text, not the row() form that the cell displays.
    menu->addAction(
        tr("Copy Name"), this, [name = project.name] { QGuiApplication::clipboard()->setText(name.wire()); });
    menu->addSeparator();
    // Calls the same callback as the row's button, so any confirmation placed there covers both
    // ways.
    menu->addAction(tr("Delete Project…"), this, [this, project] { m_remove(project); });
    return menu;
}

SuitesTable::SuitesTable(QWidget *parent)
    : QTableView(parent)
    , m_model(new SuitesTableModel(this))
{
    setObjectName(u"suitesTable"_s);
    setModel(m_model);
    styleAccountTable(this, rowHeight);
    // The suite takes the room left; short of room the others give way to their cells' width, so
    // every column stays in view beside the agent. Past that the table scrolls, every cell whole.
    const int repository = readableColumnWidth(this, SuitesTableModel::Repository);
    fitTableColumns(this,
        { { wholeCellsWidth, 0 }, { wholeCellsWidth, repository }, { wholeCellsWidth, 60 },
            { wholeCellsWidth, 120 } },
        SuitesTableModel::Suite);
    // Fits the table for zero rows before the first list is set.
    setSuites({});
}

void SuitesTable::setSuites(QList<AppTestSuite> suites)
{
    // Read before the move below, after which the parameter's size can no longer be relied on.
    const qsizetype count = suites.size();
    m_model->setRecords(std::move(suites));
    fitAccountTable(this, count, rowHeight, visibleRows);
}

} // namespace Pelorin

#include "moc_CloudProjectsTables.cpp"
