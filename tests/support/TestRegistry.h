#pragma once
// Test classes register themselves; one executable per folder runs the class named on its command
// line (or every class). Usage, at the end of tst_Foo.cpp:  PELORIN_TEST(tst_Foo)
#include "TestMetaTypes.h"

#include <QObject>
#include <functional>
#include <memory>

namespace Pelorin::Test {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool registerTest(const char *name, Factory factory);
}

#define PELORIN_TEST(Class)                                                                                  \
    static const bool Class##_registered                                                                     \
        = ::Pelorin::Test::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); });
