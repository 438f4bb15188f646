#pragma once
// What the AI panes' sheets share: a save that belongs to the caller, `saving` while it runs, its
// failure text, and the request to close after a success. Closing the sheet early does not stop
// the save; its answer then goes nowhere. Main thread.
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace Pelorin {

class AISheetModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool saving() const { return m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }

Q_SIGNALS:
    void changed();
    void closeRequested();

protected:
    // Marks the sheet saving and awaits `save`: nothing is success, a text the failure to show.
    void runSave(QCoro::Task<std::optional<ShownText>> save);

private:
    QCoro::Task<> saveTask(QCoro::Task<std::optional<ShownText>> save);

    bool m_saving = false;
    std::optional<ShownText> m_error;
};

} // namespace Pelorin
