// main() for the window tests: Qt offscreen, the Japanese UI set up as in the program.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/focus_return.h"
#include "ui/ui_setup.h"

namespace {

QtMessageHandler previous = nullptr;

// The offscreen platform cannot raise windows or grab the keyboard; say nothing about it.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("This plugin does not support")) return;
    if (previous) previous(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    previous = qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lintor::SetUpJapaneseUi(app);
    lintor::FocusReturn::Install(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
