#pragma once
// The application's loggers and the one way an error enters a log.
//
// Design: one QLoggingCategory per category ("ai.pelorin.ui", ".app", ".cloud", ".auth",
// ".runner"), each wrapped in a Logger that writes through Qt's logging (so QT_LOGGING_RULES and any
// installed message handler apply as usual) and appends every entry, whatever those rules let
// through to the console, to an in-process ring of this launch's entries that diagnostics reads.
// Writing through a Logger, not qCDebug() on the category, is what puts a line into the ring; no
// message handler is installed (QTest and other code replace handlers without chaining them).
//
//   Log::app().debug(u"Client error report not delivered: "_s + Log::describe(error));
//
// Never write a message text of an error, a URL, a token or a payload: errors go through
// Log::describe(), which names the kind of failure and its numeric code only.
//
// Thread-safety: every function here may be called from any thread. The loggers are created once,
// on first use, and live for the whole process.
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QString>
#include <concepts>
#include <system_error>
#include <type_traits>
#include <typeinfo>

namespace Pelorin {

namespace Internal {
// Demangled, namespace-qualified C++ name of a type: "Pelorin::CloudError".
QString qualifiedTypeName(const std::type_info &type);
// The name without namespaces or enclosing types: "Pelorin::Foo::Bar<int>" -> "Bar<int>".
QString shortTypeName(QStringView qualified);
} // namespace Internal

namespace Log {

inline constexpr char subsystem[] = "ai.pelorin";

enum class Category { UI, App, Cloud, Auth, Runner };

// The levels of the platform log. Qt has fewer: Debug and Info map to QtDebugMsg and QtInfoMsg,
// Notice to QtInfoMsg, Error to QtWarningMsg and Fault to QtCriticalMsg; the ring keeps the level
// as written.
enum class Level { Debug, Info, Notice, Error, Fault };

// "ui", "app", "cloud", "auth", "runner".
QString categoryName(Category category);

struct Entry
{
    QDateTime time; // UTC
    Level level = Level::Info;
    Category category = Category::App;
    QString message;

    friend bool operator==(const Entry &, const Entry &) = default;
};

class Logger
{
public:
    Category id() const noexcept { return m_id; }
    const QLoggingCategory &category() const noexcept { return m_category; }

    void write(Level level, const QString &text) const;
    void debug(const QString &text) const { write(Level::Debug, text); }
    void info(const QString &text) const { write(Level::Info, text); }
    void notice(const QString &text) const { write(Level::Notice, text); }
    void error(const QString &text) const { write(Level::Error, text); }
    void fault(const QString &text) const { write(Level::Fault, text); }

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    friend struct Loggers;
    Logger(Category id, const char *name)
        : m_id(id)
        , m_category(name)
    { }
    Category m_id;
    QLoggingCategory m_category;
};

const Logger &ui();
const Logger &app();
const Logger &cloud();
const Logger &auth();
const Logger &runner();
const Logger &logger(Category category);

// Qt's network error stands in for the platform's URL-loading error: "URLError(<code>)" with
// Qt's own numeric code (QNetworkReply::TimeoutError is "URLError(4)", a cancelled request
// "URLError(5)").
QString describe(QNetworkReply::NetworkError error);

// The ring keeps this launch's newest entries, at most this many.
inline constexpr qsizetype ringCapacity = 2000;
// The newest `limit` entries of this launch, oldest first.
QList<Entry> recentEntries(qsizetype limit = ringCapacity);

} // namespace Log

// The identity of any error, as error reports and the generic describe() name it:
// - type name: the short C++ type name ("CloudError", "NetworkError");
// - domain: the type's domain() member when it has one, an error_code's category name, else the
//   qualified type name ("QNetworkReply::NetworkError");
// - code: the type's code() member, an error_code's value, an enum's value, else 0.
template<typename E> QString errorTypeName(const E &error)
{
    return Internal::shortTypeName(Internal::qualifiedTypeName(typeid(error)));
}

template<typename E> QString errorDomain(const E &error)
{
    if constexpr (requires {
                      {
                          error.domain()
                          } -> std::convertible_to<QString>;
                  })
        return error.domain();
    else if constexpr (std::is_same_v<E, std::error_code>)
        return QString::fromUtf8(error.category().name());
    else
        return Internal::qualifiedTypeName(typeid(error));
}

template<typename E> qint64 errorCode(const E &error)
{
    if constexpr (requires {
                      {
                          error.code()
                          } -> std::convertible_to<qint64>;
                  })
        return error.code();
    else if constexpr (std::is_same_v<E, std::error_code>)
        return error.value();
    else if constexpr (std::is_enum_v<E>)
        return qint64(error);
    else
        return 0;
}

namespace Log {

// An error as one log-safe line (kind and numeric codes only): its own logDescription() when the
// type has one (CloudError, DecodingError, RunnerError: a type whose log text must say more than
// its identity adds that member; free overloads of describe() declared in later headers are not
// seen from templates), else "<TypeName> <domain>(<code>)".
template<typename E> QString describe(const E &error)
{
    if constexpr (requires {
                      {
                          error.logDescription()
                          } -> std::convertible_to<QString>;
                  })
        return error.logDescription();
    else
        return errorTypeName(error) % u' ' % errorDomain(error) % u'(' % QString::number(errorCode(error))
            % u')';
}

} // namespace Log
} // namespace Pelorin
