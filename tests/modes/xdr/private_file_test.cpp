// Whether a password file is fit to hold the password: only its owner may read it. On Windows
// through the file's access list (set here as Explorer's Security tab sets it), elsewhere its
// mode.
#include "modes/xdr/private_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "file_readers.h"

namespace {

using modes::xdr::privateFileFault;
using testing_support::setReaders;

TEST(PrivateFile, OnlyAFileOnlyItsOwnerMayReadIsFit) {
    QTemporaryDir dir;
    const QString path = testing_support::passwordFileIn(dir, "secret\n");
    EXPECT_EQ(privateFileFault(path), "");

    ASSERT_TRUE(setReaders(path, true));
    const std::string fault = privateFileFault(path);
#if defined(_WIN32)
    EXPECT_NE(fault.find(" may be read by Everyone"), std::string::npos) << fault;
#else
    EXPECT_NE(fault.find(" has mode 0644"), std::string::npos) << fault;
#endif
    EXPECT_EQ(fault.rfind(path.toStdString(), 0), 0u) << "the file named first: " << fault;
#if !defined(_WIN32)
    // Its group is others too.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    EXPECT_NE(privateFileFault(path).find(" has mode 0640"), std::string::npos);
#endif

    EXPECT_NE(privateFileFault(dir.path()).find("is no file"), std::string::npos);
    EXPECT_NE(privateFileFault(dir.filePath(QStringLiteral("none"))).find("is no file"),
              std::string::npos);
}

}  // namespace
