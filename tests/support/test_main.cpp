// Test main: the suites need an event loop (every cloud call completes on it).
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Never call QCoreApplication::exit() here: it breaks every later nested event loop.
    return RUN_ALL_TESTS();
}
