/*
 * Turns the password database entry of the process's real user id into a display name, decoding
 * its bytes with the locale's encoding.
 */
#include "Platform/UserName.h"

#include <pwd.h>
#include <unistd.h>

namespace Pelorin::UserName {

QString full()
{
    const passwd *entry = getpwuid(getuid());
    if (!entry)
        return {};
    // An entry of "Jo Doe,Room 4" gives "Jo Doe"; one of ",,," gives an empty name, so the login
    // name below is used.
    const QString name
        = entry->pw_gecos ? QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed() : QString();
    if (!name.isEmpty())
        return name;
    return entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace Pelorin::UserName
