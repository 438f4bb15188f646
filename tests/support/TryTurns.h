#pragma once
// Qt's QTRY_* macros turn the event loop in waits of 50 ms, so a condition that a reply or a posted
// event makes true is seen up to 50 ms late, and a test that waits on a few hundred of them spends
// most of its time asleep. This is Qt's loop with waits of at most 5 ms: the same timeouts (counted
// as Qt counts them), the same messages, the condition seen within a few milliseconds. Every test
// file gets it through the tests' precompiled header, after <QTest>.
#include <QTest>

#undef QTRY_LOOP_IMPL
// NB: not do {...} while (0) wrapped, as qt_test_i is read after it (as in Qt's).
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                             \
    if (!(expr)) {                                                                                           \
        QTest::qWait(0);                                                                                     \
    }                                                                                                        \
    int qt_test_i = 0;                                                                                       \
    for (const int qt_test_turn = (step) < 5 ? (step) : 5;                                                   \
         qt_test_i < (timeoutValue) && !(QTest::runningTest() && QTest::currentTestFailed()) && !(expr);     \
         qt_test_i += qt_test_turn) {                                                                        \
        QTest::qWait(qt_test_turn);                                                                          \
    }
