#pragma once
// A page pushed over the Browser Testing project list: a project's page or a run's detail.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace Pelorin {

struct BrowserTestRoute
{
    enum class Kind { Project, Run };
    Kind kind = Kind::Project;
    QString id;

    static BrowserTestRoute project(QString id) { return { Kind::Project, std::move(id) }; }
    static BrowserTestRoute run(QString id) { return { Kind::Run, std::move(id) }; }

    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static std::optional<BrowserTestRoute> fromVariant(const QVariant &value)
    {
        if (value.metaType() != QMetaType::fromType<BrowserTestRoute>())
            return std::nullopt;
        return value.value<BrowserTestRoute>();
    }

    friend bool operator==(const BrowserTestRoute &, const BrowserTestRoute &) = default;
};

} // namespace Pelorin
