#include "window/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace window {
namespace {

void modalBox(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    // Shown at once under the text: a program started from the menu has no terminal to say it on.
    box.setInformativeText(detail);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

MessageHandler& handler() {
    static MessageHandler current = modalBox;
    return current;
}

bool& ended() {
    static bool value = false;
    return value;
}

}  // namespace

void showMessage(QWidget* parent, const QString& text, const QString& detail) {
    if (!ended()) handler()(parent, text, detail);
}

void setMessageHandler(MessageHandler h) {
    handler() = h ? std::move(h) : MessageHandler(modalBox);
}

void endMessages() {
    ended() = true;
    // A box with one button takes a close as its OK.
    while (QWidget* box = QApplication::activeModalWidget()) {
        if (!box->close()) break;
    }
}

}  // namespace window
