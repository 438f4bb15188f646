#pragma once
// A run that the Runs page should open when it shows: set by links, taken by the page.
#include <QObject>
#include <QString>
#include <optional>

namespace Pelorin {

class RunsNavigation : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString runId;
        friend bool operator==(const Request &, const Request &) = default;
    };

    static RunsNavigation &shared();

    const std::optional<Request> &pending() const { return m_pending; }
    void setPending(std::optional<Request> request);

Q_SIGNALS:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
};

} // namespace Pelorin
