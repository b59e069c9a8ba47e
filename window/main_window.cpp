#include "window/main_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPushButton>
#include <QScrollBar>

#include "window/am_panel.h"
#include "window/fm_panel.h"
#include "window/message_box.h"
#include "window/rds_line.h"
#include "window/serial_ports.h"
#include "window/settings_panel.h"
#include "window/start_messages.h"

namespace window {

MainWindow::MainWindow(line::LineInterface& line, receiver::PaceOf paceOf, QWidget* parent)
    : QWidget(parent),
      session_(line),
      rx_(session_.receiver()),
      // A band start moves the volume slider like a user would, so its own handler decides
      // whether a volume frame goes out.
      startup_(
          rx_, [this](int position) { controls_.hscroll[1]->setValue(position); },
          // The start's one notice, the port's refused break, in the window's words.
          [this](const std::string&) {
              const Message m = noReset();
              showMessage(this, m.text, m.detail);
          }),
      controls_(buildControls(this)) {
    ports_ = new SerialPorts(this, session_, controls_, std::move(paceOf));
    new FmPanel(controls_, rx_, startup_, this);
    new AmPanel(controls_, rx_, startup_, this);
    new SettingsPanel(controls_, rx_, this);
    // After the panels' own handlers: FM tuned, RDS read while idle where the user asks for it;
    // AM, a power-down or another port ends it.
    rds_ = new RdsLine(this, rx_);
    for (const int fm : {1, 2, 4}) {
        connect(controls_.command[fm], &QPushButton::clicked, rds_, &RdsLine::tunedFm);
    }
    for (const int other : {3, 16}) {
        connect(controls_.command[other], &QPushButton::clicked, rds_, &RdsLine::stop);
    }
    connect(controls_.ports, &QButtonGroup::idClicked, rds_, &RdsLine::stop);
}

MainWindow::~MainWindow() {
    release();
}

void MainWindow::load(int port) {
    released_ = false;
    ports_->load(port);
}

void MainWindow::release() {
    if (released_) return;
    released_ = true;
    rds_->stop();
    ports_->close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    release();
    event->accept();
}

}  // namespace window
