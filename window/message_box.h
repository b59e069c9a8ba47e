#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace window {

// Every message the window shows goes through here: by default a modal box with the text, one OK
// button and the program's name as its title, and under the text, where there is one, `detail`:
// what went wrong and the usual fix. Tests replace it to record texts instead.
using MessageHandler =
    std::function<void(QWidget* parent, const QString& text, const QString& detail)>;

void showMessage(QWidget* parent, const QString& text, const QString& detail = {});
// Installs `handler`; an empty one restores the modal box.
void setMessageHandler(MessageHandler handler);
// The program is on its way out (a signal came): the box that is open goes, and no later message
// is shown, so that the handler that wanted to show one can run to its end.
void endMessages();

}  // namespace window
