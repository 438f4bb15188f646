// The local password rules: length in user-perceived characters, the four classes, the confirmation.
#include "Account/PasswordRules.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// Feeds pairs of passwords to PasswordRules::issue and compares the one text it returns. Each row
// breaks a rule or just meets it, and rows that break two rules at once fix which is reported
// first.
class tst_PasswordRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rulesInOrder_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("issue");
        const QString mix = u"Mix at least 3 of: uppercase, lowercase, number, symbol."_s;
        const QString emoji = u"\U0001F600"_s;
        QTest::newRow("empty: the hint")
            << QString() << QString()
            << u"At least 8 characters, with 3 of: uppercase, lowercase, number, symbol."_s;
        QTest::newRow("7 characters") << u"Abcde1!"_s << u"Abcde1!"_s << u"Use at least 8 characters."_s;
        QTest::newRow("8, no confirmation") << u"Abcdefg1"_s << QString() << u"Confirm the new password."_s;
        QTest::newRow("8, mismatch") << u"Abcdefg1"_s << u"Abcdefg2"_s << u"The passwords don't match."_s;
        QTest::newRow("8, equal") << u"Abcdefg1"_s << u"Abcdefg1"_s << QString();
        QTest::newRow("1024 pass") << (u"Aa1"_s + QString(1021, u'x')) << (u"Aa1"_s + QString(1021, u'x'))
                                   << QString();
        // 3 + 1022 = 1025 characters. The confirmation is empty too, so this also shows that the
        // length is judged before the confirmation.
        QTest::newRow("1025 refused")
            << (u"Aa1"_s + QString(1022, u'x')) << QString() << u"Use 1024 characters or fewer."_s;
        QTest::newRow("lowercase and digits") << u"abcdefg1"_s << u"abcdefg1"_s << mix;
        QTest::newRow("a space is a symbol") << u"abcdef 1"_s << u"abcdef 1"_s << QString();
        QTest::newRow("eight emoji: length ok, one class") << emoji.repeated(8) << emoji.repeated(8) << mix;
        // Each family is five code points joined into one character, so the password has 3 + 4 = 7
        // and is too short, though it holds 35 UTF-16 units.
        QTest::newRow("family emoji counts once")
            << (u"Ab1"_s + u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s.repeated(4)) << QString()
            << u"Use at least 8 characters."_s;
        QTest::newRow("weak beats mismatch") << u"abcdefgh"_s << u"zzz"_s << mix;
        // One side has é as a single code point, the other as e and a combining accent. They must
        // count as the same password.
        QTest::newRow("canonically equal") << u"Caf\u00e9-123"_s << u"Cafe\u0301-123"_s << QString();
        QTest::newRow("a fraction is a number") << u"abcdefg\u00BD!"_s << u"abcdefg\u00BD!"_s << QString();
    }
    void rulesInOrder()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, issue);
        // No issue becomes an empty string, so a row with an empty third column expects the
        // password to be accepted.
        QCOMPARE(PasswordRules::issue(password, confirm).value_or(QString()), issue);
    }
};

PELORIN_TEST(tst_PasswordRules)
#include "tst_PasswordRules.moc"
