#include "receiver/receiver.h"

#include <algorithm>

#include "os/time_units.h"
#include "receiver/commands.h"
#include "receiver/poll_bound.h"
#include "receiver/word_bytes.h"

namespace receiver {

using namespace si4735;

Steps<StatusPoll> Receiver::pollSteps(PollBound& bound) {
    StatusPoll p;
    for (;;) {
        bound.pollBegins();
        p.status = readBytes(1).front();
        ++p.polls;
        p.answered = answered_;
        if (!p.answered) co_return p;
        p.clearToSend = (p.status & kStatusCts) != 0;
        if (p.clearToSend || !line_.isOpen() || bound.passed()) co_return p;
        co_await nextTurn();
    }
}

StatusPoll Receiver::pollStatus(PollBound& bound) {
    return runThrough(pollSteps(bound), line_);
}

std::optional<int> Receiver::awaitClearToSend() {
    if (!pace().fasterThanStandard()) return std::nullopt;
    // CTS falls only with a command: where the last status read had it and nothing has been
    // sent to the chip since, by this master or another, it still holds (its other bits may
    // not: nothing read now).
    if (clearToSendAt_ == line_.transactionsRun()) return std::nullopt;
    PollBound bound = clearToSendBound(line_, kClearToSendBoundMs);
    const StatusPoll p = pollStatus(bound);
    if (!p.answered) return std::nullopt;
    return p.status;
}

std::vector<int> Receiver::transmit(const std::vector<int>& bytes) {
    std::vector<int> sent{kWriteAddress};
    for (const int b : bytes) sent.push_back(b & 0xFF);
    const line::Transaction::Result r =
        bus_.run(line::Transaction::write(pace(), kWriteAddress, bytes));
    answered_ = r.acks.front() != 0;
    // A frame left unacknowledged, kept where it is the first since forgetNaks().
    if (firstNak_.empty() && std::find(r.acks.begin(), r.acks.end(), 0) != r.acks.end()) {
        firstNak_ = line::frameText(sent, r.acks);
    }
    return r.acks;
}

void Receiver::writeFrame(std::initializer_list<int> bytes) {
    awaitClearToSend();
    transmit(bytes);
}

std::vector<int> Receiver::sendFrame(const std::vector<int>& bytes) {
    return transmit(bytes);
}

std::vector<int> Receiver::readBytes(int count) {
    const line::Transaction::Result r =
        bus_.run(line::Transaction::read(pace(), kReadAddress, count));
    answered_ = r.acks.front() != 0;
    if (!answered_ && firstNak_.empty()) firstNak_ = line::frameText({kReadAddress}, {0});
    if (answered_ && (r.bytes.front() & kStatusCts) != 0) clearToSendAt_ = line_.transactionsRun();
    return r.bytes;
}

Receiver::Reply Receiver::readReply(int replyBytes) {
    // A status command's reply counts only where its command got an answer too.
    const bool commandAnswered = answered_;
    const std::optional<int> status = awaitClearToSend();
    // The status alone is what the wait for CTS read last.
    const std::vector<int> bytes =
        status && replyBytes == 0 ? std::vector<int>{*status} : readBytes(1 + replyBytes);
    answered_ = answered_ && commandAnswered;
    Reply reply{};
    for (std::size_t i = 0; i < bytes.size() && i < reply.size(); ++i) reply[i] = bytes[i];
    return reply;
}

void Receiver::PowerDown() {
    writeFrame({POWER_DOWN});
}

void Receiver::Get_Int_Status() {
    writeFrame({GET_INT_STATUS});
    readings_.Status = readReply(kIntStatusReplyBytes)[0];
}

void Receiver::Read_Status() {
    answered_ = true;
    readings_.Status = readReply(0)[0];
}

void Receiver::tuneFreq(int command, double freq) {
    const WordBytes f = splitWord(freq);
    // ARG1 0x00: no FREEZE/FAST; ARG4 0x00: automatic antenna capacitor.
    writeFrame({command, 0x00, f.high, f.low, 0x00});
}

void Receiver::FM_Tune_Freq(double f10kHz) {
    tuneFreq(FM_TUNE_FREQ, f10kHz);
}
void Receiver::AM_Tune_Freq(double freqKhz) {
    tuneFreq(AM_TUNE_FREQ, freqKhz);
}
void Receiver::FM_Seek_Freq() {
    writeFrame({FM_SEEK_START, kSeekUpNoWrap});
}
void Receiver::AM_Seek_Freq() {
    writeFrame({AM_SEEK_START, kSeekUpNoWrap});
}

void Receiver::readTuneStatus(int command, bool wideAntCap) {
    writeFrame({command, kTuneStatusAckCancel});
    const Reply r = readReply(kTuneStatusReplyBytes);
    // 0 status, 1 interrupts/valid (ignored), 2-3 frequency, 4 RSSI, 5 SNR, 6-7 antenna cap
    // (FM: byte 6 is multipath, only byte 7 is the capacitor).
    readings_.Status = r[0];
    readings_.Freq = r[3] + 256 * r[2];
    readings_.RSSI = r[4];
    readings_.SNR = r[5];
    readings_.AntCap = wideAntCap ? r[7] + 256 * r[6] : r[7];
}

void Receiver::FM_Tune_Status() {
    readTuneStatus(FM_TUNE_STATUS, false);
}
void Receiver::AM_Tune_Status() {
    readTuneStatus(AM_TUNE_STATUS, true);
}

void Receiver::readRsqStatus(int command, int replyBytes) {
    writeFrame({command, kRsqNoAck});
    const Reply r = readReply(replyBytes);
    // 0 status, 1 interrupts, 2 valid and AFC, 3 (FM) pilot and blend, 4 RSSI, 5 SNR.
    readings_.Status = r[0];
    if (command == FM_RSQ_STATUS) readings_.Pilot = (r[3] & kRsqPilot) != 0;
    readings_.RSSI = r[4];
    if (replyBytes >= kRsqStatusReplyBytes) readings_.SNR = r[5];
}

void Receiver::readSignalLevel(Band band) {
    readRsqStatus(band == Band::Fm ? FM_RSQ_STATUS : AM_RSQ_STATUS, kRsqLevelReplyBytes);
}

void Receiver::AM_RSQ_Status() {
    readRsqStatus(AM_RSQ_STATUS);
}
void Receiver::FM_RSQ_Status() {
    readRsqStatus(FM_RSQ_STATUS);
}

void Receiver::Set_Property(double property, double value) {
    const WordBytes p = splitWord(property);
    const WordBytes v = splitWord(value);
    writeFrame({SET_PROPERTY, 0x00, p.high, p.low, v.high, v.low});
}

void Receiver::GPIO_CTL(int value) {
    writeFrame({si4735::GPIO_CTL, value & 0xFF});
}
void Receiver::GPIO_SET(int value) {
    writeFrame({si4735::GPIO_SET, value & 0xFF});
}

ChipRevision Receiver::Get_Rev() {
    writeFrame({GET_REV});
    const Reply r = readReply(kRevReplyBytes);
    // 0 status, 1 part number, 2-3 firmware major/minor, 4-5 patch id, 6-7 component
    // major/minor, 8 chip revision; the versions are ASCII characters.
    const auto ascii = [](int byte) { return static_cast<char>(byte); };
    return {r[0],        r[1],        ascii(r[2]), ascii(r[3]), r[4] * 256 + r[5],
            ascii(r[6]), ascii(r[7]), ascii(r[8])};
}

void Receiver::PowerUp(int function) {
    writeFrame({POWER_UP, function, kAnalogAudioOut});
}

Steps<void> Receiver::Init_AM() {
    line_.REALTIME();
    PowerUp(kPowerUpAm);
    line_.NORMALTIME();
    co_await pause(kPowerUpMs);
}

}  // namespace receiver
