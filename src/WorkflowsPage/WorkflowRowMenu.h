#pragma once
// The workflows table's row menu: the full menu for one workflow, the short bulk menu for several,
// nothing for none. Built afresh from the library at every opening. Main thread.
#include "Workflows/LibraryRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QMenu;

namespace Pelorin {

class WorkflowsPageModel;

namespace WorkflowRowMenu {

struct Context
{
    WorkflowsPageModel &model;
    std::function<void(const QList<WorkflowItem> &items)> exportItems; // asks where, then writes
    std::function<void(const WorkflowItem &item)> reveal; // "Show in Folder"
};

void fill(QMenu *menu, const QSet<QString> &ids, const Context &context);

} // namespace WorkflowRowMenu

} // namespace Pelorin
