#include "window/reply_text.h"

#include <QFontMetrics>
#include <QLineEdit>

#include "receiver/commands.h"

namespace window {

QString failedReply(const receiver::Receiver& rx) {
    if (!rx.answered()) return QStringLiteral("keine Antwort");
    if ((rx.readings().Status & receiver::si4735::kStatusErr) != 0) return QStringLiteral("ERR");
    return {};
}

void setReadout(QLineEdit* readout, const QString& text) {
    // The readout's own font, kept the first time round so that a number after a longer text
    // gets it back.
    const char* own = "readoutFont";
    if (!readout->property(own).isValid()) readout->setProperty(own, readout->font());
    QFont font = readout->property(own).value<QFont>();
    // A line edit keeps a margin of a few pixels inside its frame on each side.
    const QMargins m = readout->textMargins();
    const int room = readout->contentsRect().width() - m.left() - m.right() - 6;
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 5) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    readout->setFont(font);
    readout->setText(text);
    readout->setCursorPosition(0);
}

}  // namespace window
