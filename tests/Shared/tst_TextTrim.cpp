#include "Shared/TextTrim.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_TextTrim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every typed name, query, tag and key is trimmed by this one rule: spaces, tabs and the other
    // space separators go, line breaks and what lies inside them stay.
    void trimmedHorizontallyKeepsLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("tabs and spaces") << u"\t a b \n"_s << u"a b \n"_s;
        QTest::newRow("other space separators") << u"\u00A0 k \u2003"_s << u"k"_s;
        QTest::newRow("line breaks at both ends stay") << u"\n x \n"_s << u"\n x \n"_s;
        QTest::newRow("a space separator past a line break") << u"\t a \n\u00a0"_s << u"a \n"_s;
        QTest::newRow("a carriage return is text") << u"\r x "_s << u"\r x"_s;
        QTest::newRow("blanks only") << u" \t\u3000 "_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void trimmedHorizontallyKeepsLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(trimmedHorizontally(text), trimmed);
        QCOMPARE(trimmedHorizontallyView(text).toString(), trimmed);
    }
};

PELORIN_TEST(tst_TextTrim)
#include "tst_TextTrim.moc"
