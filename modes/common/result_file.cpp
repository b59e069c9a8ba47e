#include "modes/common/result_file.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(__unix__)
#include <poll.h>
#include <sys/stat.h>
#endif

namespace modes {
namespace {

// Read and write for all, less what the umask takes away.
QFileDevice::Permissions newFilePermissions() {
    QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther;
#if defined(__unix__)
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (mask & S_IWGRP) all &= ~QFileDevice::WriteGroup;
    if (mask & S_IWOTH) all &= ~QFileDevice::WriteOther;
    if (mask & S_IRGRP) all &= ~QFileDevice::ReadGroup;
    if (mask & S_IROTH) all &= ~QFileDevice::ReadOther;
#endif
    return all;
}

}  // namespace

ResultFile::~ResultFile() {
    close();
}

// A pipe whose reader has gone: SIGPIPE is ignored, so a write fails, and the pipe stands in
// error from then on (the write's own errno does not outlive the toolkit's handling of it).
bool ResultFile::noReader() const {
#if defined(__unix__)
    pollfd p{file_.handle(), POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
#else
    return false;
#endif
}

bool ResultFile::fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
    return false;
}

bool ResultFile::open(const QString& path) {
    target_ = path;
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        file_.setFileName(path);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return fail(file_.errorString());
        }
        return true;
    }
    // The temporary file is created where the target lies, so that keep() is a rename.
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) return fail(temporary.errorString());
    temporary_ = temporary.fileName();
    temporary.close();
    // A temporary file is the owner's alone; the result gets what its target had, or what a
    // new file gets here.
    QFile::setPermissions(temporary_,
                          target.exists() ? QFile::permissions(path) : newFilePermissions());
    file_.setFileName(temporary_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        QFile::remove(temporary_);
        temporary_.clear();
        return fail(file_.errorString());
    }
    return true;
}

bool ResultFile::openStandardOutput() {
    std::fflush(stdout);
    if (!file_.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(file_.errorString());
    }
    return true;
}

QString ResultFile::name() const {
    return target_.isEmpty() ? QStringLiteral("standard output") : target_;
}

bool ResultFile::write(const QByteArray& bytes) {
    if (!file_.isOpen()) return fail(QStringLiteral("not open"));
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        readerGone_ = noReader();
        return fail(file_.errorString());
    }
    return true;
}

bool ResultFile::write(const std::string& text) {
    return write(QByteArray::fromStdString(text));
}

bool ResultFile::keep() {
    if (kept_ || temporary_.isEmpty()) {
        kept_ = true;
        return true;
    }
#if defined(_WIN32)
    // Windows renames no file that is open: closed, renamed, and opened again to append to.
    file_.close();
#endif
    std::error_code ec;
    std::filesystem::rename(temporary_.toStdString(), target_.toStdString(), ec);
    if (ec) return fail(QString::fromStdString(ec.message()));
    kept_ = true;
#if defined(_WIN32)
    file_.setFileName(target_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return fail(file_.errorString());
    }
#endif
    return true;
}

bool ResultFile::close() {
    if (!file_.isOpen()) return error_.isEmpty();
    file_.close();
    if (file_.error() != QFileDevice::NoError) fail(file_.errorString());
    if (!temporary_.isEmpty() && !kept_) QFile::remove(temporary_);
    return error_.isEmpty();
}

int cannotWrite(const std::string& program, const char* what, const QString& name,
                const QString& why) {
    std::fprintf(stderr, "%s: cannot write the %s to %s: %s\n", program.c_str(), what,
                 qPrintable(name), qPrintable(why));
    return 1;
}

int cannotWrite(const std::string& program, const char* what, const ResultFile& file) {
    return cannotWrite(program, what, file.name(), file.error());
}

}  // namespace modes
