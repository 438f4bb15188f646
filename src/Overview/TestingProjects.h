#pragma once
// The App Testing projects and Beta Testing webapps as the dashboard reads them: an id, a name, the
// webapp's address and the time of the last test. Small stand-ins until the testing pages bring
// their full records; built from a runner object with a default for every missing key.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct AppTestProject
{
    QString id; // a new UUID when missing
    QString name = QStringLiteral("Project");
    std::optional<QDateTime> lastTestedAt;

    static AppTestProject fromJSON(const JSONValue &json);
    friend bool operator==(const AppTestProject &, const AppTestProject &) = default;
};

struct BetaProject
{
    QString id; // a new UUID when missing
    QString name = QStringLiteral("Webapp");
    QString url;
    std::optional<QDateTime> lastTestedAt;

    static BetaProject fromJSON(const JSONValue &json);
    // The host of `url`; the whole text when it has none.
    QString host() const;
    friend bool operator==(const BetaProject &, const BetaProject &) = default;
};

} // namespace Pelorin
