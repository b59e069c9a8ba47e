/*
 * Turns the control table into live Qt widgets and returns typed pointers to them. buildControls
 * prepares the window and the port group first, then makes, names and places one widget per entry,
 * converting twips to pixels on the way. Qt's parent links own the widgets, so the returned
 * Controls is a plain set of pointers that may be copied but is valid only as long as the window
 * lives.
 */
#include "window/controls.h"

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <cmath>

#include "window/control_table.h"

namespace window {
namespace {

constexpr int kTwipsPerInch = 1440;

// Bold sans-serif: the classic dialog face where it is installed, else a common sans-serif.
QFont benchFont(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// An auto-filled widget paints its Window colour, so the wanted role's colour is copied into that
// slot.
void fillBackground(QWidget* w, QPalette::ColorRole role) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, palette.color(role));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// One control of the table, made in `parent` and kept in its place in `c`.
QWidget* makeControl(const ControlSpec& entry, QWidget* parent, Controls& c) {
    const QString text = QString::fromUtf8(entry.text);
    const auto n = static_cast<std::size_t>(entry.number);
    QWidget* w = nullptr;
    switch (entry.kind) {
        case ControlKind::Button: {
            auto* b = new QPushButton(text, parent);
            c.command[n] = b;
            w = b;
            break;
        }
        case ControlKind::Text: {
            auto* t = new QLineEdit(text, parent);
            c.text[n] = t;
            w = t;
            break;
        }
        case ControlKind::Slider: {
            auto* s = new QScrollBar(Qt::Horizontal, parent);
            // Range before value, because setValue clamps to the range in force at that moment.
            s->setRange(0, entry.maximum);
            s->setValue(entry.value);
            s->setSingleStep(1);    // arrow click
            s->setPageStep(1);      // trough click
            s->setTracking(false);  // valueChanged only once a drag is complete
            c.hscroll[n] = s;
            w = s;
            break;
        }
        case ControlKind::Label: {
            auto* l = new QLabel(text, parent);
            // Labels 1 to 4 take the window's own colour, 5 to 8 the button colour.
            fillBackground(l, n <= 4 ? QPalette::Midlight : QPalette::Button);
            c.label[n] = l;
            w = l;
            break;
        }
        case ControlKind::Option: {
            auto* o = new QRadioButton(text, parent);
            fillBackground(o, QPalette::Midlight);
            // The id is the COM number itself, so a click on the group reports the port directly.
            c.ports->addButton(o, entry.number);
            c.option[n] = o;
            w = o;
            break;
        }
        case ControlKind::Frame: {
            // A frame has no place in Controls; its children find it by object name.
            w = new QGroupBox(text, parent);
            break;
        }
    }
    return w;
}

}  // namespace

int twipsToPixels(int twips, int dpi) {
    // Rounds to the nearest pixel: 1095 twips at 120 dpi is 91.25 and gives 91.
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

Controls buildControls(QWidget* window) {
    Controls c;
    const int dpiX = window->logicalDpiX();
    const int dpiY = window->logicalDpiY();
    const QFont normalFont = benchFont(kFontPoints);
    const QFont largeFont = benchFont(kLargeFontPoints);

    window->setObjectName(QString::fromLatin1(kWindowName));
    window->setWindowTitle(QString::fromUtf8(kWindowCaption));
    window->setFont(normalFont);
    // The system's light 3-D colour behind the window, the port options and Labels 1 to 4.
    fillBackground(window, QPalette::Midlight);
    window->setFixedSize(twipsToPixels(kClientWidthTwips, dpiX),
                         twipsToPixels(kClientHeightTwips, dpiY));

    c.ports = new QButtonGroup(window);
    c.ports->setExclusive(true);

    for (const ControlSpec& entry : controlTable()) {
        // The search works because an earlier pass of this loop has already named the frame; for a
        // frame listed later it would give null, and the control would become a window of its own.
        QWidget* parent = entry.parent ? window->findChild<QWidget*>(entry.parent) : window;
        QWidget* w = makeControl(entry, parent, c);
        w->setObjectName(QString::fromLatin1(entry.name));
        w->setFont(entry.largeFont ? largeFont : normalFont);
        w->setGeometry(twipsToPixels(entry.left, dpiX), twipsToPixels(entry.top, dpiY),
                       twipsToPixels(entry.width, dpiX), twipsToPixels(entry.height, dpiY));
    }
    // Checking a button from code does not emit idClicked, so this marks COM2 without acting as a
    // user's choice.
    c.option[2]->setChecked(true);
    return c;
}

}  // namespace window
