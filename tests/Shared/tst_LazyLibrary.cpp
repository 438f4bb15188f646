/*
 * Opens shared libraries by name at run time and looks up functions in them, once with success and
 * twice with failure. Failure shows in complete() and error(), and a symbol that can't be had
 * comes back null.
 */
#include "Shared/LazyLibrary.h"
#include "TestRegistry.h"

#include <QTest>

#include <cstring>

using namespace Pelorin;

class tst_LazyLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsTheFunctionsOfAnInstalledLibrary()
    {
        struct Libc
        {
            // Members are initialised in declaration order, so the library has to stand before the
            // function looked up in it.
            LazyLibrary library { "libc.so.6" };
            PELORIN_LAZY_FUNCTION(library, strlen);
        } libc;
        QVERIFY2(libc.library.complete(), qPrintable(libc.library.error()));
        QVERIFY(libc.strlen);
        QCOMPARE(libc.strlen("four"), size_t(4));
    }

    // A feature whose library is not installed fails with a reason instead of stopping the start.
    void aMissingLibraryOrFunctionIsAnError()
    {
        LazyLibrary missing("libpelorin-not-installed.so.0");
        QVERIFY(!missing.complete());
        QVERIFY(missing.error().contains(u"libpelorin-not-installed.so.0"));
        QVERIFY(!missing.symbol("strlen"));

        LazyLibrary libc("libc.so.6");
        QVERIFY(!libc.symbol("pelorin_no_such_function"));
        QVERIFY(!libc.complete());
        QVERIFY(libc.error().contains(u"pelorin_no_such_function"));
        // A later successful lookup does not clear the recorded error.
        QVERIFY(libc.symbol("strlen")); // the first failure is kept
        QVERIFY(libc.error().contains(u"pelorin_no_such_function"));
    }
};

PELORIN_TEST(tst_LazyLibrary)
#include "tst_LazyLibrary.moc"
