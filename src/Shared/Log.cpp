/*
 * Records log entries in memory and passes them on to Qt's logging, and derives readable type
 * names for errors. The accessors return loggers from one shared set, built on first use.
 * Logger::write() puts an entry into the shared ring and then asks the Qt category whether to
 * print it; recentEntries() reads the ring back.
 */
#include "Shared/Log.h"

#include <QMutex>
#include <QMutexLocker>
#include <cxxabi.h>
#include <deque>
#include <memory>

namespace Pelorin {

namespace Internal {

QString qualifiedTypeName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle() allocates its result with malloc(), so it must be released with free(), not
    // delete.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

// Depth counts open angle brackets, so a "::" inside them is skipped: for A::B<C::D> start stays
// at 3 and the result is B<C::D>. A name without "::" comes back whole.
QString shortTypeName(QStringView qualified)
{
    // The last "::" outside template arguments starts the short name.
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i + 1 < qualified.size(); ++i) {
        const QChar c = qualified.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u':' && qualified.at(i + 1) == u':')
            start = i + 2;
    }
    return qualified.mid(start).toString();
}

} // namespace Internal

namespace Log {

struct Loggers
{
    Logger ui { Category::UI, "ai.pelorin.ui" };
    Logger app { Category::App, "ai.pelorin.app" };
    Logger cloud { Category::Cloud, "ai.pelorin.cloud" };
    Logger auth { Category::Auth, "ai.pelorin.auth" };
    Logger runner { Category::Runner, "ai.pelorin.runner" };
};

static Loggers &loggers()
{
    static Loggers instance; // thread-safe once-only construction
    return instance;
}

const Logger &ui()
{
    return loggers().ui;
}
const Logger &app()
{
    return loggers().app;
}
const Logger &cloud()
{
    return loggers().cloud;
}
const Logger &auth()
{
    return loggers().auth;
}
const Logger &runner()
{
    return loggers().runner;
}

const Logger &logger(Category category)
{
    switch (category) {
    case Category::UI:
        return ui();
    case Category::App:
        return app();
    case Category::Cloud:
        return cloud();
    case Category::Auth:
        return auth();
    case Category::Runner:
        return runner();
    }
    // Reached only by a value outside the enumerators.
    return app();
}

QString categoryName(Category category)
{
    switch (category) {
    case Category::UI:
        return QStringLiteral("ui");
    case Category::App:
        return QStringLiteral("app");
    case Category::Cloud:
        return QStringLiteral("cloud");
    case Category::Auth:
        return QStringLiteral("auth");
    case Category::Runner:
        return QStringLiteral("runner");
    }
    return QString();
}

namespace {

// A bounded queue of entries, oldest at the front. Both methods hold the mutex, since any thread
// may write while another reads.
class Ring
{
public:
    void append(Entry entry)
    {
        QMutexLocker lock(&m_mutex);
        // Makes room before adding, so the queue does not grow past ringCapacity: with 2000
        // entries held, the oldest goes.
        if (qsizetype(m_entries.size()) >= ringCapacity)
            m_entries.pop_front();
        m_entries.push_back(std::move(entry));
    }

    QList<Entry> newest(qsizetype limit)
    {
        QMutexLocker lock(&m_mutex);
        // A negative limit gives an empty list, and one above the stored count gives all entries;
        // unclamped, the iterator below would leave the queue.
        const qsizetype count = std::clamp<qsizetype>(limit, 0, qsizetype(m_entries.size()));
        return QList<Entry>(m_entries.end() - count, m_entries.end());
    }

private:
    QMutex m_mutex;
    std::deque<Entry> m_entries;
};

Ring &ring()
{
    static Ring instance;
    return instance;
}

QtMsgType qtType(Level level)
{
    switch (level) {
    case Level::Debug:
        return QtDebugMsg;
    case Level::Info:
    case Level::Notice:
        return QtInfoMsg;
    case Level::Error:
        return QtWarningMsg;
    case Level::Fault:
        return QtCriticalMsg;
    }
    return QtInfoMsg;
}

} // namespace

void Logger::write(Level level, const QString &text) const
{
    // Comes before the category check, so entries that the logging rules hide are still kept. The
    // ring's lock is released before Qt is called, so a message handler that logs again does not
    // deadlock on it.
    ring().append(Entry { QDateTime::currentDateTimeUtc(), level, m_id, text });
    const QtMsgType type = qtType(level);
    if (!m_category.isEnabled(type))
        return;
    QMessageLogger logger(nullptr, 0, nullptr, m_category.categoryName());
    switch (type) {
    case QtDebugMsg:
        // The text is passed as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        logger.debug("%ls", qUtf16Printable(text));
        break;
    case QtInfoMsg:
        logger.info("%ls", qUtf16Printable(text));
        break;
    case QtWarningMsg:
        logger.warning("%ls", qUtf16Printable(text));
        break;
    default:
        logger.critical("%ls", qUtf16Printable(text));
        break;
    }
}

QString describe(QNetworkReply::NetworkError error)
{
    return u"URLError(" % QString::number(int(error)) % u')';
}

QList<Entry> recentEntries(qsizetype limit)
{
    return ring().newest(limit);
}

} // namespace Log
} // namespace Pelorin
