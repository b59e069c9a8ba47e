#include "window/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace window {
namespace {

void modalBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

MessageHandler& handler() {
    static MessageHandler current = modalBox;
    return current;
}

}  // namespace

void showMessage(QWidget* parent, const QString& text) {
    handler()(parent, text);
}

void setMessageHandler(MessageHandler h) {
    handler() = h ? std::move(h) : MessageHandler(modalBox);
}

}  // namespace window
