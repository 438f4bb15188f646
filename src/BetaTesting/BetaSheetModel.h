#pragma once
// What the Beta Testing editor sheets share: the busy flag, the message of the last failed save, and
// the save itself, which asks the sheet to close and then tells its opener. A save is refused while
// canSave() is false, so one already running refuses a second one; a failure keeps the form and shows its
// message until clearError() or retry(), and a new save does not clear it first.
//
// Main thread only.
#include "Shared/HttpCall.h"
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

class BetaSheetModel : public QObject
{
    Q_OBJECT
public:
    BetaSheetModel(AppModel &app, std::function<void()> onSaved, QObject *parent = nullptr);

    // The form may be saved now: not while a save runs, nor while it breaks a rule.
    virtual bool canSave() const = 0;
    bool isSaving() const { return m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    // The banner's Retry: clears the error and saves the form as it is now.
    void retry();
    virtual QCoro::Task<> save() = 0;
    // The sheet closed: this model goes once no save runs, so a late reply still lands here.
    void sheetClosed();

Q_SIGNALS:
    void changed(); // a field, the busy flag or the error
    void closeRequested();

protected:
    // Sends the request of a save, unless the form cannot be saved now; on success the sheet closes
    // before the opener hears of it.
    QCoro::Task<> send(HttpRequest request);

private:
    void setSaving(bool saving);

    AppModel &m_app;
    std::function<void()> m_onSaved;
    bool m_saving = false;
    bool m_closed = false;
    std::optional<ShownText> m_error;
};

} // namespace Pelorin
