#pragma once
// The route of one cloud error group on a page's NavPath: the rows of an errors list push it, and the
// stack that hosts the list shows that group's detail page for it.
#include <QMetaType>
#include <QtGlobal>

namespace Pelorin {

struct ErrorRoute
{
    qint64 id = 0;
    friend bool operator==(const ErrorRoute &, const ErrorRoute &) = default;
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::ErrorRoute)
