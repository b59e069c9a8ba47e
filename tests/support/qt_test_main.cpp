// Test main for every test program: a QApplication on the platform the environment names
// (offscreen in CTest), so widget tests and Qt Serial Port work alike.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("I2C"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
