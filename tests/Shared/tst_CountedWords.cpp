/*
 * Checks that counted() puts a number before the right one of two given nouns and writes the
 * number as the default locale does. That default is shared by the whole process, so it is saved
 * before each row and put back afterwards.
 */
#include "Shared/CountedWords.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_CountedWords : public QObject
{
    Q_OBJECT
    QLocale m_before;

private Q_SLOTS:
    // A default-constructed QLocale stands for the current default, so this has to run before the
    // test replaces it.
    void init() { m_before = QLocale(); }
    void cleanup() { QLocale::setDefault(m_before); }

    // Singular for one only, and the count grouped as the locale writes counts everywhere else.
    void countsTakeTheirNounAndTheLocalesGroups_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("one") << english << qint64(1) << u"1 Issue"_s;
        QTest::newRow("none") << english << qint64(0) << u"0 Issues"_s;
        QTest::newRow("thousands") << english << qint64(3000) << u"3,000 Issues"_s;
        QTest::newRow("another locale's groups") << german << qint64(1234567) << u"1.234.567 Issues"_s;
    }
    void countsTakeTheirNounAndTheLocalesGroups()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        // counted() is given no locale, so the row's locale reaches it only through the default.
        QLocale::setDefault(locale);
        QCOMPARE(counted(count, u"Issue", u"Issues"), text);
    }
};

PELORIN_TEST(tst_CountedWords)
#include "tst_CountedWords.moc"
