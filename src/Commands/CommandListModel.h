#pragma once
// The sectioned list the Commands page's tree shows: top-level rows are categories (their label
// is the header), their children the category's commands in order. Rebuilt whole from the page
// model's sections on every change of the list or the filters. No widgets.
#include "Commands/CommandsModel.h"

#include <QAbstractItemModel>

namespace Pelorin {

class CommandListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SlugRole, // "/" and the slug
        EnabledRole,
        LoopsRole,
        BuiltinRole,
        IsSectionRole,
    };

    explicit CommandListModel(QObject *parent = nullptr);

    void setSections(QList<CommandsModel::Section> sections);
    // The index of the command with that id; invalid when it is not shown.
    QModelIndex indexOf(const QString &id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<CommandsModel::Section> m_sections;
    QHash<QString, std::pair<int, int>> m_positions; // the first row of each id
};

} // namespace Pelorin
