#pragma once
// The outcome of a pane's connection test, as PaneTestResultLabel shows it.
#include <QString>

namespace Pelorin {

struct PaneTestResult
{
    enum class Kind { Ok, Failed, Testing };
    Kind kind = Kind::Testing;
    QString text; // Ok and Failed

    static PaneTestResult ok(QString text) { return { Kind::Ok, std::move(text) }; }
    static PaneTestResult failed(QString text) { return { Kind::Failed, std::move(text) }; }
    static PaneTestResult testing() { return {}; }
    friend bool operator==(const PaneTestResult &, const PaneTestResult &) = default;
};

} // namespace Pelorin
