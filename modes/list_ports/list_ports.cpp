/*
 * Builds the text of the port listing from port records and the COMn map, without opening a port.
 * The ports found come first, each with what its adapter and chip mean below it. While they are
 * listed, the map entries that match are ticked off, and what stays unticked is reported at the
 * end as not there. The second loop therefore depends on the first having seen every port.
 */
#include "modes/list_ports/list_ports.h"

#include <cstdio>
#include <ostream>

#include "line/ftdi_driver.h"
#include "serial/port_line.h"
#include "serial/port_list.h"

namespace modes {
namespace {

// What an FTDI chip's port can do in bit-bang; empty for other ports, and where the chip's
// release is not known (Windows).
std::string bitBangOf(const serial::SerialPortRecord& r) {
    // The vendor is compared first; product and release are both needed to tell the chip types
    // apart, so a record lacking either gets no line.
    if (r.vendorId != line::kFtdiVendor || !r.productId || !r.release) return {};
    const line::FtdiChipType* chip = line::ftdiChipOf(*r.productId, *r.release);
    if (!chip) return "bit-bang: not on this FTDI chip (no synchronous bit-bang): the serial path";
    const std::string name = std::string("FTDI ") + chip->name;
    if (!serial::PortLine::bitBangBuilt()) {
        return "bit-bang: " + name + " could, this build cannot (built without libftdi1)";
    }
    std::string text = "bit-bang: " + name +
                       ", the bus at the chip's own pace (the bench opens "
                       "it so where it may";
    // The text still has a bracket open from "(the bench opens", so the port hint goes inside it
    // and the return closes it.
    if (!r.serialNumber.isEmpty()) text += "; --port COMn=ftdi:" + r.serialNumber.toStdString();
    return text + ")";
}

}  // namespace

std::vector<std::string> portListing(const std::vector<serial::SerialPortRecord>& ports,
                                     const serial::SerialLine::PortMap& map) {
    std::vector<std::string> lines;
    std::vector<bool> mappedFound(map.size(), false);
    const auto comOf = [&](const serial::SerialPortRecord& r) {
        std::string com;
        for (std::size_t i = 0; i < map.size(); ++i) {
            // Both paths are resolved before they are compared, so an entry given as a
            // /dev/serial/by-id link matches the device it points to. Several entries may name one
            // device: the first and third give "COM1,COM3".
            if (serial::realDevicePath(map[i]) != serial::realDevicePath(r.device)) continue;
            mappedFound[i] = true;
            com += (com.empty() ? "COM" : ",COM") + std::to_string(i + 1);
        }
        return com.empty() ? std::string("-") : com;
    };
    for (const serial::SerialPortRecord& r : ports) {
        std::string known;
        // Joins the known facts with "; " and passes over empty ones, so a blank description
        // leaves no stray separator.
        const auto add = [&known](const std::string& part) {
            if (!part.empty()) known += (known.empty() ? "" : "; ") + part;
        };
        if (!r.byId.isEmpty()) add("by-id " + r.byId.toStdString());
        add(r.description.toStdString());
        if (!r.manufacturer.isEmpty()) add("made by " + r.manufacturer.toStdString());
        if (!r.serialNumber.isEmpty()) add("serial " + r.serialNumber.toStdString());
        if (r.vendorId && r.productId) {
            char usb[24];
            // The masks keep each number to four hex digits, as in "USB 0403:6001", which fits the
            // buffer.
            std::snprintf(usb, sizeof usb, "USB %04x:%04x", *r.vendorId & 0xFFFF,
                          *r.productId & 0xFFFF);
            add(usb);
        }
        if (!r.driver.isEmpty()) add("driver " + r.driver.toStdString());
        char head[160];
        std::snprintf(head, sizeof head, "%-16s %-5s ", r.device.toLocal8Bit().constData(),
                      comOf(r).c_str());
        lines.push_back(head + (known.empty() ? std::string("(nothing more known)") : known));
        if (const line::AdapterProfile* adapter = serial::adapterOf(r)) {
            // 23 spaces are the width of the head above, 16 + 1 + 5 + 1, so this text starts under
            // the facts.
            lines.push_back(std::string(23, ' ') + adapter->chip + ": " + adapter->meaning);
        }
        if (const std::string b = bitBangOf(r); !b.empty())
            lines.push_back(std::string(23, ' ') + b);
    }
    for (std::size_t i = 0; i < map.size(); ++i) {
        // The map counts from 0 and COM names from 1, hence i + 1 in the line below.
        if (mappedFound[i]) continue;
        char text[200];
        std::snprintf(text, sizeof text,
                      "%-16s COM%zu  not there (mapped, but the system has no "
                      "such serial port now)",
                      map[i].toLocal8Bit().constData(), i + 1);
        lines.emplace_back(text);
    }
    return lines;
}

}  // namespace modes
