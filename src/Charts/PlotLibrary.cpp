#include "PlotLibrary.h"

#include "PlotBackends.h"
#include "Shared/LazyLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Pelorin {

namespace {

PlotLibrary *substitute = nullptr;

QString installedOrBuilt()
{
    // Relative to the program's folder as installed, and the file the build made.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral(PELORIN_CHART_PLOTS_INSTALLED));
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return QStringLiteral(PELORIN_CHART_PLOTS_BUILT);
}

} // namespace

PlotLibrary::PlotLibrary(QString path)
    : m_path(std::move(path))
{ }

const PlotFactory *PlotLibrary::factory()
{
    if (m_opened)
        return m_factory;
    m_opened = true;
    // Opened by its full path only: a plain name would be looked for on the loader's search path.
    // A library once opened stays open: its plots may outlive any one chart.
    LazyLibrary library(QFile::encodeName(QFileInfo(m_path).absoluteFilePath()).constData());
    const auto entry = library.resolve<PelorinChartPlotsEntry *>(PELORIN_CHART_PLOTS_ENTRY);
    m_factory = entry ? entry() : nullptr;
    if (!m_factory) {
        m_error = library.complete() ? QStringLiteral("%1 gave no plots").arg(m_path) : library.error();
        qWarning("Charts are drawn empty: %s", qPrintable(m_error));
    }
    return m_factory;
}

PlotLibrary &PlotLibrary::shared()
{
    if (substitute)
        return *substitute;
    static PlotLibrary library(installedOrBuilt());
    return library;
}

PlotLibrary::Substitute::Substitute(PlotLibrary &library)
    : m_previous(substitute)
{
    substitute = &library;
}

PlotLibrary::Substitute::~Substitute()
{
    substitute = m_previous;
}

} // namespace Pelorin
