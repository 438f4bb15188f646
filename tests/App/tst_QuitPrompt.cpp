#include "AppModel/QuitPrompt.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using Outcome = QuitPrompt::Outcome;

class tst_QuitPrompt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alertMatchesTheUnsavedEditors_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QStringList>("buttons");

        const QString lost = QStringLiteral("Unsaved edits are lost when Pelorin quits.");
        const QStringList all { QStringLiteral("Save"), QStringLiteral("Cancel"),
            QStringLiteral("Quit Without Saving") };
        const QStringList noSave { QStringLiteral("Cancel"), QStringLiteral("Quit Without Saving") };
        QTest::newRow("one editor that can save: no list, no note")
            << QStringList { QStringLiteral("Deploy") } << true
            << QStringLiteral("Save changes to “Deploy” before quitting?") << lost << all;
        QTest::newRow("three editors, none open: titles listed, no Save")
            << QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") } << false
            << QStringLiteral("You have unsaved changes in 3 workflows.")
            << lost + QStringLiteral(" “A”, “B”, “C”") << noSave;
        QTest::newRow("seven editors: five titles then an ellipsis")
            << QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7") }
            << false << QStringLiteral("You have unsaved changes in 7 workflows.")
            << lost + QStringLiteral(" “1”, “2”, “3”, “4”, “5”…") << noSave;
        QTest::newRow("two editors with Save: the note about the open one")
            << QStringList { QStringLiteral("A"), QStringLiteral("B") } << true
            << QStringLiteral("You have unsaved changes in 2 workflows.")
            << lost
                + QStringLiteral(" “A”, “B”\n\nSave saves the workflow that's open; open the others from the "
                                 "library to save them.")
            << all;
    }
    void alertMatchesTheUnsavedEditors()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, canSave);
        const auto prompt = QuitPrompt::build(titles, canSave);
        QTEST(prompt.message, "message");
        QTEST(prompt.informative, "informative");
        QTEST(prompt.buttons, "buttons");
        // The buttons map to their outcomes in order; the destructive one is last.
        QCOMPARE(prompt.outcomes.size(), prompt.buttons.size());
        QCOMPARE(prompt.outcomes.first(), canSave ? Outcome::Save : Outcome::Cancel);
        QCOMPARE(prompt.outcomes.last(), Outcome::Quit);
    }
};

PELORIN_TEST(tst_QuitPrompt)
#include "tst_QuitPrompt.moc"
