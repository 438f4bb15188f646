#pragma once
// Whom a value kept through a failed reload belongs to: the account it was read for (the runner's
// sign-in or the cloud user) and, where it belongs to one, the app, workspace or time window inside
// that account. A failed reload keeps a value only while its owner is the owner now; for another
// owner the value goes, so one account never sees what another read.
//
//   const KeptFor owner = m_app.auth().keptFor(flowId); // taken when the request goes out
//   ...
//   if (!reply && m_runsFor == owner)
//       return; // a failed reload keeps this flow's runs
//   m_runsFor = owner;
//   m_runs = reply ? runsOf(*reply) : QList<JSONValue>();
#include <QString>

namespace Pelorin {

struct KeptFor
{
    QString account; // empty: nobody signed in
    QString scope; // empty where the value belongs to the whole account

    friend bool operator==(const KeptFor &, const KeptFor &) = default;
};

} // namespace Pelorin
