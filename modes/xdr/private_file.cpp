/*
 * Judges whether someone besides a file's owner is granted read access and answers with a sentence
 * for the user, or with an empty string where nobody is. On Windows the owner and access list are
 * fetched together, otherReader walks the list, and accountOf turns the first account that counts
 * into a name for the sentence. Elsewhere the mode bits from stat decide alone. Nothing is changed
 * on disk and no state is kept between calls.
 */
#include "modes/xdr/private_file.h"

#if defined(_WIN32)
#include <windows.h>
// The access-control API after windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>
#else
#include <sys/stat.h>

#include <QFile>
#include <cstdio>
#endif

namespace modes::xdr {

#if defined(_WIN32)
namespace {

// The account a SID names ("Everyone", "BUILTIN\Users"), else the SID written out.
std::string accountOf(PSID sid) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) {
        QString text = QString::fromWCharArray(name);
        if (domainLength > 0 && use != SidTypeWellKnownGroup) {
            text = QString::fromWCharArray(domain) + '\\' + text;
        }
        return text.toStdString();
    }
    wchar_t* written = nullptr;
    // This fallback has text because otherReader hands it on, and privateFileFault takes an empty
    // string to mean that nobody else may read.
    if (!ConvertSidToStringSidW(sid, &written)) return "another account";
    const std::string text = QString::fromWCharArray(written).toStdString();
    LocalFree(written);
    return text;
}

// The account this program runs as.
std::vector<unsigned char> ownUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // The first call has no buffer and only reports the size needed; the second fills it.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
    CloseHandle(token);
    return user;
}

// The first account besides the owner that the access list lets read; empty where none.
std::string otherReader(PSID owner, PACL dacl) {
    const std::vector<unsigned char> user = ownUser();
    // The SID lies inside the buffer of `user`, which must therefore live as long as `self` is
    // compared.
    const PSID self =
        user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    constexpr ACCESS_MASK kReads = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // An inherit-only entry applies to what is created below, not to the object that carries
        // it.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & kReads) == 0) continue;
        // The SID is stored in the entry itself, from SidStart on, so its address is the SID.
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((owner != nullptr && EqualSid(sid, owner)) ||
            (self != nullptr && EqualSid(sid, self)) || IsWellKnownSid(sid, WinLocalSystemSid) ||
            IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
            continue;
        }
        return accountOf(sid);
    }
    return {};
}

}  // namespace

std::string privateFileFault(const QString& path) {
    const std::wstring name = path.toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return path.toStdString() + " is no file";
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "cannot read who may read " + path.toStdString();
    }
    // A null list grants everyone full access, while a list with no entries grants nobody and
    // gives an empty reader.
    std::string reader = dacl == nullptr ? std::string("everyone") : otherReader(owner, dacl);
    // `owner` and `dacl` point into the descriptor, so it is freed only after otherReader is done
    // with them.
    LocalFree(descriptor);
    if (reader.empty()) return {};
    return path.toStdString() + " may be read by " + reader +
           ": keep it where only you may read it (its Properties, Security)";
}
#else
std::string privateFileFault(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return path.toStdString() + " is no file";
    }
    // One group or other bit of any sort is enough: 0640 & 077 leaves 040, a fault; 0600 leaves 0.
    if ((st.st_mode & 077) == 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return path.toStdString() + " has mode " + mode + ": others may read it (chmod 600 " +
           path.toStdString() + ")";
}
#endif

}  // namespace modes::xdr
