#pragma once
// The sectioned list the Commands page's tree shows: top-level rows are categories (their label
// is the header), their children the category's commands in order. Rebuilt whole from the page
// model's sections on every change of the list or the filters. No widgets.
#include "Commands/CommandsModel.h"

#include "Shared/SectionedListModel.h"
#include "Shared/ShownText.h"

namespace Pelorin {

class CommandListModel : public SectionedListModel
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

protected:
    int sectionCount() const override { return int(m_sections.size()); }
    int rowCountIn(int section) const override { return int(m_sections[section].commands.size()); }
    QVariant sectionData(int section, int role) const override;
    QVariant rowData(int section, int row, int role) const override;

private:
    // What the rows draw, bounded when the sections are set: a row paints at every hover.
    struct Shown
    {
        QString label; // the category's, for its header
        QList<ShownText> names;
        QList<ShownText> slugs;
    };
    QList<CommandsModel::Section> m_sections;
    QList<Shown> m_shown;
};

} // namespace Pelorin
