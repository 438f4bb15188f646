#pragma once
// Qt's QTRY_* macros turn the event loop in waits of 50 ms, so a condition that a reply or a posted
// event makes true is seen up to 50 ms late, and a test that waits on a few hundred of them spends
// most of its time asleep. The ones the tests use are given a loop of our own here, on Qt Test's
// public calls only, with waits of at most 5 ms: the same timeouts (counted as Qt counts them, in
// requested waits), the same failures, and as in Qt a condition that comes true within twice its
// timeout fails naming the timeout that would have done. Every test file gets it through the tests'
// precompiled header, after <QTest>.
#include <QString>
#include <QTest>

#include <algorithm>

namespace Pelorin::Test {

// The turns of one wait: a first turn that runs what is posted, then waits of a few milliseconds
// until their sum reaches the timeout or the test has failed.
class TryTurns
{
public:
    explicit TryTurns(int timeout)
        : m_timeout(timeout)
        , m_limit(timeout)
        , m_step(std::min(timeout < 350 ? timeout / 7 + 1 : 50, 5))
    { }

    void start() { QTest::qWait(0); }

    // Waits one step; false, waiting not at all, once the steps reach the limit or the test failed.
    bool turn()
    {
        if (m_waited >= m_limit || QTest::currentTestFailed())
            return false;
        QTest::qWait(m_step);
        m_waited += m_step;
        return true;
    }

    // After the timeout: starts again for twice as long, to tell a timeout too short from a
    // condition that never holds. False when the test has failed already.
    bool extend()
    {
        if (QTest::currentTestFailed())
            return false;
        m_waited = 0;
        m_limit = 2 * m_timeout;
        start();
        return true;
    }

    QString tooShort(const char *expression) const
    {
        return QStringLiteral("This test case check (\"%1\") failed because the requested timeout (%2 ms) "
                              "was too short, %3 ms would have been enough this time.")
            .arg(QString::fromUtf8(expression))
            .arg(m_timeout)
            .arg(m_timeout + m_waited);
    }

private:
    int m_timeout;
    int m_limit;
    int m_step;
    int m_waited = 0;
};

} // namespace Pelorin::Test

// Waits for `expr`; fails at once when it came true only in the extension. Ends in an if-block.
#define PELORIN_TRY_IMPL(expr, timeout)                                                                      \
    if (::Pelorin::Test::TryTurns pelorin_try(timeout); !(expr)) {                                           \
        pelorin_try.start();                                                                                 \
        while (!(expr) && pelorin_try.turn()) { }                                                            \
        if (!(expr) && pelorin_try.extend()) {                                                               \
            while (!(expr) && pelorin_try.turn()) { }                                                        \
            if ((expr))                                                                                      \
                QFAIL(qPrintable(pelorin_try.tooShort(#expr)));                                              \
        }                                                                                                    \
    }

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                              \
    do {                                                                                                     \
        PELORIN_TRY_IMPL(expr, timeout)                                                                      \
        QVERIFY(expr);                                                                                       \
    } while (false)
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, timeout)                                          \
    do {                                                                                                     \
        PELORIN_TRY_IMPL(expr, timeout)                                                                      \
        QVERIFY2(expr, messageExpression);                                                                   \
    } while (false)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 5000)

#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                                   \
    do {                                                                                                     \
        PELORIN_TRY_IMPL((expr) == (expected), timeout)                                                      \
        QCOMPARE(expr, expected);                                                                            \
    } while (false)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 5000)
