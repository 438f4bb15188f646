#pragma once
// Every place a secret must never reach while a flow runs: Qt's message handler, the application
// log, the error reports handed on for sending, the diagnostics report and the files under HOME
// (a temporary one for the fixture's life) and the settings folder.
//
//   Test::SecretSinks sinks;
//   ... run the flow with `marker` in its secret ...
//   const QStringList leaks = sinks.leaks(marker, { banner text, result text }, { saved file });
//   QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
#include "AppModel/DiagnosticsReport.h"
#include "Runner/ErrorReporting.h"
#include "Shared/Log.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace Pelorin::Test {

class SecretSinks
{
public:
    SecretSinks()
        : m_oldHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_home.path().toUtf8());
        m_logBefore = Log::recentEntries().size();
        messages().clear();
        m_previous = qInstallMessageHandler(&SecretSinks::capture);
        ErrorReporting::setEnabledCheck([] { return true; });
        ErrorReporting::setDelivery([reports = &m_reports](const ClientErrorReport &report) {
            reports->append(QString::fromUtf8(report.toJSON().serialize().value_or(QByteArray())));
        });
    }
    ~SecretSinks()
    {
        ErrorReporting::setDelivery({});
        ErrorReporting::setEnabledCheck({});
        qInstallMessageHandler(m_previous);
        qputenv("HOME", m_oldHome);
    }
    SecretSinks(const SecretSinks &) = delete;
    SecretSinks &operator=(const SecretSinks &) = delete;

    QString home() const { return m_home.path(); }

    // Each place `marker` turned up, named by its sink; `texts` are the flow's own banners and
    // results, `saved` the files the user chose to write it to.
    QStringList leaks(
        const QString &marker, const QStringList &texts = {}, const QStringList &saved = {}) const
    {
        QStringList found;
        const auto check = [&](const QString &sink, const QString &text) {
            if (text.contains(marker))
                found.append(sink + u": " + text.left(200));
        };
        for (const QString &line : messages())
            check(QStringLiteral("Qt message"), line);
        const auto entries = Log::recentEntries();
        for (qsizetype i = std::min(m_logBefore, entries.size()); i < entries.size(); ++i)
            check(QStringLiteral("log"), entries.at(i).message);
        for (const QString &report : m_reports)
            check(QStringLiteral("error report"), report);
        for (const QString &text : texts)
            check(QStringLiteral("shown"), text);
        check(QStringLiteral("diagnostics"), Diagnostics::report(std::nullopt, {}, QString()));
        const QByteArray bytes = marker.toUtf8();
        for (const QString &root : { m_home.path(), qEnvironmentVariable("XDG_CONFIG_HOME") }) {
            if (root.isEmpty())
                continue;
            QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                if (saved.contains(QFileInfo(path).absoluteFilePath()))
                    continue;
                QFile file(path);
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                    found.append(u"file: " + path);
            }
        }
        return found;
    }

private:
    static QStringList &messages()
    {
        static QStringList captured;
        return captured;
    }
    static void capture(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        messages().append(message);
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    qsizetype m_logBefore = 0;
    QtMessageHandler m_previous = nullptr;
    QStringList m_reports;
};

} // namespace Pelorin::Test
