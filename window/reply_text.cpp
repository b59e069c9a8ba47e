#include "window/reply_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

#include "receiver/commands.h"

namespace window {

namespace {
const QString kNoAnswer = QStringLiteral("keine Antwort");
const QString kNotReady = QStringLiteral("nicht bereit");
const QString kRefused = QStringLiteral("ERR");
}  // namespace

QString failedReply(const receiver::Receiver& rx) {
    const int status = rx.readings().Status;
    if (!rx.answered()) return kNoAnswer;
    if ((status & receiver::si4735::kStatusCts) == 0) return kNotReady;
    if ((status & receiver::si4735::kStatusErr) != 0) return kRefused;
    return {};
}

void keepFrequency(QLineEdit* box, const QString& failed) {
    box->setToolTip(failed);
}

bool holdsFailure(const QLineEdit* readout) {
    const QString t = readout->text();
    return t == kNoAnswer || t == kNotReady || t == kRefused;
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
    if (QFontMetrics(font).horizontalAdvance(text) > room) {
        // Smaller a pixel at a time, from the size the font really has (points become pixels
        // at the screen's resolution), down to what can still be read. A bitmap font (MS Sans
        // Serif on Windows) keeps its few sizes whatever is asked: only an outline font shrinks.
        font.setStyleStrategy(QFont::ForceOutline);
        int pixels = QFontInfo(font).pixelSize();
        if (pixels <= 0) pixels = qRound(font.pointSizeF() * readout->logicalDpiY() / 72.0);
        font.setPixelSize(std::max(pixels, 8));
        while (QFontMetrics(font).horizontalAdvance(text) > room && font.pixelSize() > 7) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    readout->setFont(font);
    readout->setText(text);
    readout->setToolTip({});
    readout->setCursorPosition(0);
}

}  // namespace window
