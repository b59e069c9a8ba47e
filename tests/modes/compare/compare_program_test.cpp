// The comparison as the programs run it.
#include "program_run.h"

namespace {

using namespace testing_support;

// Sweep tables are written to a temporary folder and the bench program is run on them as a
// separate process, judged by its exit status, its error text and the picture it leaves. Two AM
// tables must give a PNG and status 0; each refused set of files, and a run with no picture named,
// must end with status 2 and say why.
TEST(Programs, CompareDrawsSweepsOfOneBandAndRefusesTheRest) {
    QTemporaryDir dir;
    // The QFile closes as the lambda returns, so the text is flushed to disk before another
    // process reads it.
    const auto write = [&dir](const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };
    // The 549 row keeps all seven columns but has no measurements, so a failed tune must not get
    // the table refused.
    const QString a = write("coil-a.csv",
                            "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,"
                            "result\n531,4,2,1452,144.940,619.85,ok\n540,8,1,1401,140.095,620.09,"
                            "ok\n549,,,,,,tune timeout\n");
    // Here the end stop row has a capacitance but an empty inductance.
    const QString b =
        write("coil-b.csv",
              "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,"
              "result\n531,5,2,1100,111.5,805.1,ok\n540,9,1,6143,590.585,,end stop\n");
    const QString fm =
        write("fm.csv", "frequency_MHz,rssi_dBuV,snr_dB,antcap,result\n87.50,7,1,30,ok\n");
    const QString other = write("notes.csv", "name,value\nx,1\n");
    const QString broken = write("broken.csv",
                                 "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,"
                                 "inductance_uH,result\n531,4,2\n");
    const QString png = dir.filePath(QStringLiteral("compared.png"));
    const auto compare = [&](const QStringList& files) {
        return run(BENCH_SIM_PROGRAM,
                   QStringList{QStringLiteral("--compare")} + files +
                       QStringList{QStringLiteral("--png"), png},
                   withoutDisplay());
    };
    const Finished drawn = compare({a, b});
    EXPECT_EQ(drawn.status, 0) << drawn.err.toStdString();
    EXPECT_TRUE(contents(png).startsWith("\x89PNG"));
    struct Case {
        QStringList files;
        QString says;
    };
    // For the missing file only the name and colon are compared, not the reason after them.
    for (const Case& c : {
             Case{{a, fm}, QStringLiteral("coil-a.csv is an AM sweep, fm.csv an FM sweep")},
             Case{{a, other}, QStringLiteral("notes.csv: not a sweep table")},
             Case{{broken}, QStringLiteral("broken.csv: line 2 is not a row of a sweep table")},
             Case{{a, dir.filePath(QStringLiteral("missing.csv"))},
                  QStringLiteral("missing.csv: ")},
         }) {
        const Finished r = compare(c.files);
        EXPECT_EQ(r.status, 2) << c.says.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // The same table was accepted above, so what is refused here is the absent --png.
    const Finished noPicture =
        run(BENCH_SIM_PROGRAM, {QStringLiteral("--compare"), a}, withoutDisplay());
    EXPECT_EQ(noPicture.status, 2);
    EXPECT_TRUE(noPicture.err.contains(QStringLiteral("--png FILE")))
        << noPicture.err.toStdString();
}

}  // namespace
