// Every symbol name the sources hand to the icon registry has an icon: a name missing from
// icons/symbols.txt draws nothing (a blank service row, an empty settings icon) and only says so
// in a debug line, so the sources themselves are read here.
#include "TestPaths.h"
#include "TestRegistry.h"
#include "Widgets/Icons.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;

namespace {

struct Use
{
    QString symbol;
    QString where;
};

// A line without its `//` comment; a `//` inside a string literal (a URL) is kept.
QString withoutComment(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && quoted)
            ++i;
        else if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'/' && line.at(i + 1) == u'/')
            return line.left(i);
    }
    return line;
}

// Dotted lower-case literals are symbol names ("list.bullet", "person.3") unless they have the
// shape of something else the sources spell that way: a reverse-DNS or host name, a file name, a
// model or version name, or a dotted settings key.
bool isSymbolShaped(const QString &text)
{
    static const QRegularExpression dotted(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)+$"));
    if (!dotted.match(text).hasMatch())
        return false;
    const QStringList labels = text.split(u'.');
    static const QStringList domains { QStringLiteral("ai"), QStringLiteral("com"), QStringLiteral("org") };
    static const QStringList suffixes { QStringLiteral("com"), QStringLiteral("ai"), QStringLiteral("txt"),
        QStringLiteral("csv"), QStringLiteral("md"), QStringLiteral("html"), QStringLiteral("json"),
        QStringLiteral("sqlite3"), QStringLiteral("port") };
    static const QStringList keyPrefixes { QStringLiteral("analytics"), QStringLiteral("errors"),
        QStringLiteral("settings"), QStringLiteral("steps"), QStringLiteral("workflows") };
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[a-z]+[0-9]+$"));
    if (domains.contains(labels.first()) || suffixes.contains(labels.last()))
        return false;
    // A shared library's name: "libfontconfig.so.1".
    if (labels.size() > 1 && labels.first().startsWith(u"lib") && labels.at(1) == u"so")
        return false;
    if (keyPrefixes.contains(labels.first()))
        return false;
    return !lettersAndDigits.match(labels.first()).hasMatch();
}

// String literals, plain or u"…"; QStringLiteral("…") and u"…"_s are the same literal.
const QRegularExpression &literal()
{
    static const QRegularExpression pattern(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    return pattern;
}

// The first argument of a registry call, whatever its shape ("cloud", "number").
const QRegularExpression &registryCall()
{
    static const QRegularExpression pattern(
        QStringLiteral("Icons::(?:get|pixmap|has)\\(\\s*(?:QStringLiteral\\(|u)?\"((?:[^\"\\\\]|\\\\.)*)\""));
    return pattern;
}

QList<Use> symbolsIn(const QString &text, const QString &file)
{
    QList<Use> uses;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = withoutComment(lines.at(n));
        const QString where = file + u':' + QString::number(n + 1);
        // A setting's key is spelt like a symbol ("beta.pane") but names a stored value.
        const bool settingKey = line.contains(QStringLiteral("Setting<"));
        for (const auto &match : literal().globalMatch(line)) {
            if (!settingKey && isSymbolShaped(match.captured(1)))
                uses.append({ match.captured(1), where });
        }
        for (const auto &match : registryCall().globalMatch(line))
            uses.append({ match.captured(1), where });
    }
    return uses;
}

} // namespace

class tst_IconSymbols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The walk itself: what it must take for a symbol and what it must leave.
    void walkTellsSymbolNamesFromOtherDottedTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("symbols");
        const auto row = [](const char *name, const char *line, std::initializer_list<const char *> symbols) {
            QStringList expected;
            for (const char *symbol : symbols)
                expected.append(QString::fromLatin1(symbol));
            QTest::newRow(name) << QString::fromUtf8(line) << expected;
        };
        row("table entry", "{ QStringLiteral(\"jira\"), QStringLiteral(\"list.bullet.clipboard\"), ",
            { "list.bullet.clipboard" });
        row("numbered symbol", "tile(u\"Visitors\"_s, u\"person.3\"_s)", { "person.3" });
        row("single word in a registry call", "Icons::pixmap(QStringLiteral(\"cloud\"), 16, tint)",
            { "cloud" });
        row("single word elsewhere is not taken", "if (type == u\"number\") {", {});
        row("comment is not taken", "x = 1; // \"eye.circle\" is drawn by hand", {});
        row("URL before a comment is kept",
            "open(u\"https://example.com/a\"_s, u\"link\"_s); // \"eye.slash\"", {});
        row("reverse-DNS name", "QStringLiteral(\"org.freedesktop.secrets\")", {});
        row("host and file names", "{ \"hooks.slack.com\", \"report.html\", \"runner.port\" }", {});
        row("model and version names", "{ u\"llama3.1\"_s, \"v1.2\" }", {});
        row("shared library", "dlopen(\"libfontconfig.so.1\", RTLD_LAZY)", {});
        row("settings key", "Setting<QString> key { \"settings.analytics.tab\" };", {});
        row("any setting's key", "inline const Setting<QString> setting { \"beta.pane\", u\"Webapps\"_s };",
            {});
    }

    void walkTellsSymbolNamesFromOtherDottedTexts()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, symbols);
        QStringList found;
        for (const Use &use : symbolsIn(line, QStringLiteral("x.cpp")))
            found.append(use.symbol);
        QCOMPARE(found, symbols);
    }

    void everySymbolTheSourcesNameHasAnIcon()
    {
        const QString root = Test::testPath("PELORIN_SOURCE_TREE");
        QStringList missing;
        int files = 0;
        int symbols = 0;
        QDirIterator it(root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ++files;
            const QString relative = file.fileName().mid(root.size() + 1);
            const QString text = QString::fromUtf8(file.readAll());
            // A desktop theme may have no such icon, and the button then shows nothing.
            if (text.contains(u"QIcon::fromTheme("))
                missing.append(u"a desktop theme's icon (" + relative + u')');
            for (const Use &use : symbolsIn(text, relative)) {
                ++symbols;
                if (!Icons::has(use.symbol))
                    missing.append(use.symbol + u" (" + use.where + u')');
            }
        }
        // The walk reached the tree: a wrong root would pass with nothing read.
        QVERIFY2(files > 100 && symbols > 100,
            qPrintable(QStringLiteral("%1 files, %2 symbols").arg(files).arg(symbols)));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("No icon for: ") + missing.join(u", ")));
    }
};

PELORIN_TEST(tst_IconSymbols)
#include "tst_IconSymbols.moc"
