#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>

#include "recording_line.h"
#include "window/main_window.h"
#include "window/message_box.h"

namespace testing_support {

using Transactions = std::vector<std::string>;

// The real window on the recording line, messages recorded instead of shown. By default COM2
// opens and the chip acknowledges; `loadWindow()` runs the program's start.
class WindowTest : public ::testing::Test {
  protected:
    RecordingLine line;
    QStringList messages;
    QStringList details;  // each message's detail, in the same order
    std::unique_ptr<window::MainWindow> w;

    void SetUp() override {
        window::setMessageHandler([this](QWidget*, const QString& text, const QString& detail) {
            messages.append(text);
            details.append(detail);
        });
        line.ackLevel = 1;
    }
    void TearDown() override {
        w.reset();
        window::setMessageHandler({});
    }

    void loadWindow() {
        w = std::make_unique<window::MainWindow>(line);
        w->load();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        line.clear();
    }

    template <typename T>
    T* find(const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void type(const char* field, const QString& text) {
        QLineEdit* edit = find<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QString text(const char* name) {
        if (auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
        return find<QLabel>(name)->text();
    }
    std::vector<std::string> bus() const { return decodeTransactions(line.calls); }
    // Frames, waits and other routines since the last clear, in order (see recording_line.h).
    std::vector<std::string> transcript() const { return testing_support::transcript(line.calls); }
};

}  // namespace testing_support
