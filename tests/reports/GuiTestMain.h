#pragma once
// The main of a test without windows that lays out or paints pages: fonts, painters and PDF writers need
// Qt Gui's application, which QTEST_GUILESS_MAIN does not make. orch_tests links a test ending in
// ORCH_GUI_TEST_MAIN with the rule libraries only, so QTEST_MAIN makes a QGuiApplication here.
#include <QtTest>

#ifdef QT_WIDGETS_LIB
#error "A test ending in ORCH_GUI_TEST_MAIN links no Qt Widgets"
#endif

#define ORCH_GUI_TEST_MAIN(TestObject) QTEST_MAIN(TestObject)
