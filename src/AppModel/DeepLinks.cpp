/*
 * Keeps pending targets in slots indexed by enum value, the beta finding in a field of its own,
 * and signals when a stored value differs.
 */
#include "AppModel/DeepLinks.h"

#include "Shared/AssignIfChanged.h"

namespace Pelorin {

void DeepLinks::setId(Target target, std::optional<QString> id)
{
    // m_ids has a BetaFinding slot as well, but betaFinding() and clearAll() look at m_betaFinding
    // instead.
    Q_ASSERT(target != Target::BetaFinding);
    auto &slot = m_ids[int(target)];
    if (assignIfChanged(slot, std::move(id)))
        Q_EMIT changed(target);
}

void DeepLinks::setBetaFinding(std::optional<Finding> finding)
{
    if (assignIfChanged(m_betaFinding, std::move(finding)))
        Q_EMIT changed(Target::BetaFinding);
}

void DeepLinks::clearAll()
{
    for (int i = 0; i <= int(Target::BetaTestReport); ++i) {
        const auto target = Target(i);
        if (target == Target::BetaFinding)
            setBetaFinding(std::nullopt);
        else
            setId(target, std::nullopt);
    }
}

} // namespace Pelorin

#include "moc_DeepLinks.cpp"
