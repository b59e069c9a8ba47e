/*
 * Sends receiver commands over the simulated bus to the simulated chip and checks status bytes,
 * tune readings, properties, GPO levels and the antenna capacitor. Two views are compared:
 * rig.rx.readings() holds what the replies carried over the bus, while rig.board.chip() shows the
 * chip's own state. Time is virtual, so a DELAY after a command is what lets the chip finish
 * before it is asked again.
 */
#include "sim/chip_model.h"

#include "receiver/coil_formulas.h"
#include "receiver/commands.h"
#include "sim_rig.h"

namespace {

using testing_support::boardWith;
using testing_support::SimRig;
namespace cmd = receiver::si4735;

constexpr int kCts = cmd::kStatusCts;
constexpr int kErr = cmd::kStatusErr;

TEST(ChipModel, PoweredDownTakesOnlyPowerUpAndSetsErrOtherwise) {
    SimRig rig;
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, kCts | kErr);
    rig.rx.PowerUp(cmd::kPowerUpAm);
    rig.board.DELAY(200);
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, kCts);
    EXPECT_EQ(rig.board.chip().state(), sim::ChipModel::State::Am);
    rig.rx.FM_Tune_Freq(8800);  // FM command in AM mode
    // Get_Int_Status would not do for this check: as a good command it clears the very ERR looked
    // for, so the status is read without sending one.
    EXPECT_EQ(rig.readStatus(), kCts | kErr);
    rig.rx.Get_Int_Status();  // the next good command clears ERR
    EXPECT_EQ(rig.rx.readings().Status, kCts);
    rig.rx.PowerDown();
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, kCts | kErr);
    EXPECT_TRUE(rig.faults().empty());
}

TEST(ChipModel, ResetThroughTxdLosesEverything) {
    SimRig rig;
    rig.startAm();
    rig.rx.Set_Property(cmd::PROP_RX_VOLUME, 10);
    rig.rx.GPIO_CTL(2);
    rig.board.TXD(1);
    EXPECT_EQ(rig.board.chip().state(), sim::ChipModel::State::Reset);
    rig.board.TXD(0);
    EXPECT_EQ(rig.board.chip().state(), sim::ChipModel::State::PoweredDown);
    EXPECT_EQ(rig.board.chip().property(cmd::PROP_RX_VOLUME), 63);
    EXPECT_TRUE(rig.board.chip().gpoHigh(1));
}

TEST(ChipModel, PropertiesStartAtTheChipDefaultsAndFollowSetProperty) {
    SimRig rig;
    rig.startAm();
    const sim::ChipModel& chip = rig.board.chip();
    EXPECT_EQ(chip.property(0x4000), 63);
    EXPECT_EQ(chip.property(0x3102), 3);
    EXPECT_EQ(chip.property(0x3402), 10);
    EXPECT_EQ(chip.property(0x3403), 5);
    EXPECT_EQ(chip.property(0x3404), 25);
    rig.rx.Set_Property(0x3303, 17);
    rig.board.DELAY(20);
    EXPECT_EQ(chip.property(0x3303), 17);
    rig.rx.Set_Property(0x7777, 1);  // no such property
    EXPECT_EQ(rig.readStatus() & kErr, kErr);
    // The refused write must not have created the property: a stored 1 would test true here.
    EXPECT_FALSE(chip.property(0x7777));
}

TEST(ChipModel, GpioSelectsTheCoil) {
    sim::BoardConfig config;
    config.coils = {330.0, 2.2, 0.15};
    SimRig rig(config);
    rig.startAm();
    sim::ChipModel& chip = rig.board.chip();
    EXPECT_EQ(chip.coilUh(), 330.0);  // GPO1 not driven: pulled up, MW coil
    // The arguments are bit masks with bit 1 for GPO1. GPIO_CTL(2) makes that pin alone an output
    // and GPIO_SET(0) drives it low, which selects the 2.2 uH coil; GPO2 stays undriven and so
    // pulled up.
    rig.rx.GPIO_CTL(2);
    rig.rx.GPIO_SET(0);
    EXPECT_FALSE(chip.gpoHigh(1));
    EXPECT_TRUE(chip.gpoHigh(2));
    EXPECT_EQ(chip.coilUh(), 2.2);
    rig.rx.GPIO_SET(2);
    EXPECT_EQ(chip.coilUh(), 330.0);
}

TEST(ChipModel, TuneStatusRepliesCarryFrequencySignalAndCapacitor) {
    SimRig rig(boardWith({{9140, {50, 25}}}, {{1000, {44, 20}}}));
    rig.startFm();
    rig.rx.FM_Tune_Freq(9140);
    rig.board.DELAY(100);
    rig.rx.FM_Tune_Status();
    // A reference, so r follows the readings through the AM commands further down; a copy would
    // keep the FM values.
    const auto& r = rig.rx.readings();
    EXPECT_EQ(r.Status, kCts);  // the INTACK in the command has already cleared STCINT
    EXPECT_EQ(r.Freq, 9140);
    EXPECT_EQ(r.RSSI, 50);
    EXPECT_EQ(r.SNR, 25);
    EXPECT_GE(r.AntCap, 0);
    EXPECT_LE(r.AntCap, 191);
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, kCts);  // INTACK cleared STCINT

    rig.startAm();
    rig.rx.AM_Tune_Freq(1000);
    rig.board.DELAY(500);
    rig.rx.AM_Tune_Status();
    EXPECT_EQ(r.Freq, 1000);
    EXPECT_EQ(r.RSSI, 44);
    EXPECT_EQ(r.SNR, 20);
    rig.rx.AM_RSQ_Status();
    EXPECT_EQ(r.RSSI, 44);
    EXPECT_EQ(r.SNR, 20);
    rig.rx.AM_Tune_Freq(1001);  // noise next door
    rig.board.DELAY(100);
    rig.rx.AM_RSQ_Status();
    EXPECT_LT(r.RSSI, 25);
    EXPECT_TRUE(rig.faults().empty());
}

// The capacitor number the chip reports is turned back into an inductance, which must match the
// coil fitted. At 1000 kHz the 620 uH coil resonates with about 40.9 pF, and the 1 percent
// tolerance accepts 613.8 to 626.2 uH.
TEST(ChipModel, AntennaCapacitorResonatesTheSelectedCoil) {
    struct Case {
        bool kw;
        int freqKhz;
        double coilUh;
    };
    for (const Case& c : {Case{false, 549, 620}, Case{false, 1000, 620}, Case{false, 1500, 620},
                          Case{true, 6000, 4.7}, Case{true, 9545, 4.7}, Case{false, 1000, 250}}) {
        sim::BoardConfig config;
        config.coils.mwUh = c.kw ? 620 : c.coilUh;
        config.coils.kwUh = c.kw ? c.coilUh : 4.7;
        SimRig rig(config);
        rig.startAm();
        // An undriven GPO1 already selects the MW coil, so only the KW cases switch: after
        // power-up, since a powered-down chip refuses GPIO commands, and before the tune that sets
        // the capacitor.
        if (c.kw) {
            rig.rx.GPIO_CTL(2);
            rig.rx.GPIO_SET(0);
        }
        rig.rx.AM_Tune_Freq(c.freqKhz);
        rig.board.DELAY(500);
        rig.rx.AM_Tune_Status();
        const auto& r = rig.rx.readings();
        const double inductance =
            receiver::coilInductanceUh(r.Freq, receiver::antennaCapacitancePf(r.AntCap));
        EXPECT_NEAR(inductance / c.coilUh, 1.0, 0.01) << c.freqKhz << " kHz, " << c.coilUh;
    }
}

TEST(ChipModel, BusyChipClearsCtsUntilTheCommandIsDone) {
    SimRig rig;
    rig.board.TXD(1);
    rig.board.TXD(0);
    rig.rx.PowerUp(cmd::kPowerUpFm);
    // Sending Get_Int_Status this early would count as a command to a busy chip, so only the
    // status byte is read.
    EXPECT_EQ(rig.readStatus() & kCts, 0);
    rig.board.DELAY(110);
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, kCts);
}

}  // namespace
