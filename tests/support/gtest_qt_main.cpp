#include <gtest/gtest.h>
#include <QApplication>

// Test entry point for suites that need Qt's event machinery or widgets.
// The platform is "offscreen" unless the environment says otherwise.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
