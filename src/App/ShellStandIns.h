#pragma once
// Placeholder for the workflow editor's drafts; goes when the editor lands.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace Pelorin {

// The workflow editors' unsaved drafts; none until the editor lands.
struct WFEditorDrafts
{
    struct Registration
    {
        QString title;
        std::function<bool()> canSave;
        std::function<QCoro::Task<bool>()> save;
    };
    static QStringList unsavedTitles() { return {}; }
    static Registration *open() { return nullptr; }
};

} // namespace Pelorin
