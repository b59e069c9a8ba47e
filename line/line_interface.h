#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line/transaction.h"

namespace line {

// How a port's CTS input follows SDA, as measured when the port opened (line/read_back.h). A
// USB adapter that answers CTS from a modem status it caches shows a change of SDA only
// milliseconds later; a read made sooner gives the level from before the change.
struct ReadBack {
    bool measured =
        false;             // false: not measured on this port (yet); it counts as following at once
    bool follows = true;   // CTS followed every change of SDA within the bound
    bool stuckOn = false;  // where it did not: CTS stayed on (a chip holding SDA, a short, or an
                           // adapter that reports CTS on always); else it stayed off
    std::int64_t delayNs = 0;    // wait from a change of SDA until a CTS read shows it; 0: at once
    std::int64_t fastestNs = 0;  // the edges measured, quickest and slowest
    std::int64_t slowestNs = 0;
    int edges = 0;
    int clearingClocks = 0;       // SCL clocks it took to make a chip let go of SDA
    std::int64_t lineCallNs = 0;  // one DTR change, as timed while measuring
    std::int64_t ctsReadNs = 0;   // one CTS read, likewise
    // The port runs a transaction whole (an FTDI chip in bit-bang): its steps go out at the
    // bus's pace, and a line call's time is paid once for each chunk of them, not for each step.
    bool wholeTransactions = false;
};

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

    // The clock DELAY waits on, ns from an arbitrary start. Time a line call takes (a USB control
    // transfer) passes on it too. Not one of the library's routines either.
    virtual std::int64_t nowNs() const = 0;

    // Whether the port refused the last TXD call: an adapter without a break (PL2303 clones)
    // cannot hold TXD, so the receiver cannot be reset through it.
    virtual bool breakRefused() const { return false; }
    // False once a DTR, RTS or CTS call found the open device without modem lines (a
    // pseudo-terminal, /dev/null): no serial port, whatever is wired to it.
    virtual bool hasModemLines() const { return true; }

    // The I2C transactions run on this line so far (each START), by any bus master on it: one
    // that learnt the chip's state from a reply can tell whether anybody may have changed it
    // since.
    std::int64_t transactionsRun() const { return transactionsRun_; }
    void countTransactions(int starts) { transactionsRun_ += starts; }

    // The read-back of the open port as measured when it opened; a port opens unmeasured.
    virtual ReadBack readBack() const { return readBack_; }
    virtual void setReadBack(const ReadBack& readBack) { readBack_ = readBack; }

    // The bus runs from now on (true) until told otherwise (false): a bus mode's whole run.
    // The real port asks for real-time priority meanwhile (line/process_priority.h); boards on
    // a clock of their own have no use for it. Not the library's: it raised only the AM power-up.
    virtual void holdBusPriority(bool on) { (void)on; }
    // What the hold in force got, in words ("real-time 10 through RealtimeKit"); empty where this
    // line asks for no priority (a board on a clock of its own) or none is held.
    virtual std::string busPriority() const { return {}; }

    // Runs the bus's steps (a transaction or a part of one) and gives what each Sample read, CTS
    // on as true. `sdaMovedNs` is when SDA last may have moved (a DTR change, or SCL falling: the
    // slave puts up its next bit), kept by the caller from one run to the next: on a port whose
    // CTS follows SDA late each read waits out the read-back delay from then. This one runs them
    // a routine a step, as the bus has always been driven; a backend that sends a whole
    // transaction at once and reads the samples back afterwards runs them its own way.
    virtual std::vector<bool> runSteps(const std::vector<LineStep>& steps,
                                       std::int64_t& sdaMovedNs);

  protected:
    LineInterface() = default;
    LineInterface(const LineInterface&) = default;
    LineInterface& operator=(const LineInterface&) = default;

  private:
    ReadBack readBack_;
    std::int64_t transactionsRun_ = 0;
};

}  // namespace line
