#pragma once
// The Beta Testing webapps as the dashboard reads them: an id, a name, the webapp's address and the
// time of the last test. A small stand-in until the Beta Testing pages bring their full record;
// built from a runner object with a default for every missing key. App Testing projects are the
// testing kit's own record.
#include "Shared/JSONValue.h"
#include "TestingKit/AppTestRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct OverviewWebapp
{
    QString id; // a new UUID when missing
    QString name = QStringLiteral("Webapp");
    QString url;
    std::optional<QDateTime> lastTestedAt;

    static OverviewWebapp fromJSON(const JSONValue &json);
    // The host of `url`; the whole text when it has none.
    QString host() const;
    friend bool operator==(const OverviewWebapp &, const OverviewWebapp &) = default;
};

} // namespace Pelorin
