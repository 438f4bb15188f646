#pragma once

// A C library opened the first time a feature needs it instead of by the dynamic loader at start:
// its mapping and relocations then stay off the first paint. Its functions are looked up by the
// names its header declares, typed by those declarations, into a struct of the functions a file uses:
//
//     struct Libzip
//     {
//         LazyLibrary library { "libzip.so.4" };
//         PELORIN_LAZY_FUNCTION(library, zip_open_from_source);
//     };
//     static Libzip zip; // then zip.library.complete(), or zip.library.error() for what was missing
//
// A library once opened stays open to the end: its functions may be in use on any thread.

#include <QString>

namespace Pelorin {

class LazyLibrary
{
public:
    // `fileName`: the runtime name, with its major version (libzip.so.4), as its package installs it.
    explicit LazyLibrary(const char *fileName);

    // The address of `name`, or nullptr (and the library no longer complete).
    void *symbol(const char *name);
    template<typename Function> Function resolve(const char *name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    // Opened, and every symbol asked for so far found.
    bool complete() const { return m_error.isEmpty(); }
    // What failed first, for the feature's error ("libzip.so.4: cannot open shared object file…").
    QString error() const { return m_error; }

private:
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace Pelorin

// A member `name`: the function `name` of `library`, with the type its header gives it.
#define PELORIN_LAZY_FUNCTION(library, name)                                                                 \
    decltype(&::name) name = (library).resolve<decltype(&::name)>(#name)
