// The tuner server as a user starts it, where it refuses to: no password, a password file others
// may read, a bad address. None of these listens on anything.
#include <sys/stat.h>

#include "program_run.h"

namespace {

using namespace testing_support;

TEST(Programs, TheTunerServerWantsAPasswordOnlyItsOwnerMayRead) {
    QTemporaryDir dir;
    // The file holds a usable password, so its mode is the only thing to refuse. The mode is set
    // explicitly because the one a new file gets depends on the umask.
    const QString open = fileIn(dir, QStringLiteral("open"), "secret\n");
    ::chmod(QFile::encodeName(open).constData(), 0644);
    QProcessEnvironment env = withoutDisplay();
    // A password inherited from the environment of whoever runs the tests would keep the first
    // case from ending in "no password".
    env.remove(QStringLiteral("XDR_PASSWORD"));
    // The last three cases give no password either, yet expect the address, port or client count
    // to be named, so those faults must be reported even then. Port 70000 would wrap to 4464 in 16
    // bits, hence a range check on the full number.
    struct Case {
        QStringList arguments;
        QString says;
    } const cases[] = {
        {{QStringLiteral("--xdr-server"), QStringLiteral("7373")}, QStringLiteral("no password")},
        {{QStringLiteral("--xdr-server"), QStringLiteral("7373"),
          QStringLiteral("--xdr-password-file"), open},
         open + QStringLiteral(" has mode 0644")},
        {{QStringLiteral("--xdr-server"), QStringLiteral("7373"),
          QStringLiteral("--xdr-password-file"), dir.path()},
         QStringLiteral("is no file")},
        {{QStringLiteral("--xdr-server"), QStringLiteral("host:7373")},
         QStringLiteral("'host' is no IP address")},
        {{QStringLiteral("--xdr-server"), QStringLiteral("70000")},
         QStringLiteral("port from 0 to 65535")},
        {{QStringLiteral("--xdr-server"), QStringLiteral("7373"), QStringLiteral("--xdr-clients"),
          QStringLiteral("0")},
         QStringLiteral("from 1 to 100")},
    };
    for (const Case& c : cases) {
        const Finished r = run(BENCH_SIM_PROGRAM, c.arguments, env);
        // A refusal is exit status 2 with the reason on stderr and nothing on stdout.
        EXPECT_EQ(r.status, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

}  // namespace
