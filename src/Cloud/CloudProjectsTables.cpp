#include "Cloud/CloudProjectsTables.h"

#include "Cloud/CloudAccountParts.h"
#include "PelorinKit/PLFormat.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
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

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const QRect area = option.rect.adjusted(6, 0, -6, 0);
        const QString description = index.data(ProjectsTableModel::DescriptionRole).toString();
        QFont nameFont = option.font;
        nameFont.setWeight(QFont::Medium);
        QFont captionFont = option.font;
        captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int captionHeight = description.isEmpty() ? 0 : QFontMetrics(captionFont).height();
        int top = area.top() + (area.height() - nameHeight - captionHeight) / 2;
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(Theme::primaryLabel());
        const QString name = index.data().toString();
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

ProjectsTableModel::ProjectsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void ProjectsTableModel::setProjects(QList<CloudProject> projects)
{
    beginResetModel();
    m_projects = std::move(projects);
    endResetModel();
}

int ProjectsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_projects.size());
}

int ProjectsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProjectsTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CloudProject &project = m_projects.at(index.row());
    if (role == Qt::UserRole)
        return project.id;
    switch (index.column()) {
    case Project:
        if (role == Qt::DisplayRole)
            return project.name;
        if (role == DescriptionRole)
            return project.description.value_or(QString());
        return {};
    case Updated:
        if (role == Qt::DisplayRole)
            return PLFormat::relative(project.updatedAt);
        return projectsSecondary(role);
    default:
        return {};
    }
}

QVariant ProjectsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == Project ? tr("Project") : section == Updated ? tr("Updated") : QString();
}

SuitesTableModel::SuitesTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void SuitesTableModel::setSuites(QList<AppTestSuite> suites)
{
    beginResetModel();
    m_suites = std::move(suites);
    endResetModel();
}

int SuitesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_suites.size());
}

int SuitesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SuitesTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const AppTestSuite &suite = m_suites.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Suite:
            return suite.name;
        case Repository:
            return suite.githubRepo;
        case Runs:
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
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
        }
        return font;
    }
    if (index.column() == Repository || index.column() == LastTested)
        return projectsSecondary(role);
    return {};
}

QVariant SuitesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Suite:
        return tr("Suite");
    case Repository:
        return tr("Repository");
    case Runs:
        return tr("Runs");
    case LastTested:
        return tr("Last tested");
    default:
        return {};
    }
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
    horizontalHeader()->setSectionResizeMode(ProjectsTableModel::Project, QHeaderView::Stretch);
    fixAccountColumn(this, ProjectsTableModel::Updated, 120);
    fixAccountColumn(this, ProjectsTableModel::Trash, 28);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        QMenu *menu = menuAt(point);
        if (!menu->isEmpty())
            menu->popup(viewport()->mapToGlobal(point));
        else
            menu->deleteLater();
    });
    setProjects({});
}

void ProjectsTable::setProjects(QList<CloudProject> projects)
{
    m_model->setProjects(std::move(projects));
    fitAccountTable(this, m_model->projects().size(), rowHeight, visibleRows);
    for (int row = 0; row < m_model->projects().size(); ++row) {
        const CloudProject project = m_model->projects().at(row);
        auto *trash = new QToolButton;
        trash->setObjectName(u"deleteProject"_s);
        trash->setIcon(Icons::get(u"trash"_s, Theme::color(NamedColor::Red)));
        trash->setAutoRaise(true);
        trash->setToolTip(tr("Delete project"));
        setPointer(trash);
        connect(trash, &QToolButton::clicked, this, [this, project] { m_remove(project); });
        setIndexWidget(m_model->index(row, ProjectsTableModel::Trash), trash);
    }
}

QMenu *ProjectsTable::menuAt(const QPoint &point)
{
    auto *menu = new QMenu(this);
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return menu;
    const CloudProject project = m_model->projects().at(index.row());
    menu->addAction(
        tr("Copy Name"), this, [name = project.name] { QGuiApplication::clipboard()->setText(name); });
    menu->addSeparator();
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
    horizontalHeader()->setSectionResizeMode(SuitesTableModel::Suite, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(SuitesTableModel::Repository, QHeaderView::Stretch);
    fixAccountColumn(this, SuitesTableModel::Runs, 60);
    fixAccountColumn(this, SuitesTableModel::LastTested, 120);
    setSuites({});
}

void SuitesTable::setSuites(QList<AppTestSuite> suites)
{
    const qsizetype count = suites.size();
    m_model->setSuites(std::move(suites));
    fitAccountTable(this, count, rowHeight, visibleRows);
}

} // namespace Pelorin

#include "moc_CloudProjectsTables.cpp"
