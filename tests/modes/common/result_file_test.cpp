// Where a mode's results go: beside the target until there is something to keep.
#include "modes/common/result_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Nothing kept: no file where there was none, and none beside it.
TEST(ResultFile, ARunThatKeepsNothingLeavesNoFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mw.csv"));
    {
        modes::ResultFile file;
        ASSERT_TRUE(file.open(target)) << file.error().toStdString();
        ASSERT_TRUE(file.write(std::string("frequency_kHz,...\n")));
        EXPECT_FALSE(QFileInfo::exists(target)) << "written beside it, not in its place";
        EXPECT_TRUE(file.close());
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty())
        << QDir(dir.path()).entryList().join(u' ').toStdString();
}

// Kept: in the target's place, with the target's own permissions.
TEST(ResultFile, AKeptFileTakesTheTargetsPlaceAndPermissions) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mw.csv"));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, own));
    modes::ResultFile file;
    ASSERT_TRUE(file.open(target));
    ASSERT_TRUE(file.write(std::string("new\n")));
    EXPECT_EQ(contents(target), "earlier\n") << "untouched until kept";
    ASSERT_TRUE(file.keep());
    ASSERT_TRUE(file.close());
    EXPECT_EQ(contents(target), "new\n");
    // The User bits say what this user may do: the owner's again, for the owner.
    const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(target).permissions() & ~user, own) << "the target's, not a new file's";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A rename that fails is a failure, said, not a status 0 with the data in a hidden file.
TEST(ResultFile, ARenameThatFailsIsAFailure) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mw.csv"));
    modes::ResultFile file;
    ASSERT_TRUE(file.open(target));
    ASSERT_TRUE(file.write(std::string("row\n")));
    // The target became a folder with something in it meanwhile: nothing can be renamed there.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mw.csv/inside")));
    EXPECT_FALSE(file.keep());
    EXPECT_FALSE(file.error().isEmpty());
    EXPECT_FALSE(file.close());
}

}  // namespace
