// Every test executable starts a Qt application first, so that code which
// needs an event loop, widgets or the application's paths finds one. Under
// CTest the platform is offscreen; run by hand it falls back to offscreen too.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/messages/ScriptedMessages.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A question the test did not script an answer for is a failure, not a guess.
    msg::ScriptedMessages::setFailureHandler([](const QString& what) {
        ADD_FAILURE() << "Unexpected question: " << what.toStdString();
    });
    return RUN_ALL_TESTS();
}
