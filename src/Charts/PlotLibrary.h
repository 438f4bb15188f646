#pragma once
// The library of the charts' plots (PlotBackends.h), opened the first time a chart is made. Where it
// cannot be opened, charts stay empty and one warning says why: the program starts and runs as ever.
// Main thread.
#include <QString>

namespace Pelorin {

class PlotFactory;

class PlotLibrary
{
public:
    explicit PlotLibrary(QString path);

    // The library's factory, opening it on the first call; nullptr when it is missing or not of
    // this build (the first such call logs the warning).
    const PlotFactory *factory();
    // Why there is no factory, once asked.
    QString error() const { return m_error; }

    // The library of this program: where an install puts it beside the program, else where the
    // build made it.
    static PlotLibrary &shared();

    // While one lives, shared() is `library`.
    class Substitute
    {
    public:
        explicit Substitute(PlotLibrary &library);
        ~Substitute();
        Substitute(const Substitute &) = delete;
        Substitute &operator=(const Substitute &) = delete;

    private:
        PlotLibrary *m_previous;
    };

private:
    QString m_path;
    bool m_opened = false;
    const PlotFactory *m_factory = nullptr;
    QString m_error;
};

} // namespace Pelorin
