#include "Shared/EnvVarRows.h"
#include "Shared/LocalTools.h"
#include "TestRegistry.h"
#include "Widgets/ConsoleTextView.h"
#include "Widgets/EnvVarsEditor.h"

#include <QPushButton>

#include <QScrollBar>
#include <QTest>

using namespace Pelorin;

namespace {

const QChar esc(0x1b);

EnvVarRow row(const QString &key, const QString &value)
{
    EnvVarRow r;
    r.key = key;
    r.value = value;
    return r;
}

} // namespace

class tst_RunnerPageHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripANSI_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("colours") << esc + QStringLiteral("[1;32mPASS") + esc + QStringLiteral("[0m ok")
                                 << QStringLiteral("PASS ok");
        QTest::newRow("window title ended by a bell") << esc + QStringLiteral("]0;title") + QChar(0x07)
                + QStringLiteral("after") << QStringLiteral("after");
        QTest::newRow("hyperlink ended by ESC backslash")
            << QStringLiteral("a") + esc + QStringLiteral("]8;;x") + esc + QChar(0x5c) + QStringLiteral("b")
            << QStringLiteral("ab");
        QTest::newRow("no escape") << QStringLiteral("plain text") << QStringLiteral("plain text");
    }
    void stripANSI()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(LocalTools::stripANSI(input), output);
    }

    void prettyJSON()
    {
        QCOMPARE(LocalTools::prettyJSON(QStringLiteral("{\"b\":1,\"a\":[true]}")).remove(u' ').remove(u'\n'),
            QStringLiteral("{\"a\":[true],\"b\":1}"));
        QVERIFY(LocalTools::prettyJSON(QStringLiteral("{\"b\":1,\"a\":2}")).contains(u'\n'));
        QCOMPARE(LocalTools::prettyJSON(QStringLiteral(" 42 ")), QStringLiteral(" 42 "));
        QCOMPARE(LocalTools::prettyJSON(QStringLiteral("{not json")), QStringLiteral("{not json"));
    }

    void envVarKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("_X1") << "_X1" << true;
        QTest::newRow("PATH") << "PATH" << true;
        QTest::newRow("1X") << "1X" << false;
        QTest::newRow("MY-VAR") << "MY-VAR" << false;
        QTest::newRow("A B") << "A B" << false;
        QTest::newRow("empty key is ignored") << "" << true;
    }
    void envVarKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(EnvVars::isValid({ row(key, QStringLiteral("v")) }), valid);
    }

    void envVarsToAndFromJSON()
    {
        const JSONValue object = EnvVars::json({ row(QStringLiteral("A"), QStringLiteral("1")),
            row(QString(), QStringLiteral("x")), row(QStringLiteral("A"), QStringLiteral("2")) });
        QCOMPARE(object, JSONValue::object({ { QStringLiteral("A"), JSONValue(QStringLiteral("2")) } }));
        const auto rows
            = EnvVars::rows(*JSONValue::parse("{\"b\":true,\"a\":3,\"c\":1.5,\"d\":null,\"PATH\":\"/bin\"}"));
        QStringList pairs;
        for (const auto &r : rows)
            pairs.append(r.key + u'=' + r.value);
        QCOMPARE(pairs, QStringList({ "PATH=/bin", "a=3", "b=true", "c=1.5", "d=" }));
        QVERIFY(rows[0].id != rows[1].id);
        QVERIFY(EnvVars::rows(*JSONValue::parse("[1]")).isEmpty());
    }

    void editorAddsUpToFiftyRows()
    {
        EnvVarsEditor editor(true, QStringLiteral("KEY"));
        editor.setRows(QList<EnvVarRow>(49));
        QVERIFY(editor.addButton()->isEnabled());
        editor.addButton()->click();
        QCOMPARE(editor.rows().size(), 50);
        QVERIFY(!editor.addButton()->isEnabled());
        editor.setRows(QList<EnvVarRow>(60)); // a stored list may hold more
        QCOMPARE(editor.rows().size(), 60);
    }

    void consoleTrimsAppendsAndSticksToTheEnd()
    {
        QCOMPARE(ConsoleTextView::shownText(QString(25, u'x') + QStringLiteral("0123456789"), {}, 10),
            QStringLiteral("\u2026 (earlier output trimmed)\n0123456789"));
        QCOMPARE(ConsoleTextView::shownText({}, QStringLiteral("No output"), 0),
            QStringLiteral("\u2026 (earlier output trimmed)\n"));

        ConsoleTextView console;
        console.resize(300, 120);
        console.show();
        console.setText(QStringLiteral("abc"));
        QTextCursor marker(console.document());
        marker.setPosition(2);
        console.setText(QStringLiteral("abcdef"));
        QCOMPARE(console.toPlainText(), QStringLiteral("abcdef"));
        // Appended, not replaced: a cursor placed before stays valid at its old place.
        QCOMPARE(marker.position(), 2);

        QString lines;
        for (int i = 0; i < 200; ++i)
            lines += QString::number(i) + u'\n';
        console.setText(lines);
        QScrollBar *bar = console.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        console.setText(lines + QStringLiteral("more\n"));
        QCOMPARE(bar->value(), 0);
    }
};

PELORIN_TEST(tst_RunnerPageHelpers)
#include "tst_RunnerPageHelpers.moc"
