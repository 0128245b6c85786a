/*
 * Supplies a whole main() that takes a QtTest run through its separate steps, which leaves room
 * for set-up between QtTest's initialisation and the first test.
 */
#pragma once
// Test main for suites that run inside the simulated host: a HostApplication instead of a QApplication.
#include "host/hostapplication.h"
#include "quietstart.h"
#include <QtTest>

// The order matters. runtimeDir is built before the application, which needs the folder at
// start-up, and as the first local it is destroyed last. The message filter follows qInit(), so it
// sits in front of QtTest's own handler and passes other messages on to it. The result of qRun()
// becomes the exit code, so 0 means no test failed.
#define HOSTSIM_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        quietstart::RuntimeDir runtimeDir;                                                                   \
        HostApplication app(argc, argv);                                                                     \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        QTest::qInit(&tc, argc, argv);                                                                       \
        quietstart::filterOffscreenNotes();                                                                  \
        const int failed = QTest::qRun();                                                                    \
        QTest::qCleanup();                                                                                   \
        return failed;                                                                                       \
    }
