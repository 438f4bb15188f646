/*
 * Opens a shared library at run time and records the first failure.
 */
#include "Shared/LazyLibrary.h"

#include <dlfcn.h>

namespace Pelorin {

LazyLibrary::LazyLibrary(const char *fileName)
    : m_handle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        m_error = QString::fromLocal8Bit(dlerror());
}

void *LazyLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    // Clears any older error, so the text read after dlsym() belongs to this lookup.
    dlerror();
    void *address = dlsym(m_handle, name);
    if (!address && m_error.isEmpty()) {
        const char *why = dlerror();
        m_error = why ? QString::fromLocal8Bit(why) : QString::fromLatin1(name) + u" is null";
    }
    return address;
}

} // namespace Pelorin
