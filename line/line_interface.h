#pragma once

#include <cstdint>
#include <string>

namespace line {

// The port routines everything above the line layer sees. Names and value conventions are the
// line library's own: 1 switches a line on, 0 off; OPENCOM and CTS give 16-bit integers where 0
// means "failed" / "off". Every routine must be harmless when no port is open.
class LineInterface {
  public:
    virtual ~LineInterface() = default;

    // Opens the port named by a text like "COM2:9600,N,8,1" and makes it the one all line
    // routines act on. 0 = failed (no port is open then); anything else = open.
    virtual std::int16_t OPENCOM(const char* portText) = 0;
    // Closes the open port; harmless when none is open.
    virtual void CLOSECOM() = 0;

    virtual void DTR(int on) = 0;  // on pulls SDA low
    virtual void RTS(int on) = 0;  // on pulls SCL low
    virtual void TXD(int on) = 0;  // on holds a break, i.e. the receiver in reset
    // 0 = CTS off (SDA high), non-zero = CTS on (SDA held low), as the pin stands now.
    virtual std::int16_t CTS() = 0;

    // Blocks for at least `ms` milliseconds; fractions of a millisecond count.
    virtual void DELAY(double ms) = 0;
    virtual void TIMEINIT() = 0;
    virtual void REALTIME() = 0;
    virtual void NORMALTIME() = 0;

    // Whether a port is open now. Not one of the library's routines: a port can also go away by
    // itself (a USB adapter pulled), and the window asks this before it opens a port again.
    virtual bool isOpen() const = 0;

    // Why the last OPENCOM failed, in words for a person: the device, what the system said and
    // the usual fix. Empty after an open that worked, or where nothing more is known.
    virtual std::string openFailure() const { return {}; }

  protected:
    LineInterface() = default;
    LineInterface(const LineInterface&) = default;
    LineInterface& operator=(const LineInterface&) = default;
};

}  // namespace line
