#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace modes {

// Where a mode's results go: a file that replaces an earlier one only once there is something to
// keep, or standard output. A file is written beside its target under a temporary name and
// renamed into place by keep(); a run that ends before that leaves an earlier file as it was.
// A target that exists and is no regular file (a FIFO, /dev/null, a full disk's stand-in
// /dev/full) is written straight: there is nothing to replace, and nothing may be put beside it.
// Every write goes through at once and is checked, and so is the close.
class ResultFile {
  public:
    ResultFile() = default;
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // False, with error() saying why, when it cannot be written.
    bool open(const QString& path);
    bool openStandardOutput();
    bool write(const std::string& text);
    bool write(const QByteArray& bytes);
    // Puts the file in its target's place (once; later writes still land in it).
    bool keep();
    // Closes it; a temporary file never kept is removed. False when the last of it failed.
    bool close();

    bool isOpen() const { return file_.isOpen(); }
    // What the target is called, for messages: the path, or "standard output".
    QString name() const;
    // "No space left on device" and the like.
    QString error() const { return error_; }
    // Whether a write found no reader (a pipe whose reader ended, as `| head` does).
    bool readerGone() const { return readerGone_; }

  private:
    bool fail(const QString& why);
    bool noReader() const;

    QFile file_;
    QString target_;
    QString temporary_;  // empty: written straight to the target
    bool kept_ = false;
    bool readerGone_ = false;
    QString error_;
};

// Says on standard error that a result cannot be written: "PROGRAM: cannot write the WHAT to
// NAME: WHY". Gives 1, the status of a run whose results are lost.
int cannotWrite(const std::string& program, const char* what, const QString& name,
                const QString& why);
int cannotWrite(const std::string& program, const char* what, const ResultFile& file);

}  // namespace modes
