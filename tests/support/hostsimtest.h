#pragma once
// Test main for suites that run inside the simulated host: a HostApplication instead of a QApplication.
#include "host/hostapplication.h"
#include "quietstart.h"
#include <QtTest>
#include <memory>

// HOSTSIM_TEST_MAIN: every case in a HostApplication. HOSTSIM_TEST_MAIN_WITH_PLAIN_CASE: the case named
// plainCase, run in a process of its own, gets a plain QApplication instead, as a host without a host
// application would give it.
#define HOSTSIM_TEST_MAIN(TestObject) HOSTSIM_TEST_MAIN_WITH_PLAIN_CASE(TestObject, nullptr)
#define HOSTSIM_TEST_MAIN_WITH_PLAIN_CASE(TestObject, plainCase)                                             \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        quietstart::RuntimeDir runtimeDir;                                                                   \
        const char *const plainName = plainCase;                                                             \
        const bool plain = plainName && argc > 1 && qstrcmp(argv[1], plainName) == 0;                        \
        std::unique_ptr<QApplication> app(plain ? new QApplication(argc, argv)                               \
                                                : new HostApplication(argc, argv));                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        QTest::qInit(&tc, argc, argv);                                                                       \
        quietstart::filterOffscreenNotes();                                                                  \
        const int failed = QTest::qRun();                                                                    \
        QTest::qCleanup();                                                                                   \
        return failed;                                                                                       \
    }
