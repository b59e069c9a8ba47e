#pragma once
// Who may read a file: its owner alone, or everyone too. On Windows through its access list
// (a protected one, nothing inherited, as Explorer's Security tab sets it), elsewhere its mode.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

#if defined(_WIN32)
#include <windows.h>
// The access-control API after windows.h.
#include <sddl.h>

#include <vector>
#else
#include <sys/stat.h>
#endif

namespace testing_support {

#if defined(_WIN32)
// The account the test runs as, as an SDDL SID.
inline std::wstring ownSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text);
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

inline bool setReaders(const QString& path, bool everyone) {
    const std::wstring sddl =
        L"D:P(A;;FA;;;" + ownSid() + L")" + (everyone ? L"(A;;FR;;;WD)" : L"");
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd,
                                                              nullptr)) {
        return false;
    }
    const bool ok = SetFileSecurityW(path.toStdWString().c_str(), DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    return ok;
}
#else
inline bool setReaders(const QString& path, bool everyone) {
    return ::chmod(QFile::encodeName(path).constData(), everyone ? 0644 : 0600) == 0;
}
#endif

// A file "password" in `dir` holding `text` that only its owner may read: its path.
inline QString passwordFileIn(const QTemporaryDir& dir, const std::string& text) {
    const QString path = dir.filePath(QStringLiteral("password"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.close();
    EXPECT_TRUE(setReaders(path, false)) << path.toStdString();
    return path;
}

}  // namespace testing_support
