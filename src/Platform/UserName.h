#pragma once
// The name of the account the application runs under, for the forms that suggest it.
#include <QString>

namespace Pelorin::UserName {

// The first field of the account's GECOS entry; its login name when that is empty; empty when the
// account has neither. Any thread.
QString full();

} // namespace Pelorin::UserName
