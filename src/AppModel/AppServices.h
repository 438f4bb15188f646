#pragma once
// What the application model asks of its surroundings without knowing them: the shell's windows and
// the cloud relay's finding lookup.
#include "PelorinKit/CloudError.h"
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QString>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

// The main window as the model needs it. The shell implements it over its QWidgets; tests use a fake.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    enum class MainWindow { None, Visible, Minimised };
    // The first visible main window, else the first minimised one.
    virtual MainWindow mainWindow() const = 0;
    // De-minimises and raises the main window; `activate` also gives it focus.
    virtual void showMainWindow(bool activate) = 0;
    virtual void activateApplication() = 0;
    virtual bool isApplicationActive() const = 0;
    // Asks for the user's attention until the application is activated.
    virtual void requestAttention() = 0;
};

// The run id of a beta finding, read through the cloud relay; nothing when the finding has none.
using FindingRunFetcher = std::function<QCoro::Task<std::expected<std::optional<QString>, CloudError>>(
    QString findingId, CancellationToken)>;

} // namespace Pelorin
