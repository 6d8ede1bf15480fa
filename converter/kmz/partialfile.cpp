// SPDX-License-Identifier: GPL-3.0-or-later

#include "partialfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#include <string>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QLatin1String partialMark("PendrixToKMZ-");
const QLatin1String partialSuffix(".partial");
constexpr int randomLength = 6;
constexpr int longestFileName = 255; // bytes, or UTF-16 units on Windows
constexpr int namingAttempts = 100;

QString randomLetters()
{
    static const QLatin1String letters(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    for (int i = 0; i < randomLength; ++i) {
        text += letters.at(QRandomGenerator::global()->bounded(letters.size()));
    }
    return text;
}

// Beside the target, named after it where the name leaves room.
QString newPartialPath(const QString &target)
{
    const QFileInfo info(target);
    const QString ownPart = partialMark + randomLetters() + partialSuffix;
    const QString beside = info.fileName() + QLatin1Char('.') + ownPart;
    const bool fits = QFile::encodeName(beside).size() <= longestFileName;
    return info.absoluteDir().filePath(fits ? beside : ownPart);
}

// A link at the target's path is followed, as QSaveFile does: the file it leads to is replaced
// and the link stays. Followed by hand rather than canonicalised, so that it still works when
// the file at the link's end does not exist yet.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink()) {
        info.setFile(info.symLinkTarget());
    }
    return depth > 0 ? info.absoluteFilePath() : QFileInfo(path).absoluteFilePath();
}

#ifdef Q_OS_UNIX

// The named partial files of this process, for the signal handler: a conversion writes a few
// outputs side by side. A slot holds a path while its flag is set.
constexpr std::size_t namedPartialSlots = 8;
std::array<std::array<char, 4096>, namedPartialSlots> namedPartials{};
std::array<std::atomic<bool>, namedPartialSlots> slotInUse{};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void removePartialAndStop(int signalNumber)
{
    for (std::size_t slot = 0; slot < namedPartialSlots; ++slot) {
        if (slotInUse[slot].load()) {
            ::unlink(namedPartials[slot].data());
        }
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Checked again for every file, not once: a signal left to its default since the last one
// (as in a forked child) is caught as well.
void catchStopSignals()
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // A signal ignored on purpose (nohup) stays ignored, and another handler is left alone.
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction action {};
            action.sa_handler = removePartialAndStop;
            sigemptyset(&action.sa_mask);
            ::sigaction(signalNumber, &action, nullptr);
        }
    }
}

// The slot of `path` from now on, or -1 when it is too long or every slot is taken; such a file
// is then left to the next run's removal of leftovers.
int rememberPartial(const QByteArray &path)
{
    if (std::size_t(path.size()) >= namedPartials[0].size()) {
        return -1;
    }
    catchStopSignals();
    for (std::size_t slot = 0; slot < namedPartialSlots; ++slot) {
        if (!slotInUse[slot].load()) {
            std::memcpy(namedPartials[slot].data(), path.constData(), std::size_t(path.size()) + 1);
            slotInUse[slot].store(true);
            return int(slot);
        }
    }
    return -1;
}

void forgetPartial(int slot)
{
    if (slot >= 0) {
        slotInUse[std::size_t(slot)].store(false);
    }
}

#endif

} // namespace

PartialFile::PartialFile(QString targetPath, Naming naming)
    : target(std::move(targetPath)), naming(naming)
{}

PartialFile::~PartialFile()
{
    cancelWriting();
}

bool PartialFile::isPartialFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+\\.)?%1[A-Za-z0-9]{%2}%3$")
                                                .arg(QRegularExpression::escape(partialMark))
                                                .arg(randomLength)
                                                .arg(QRegularExpression::escape(partialSuffix)));
    return pattern.match(fileName).hasMatch();
}

void PartialFile::fail(const QString &why)
{
    setErrorString(why);
}

#ifdef Q_OS_UNIX

bool PartialFile::open(OpenMode /*mode*/)
{
    if (isOpen()) {
        return false;
    }
    target = finalTarget(target);
    const QByteArray targetBytes = QFile::encodeName(target);
    const QString folder = QFileInfo(target).absolutePath();
    removeLeftovers(folder);
    // New files as the user's umask has them, like any other file they save.
    int permissions = -1;
    struct stat existing {};
    if (::stat(targetBytes.constData(), &existing) == 0) {
        if (::access(targetBytes.constData(), W_OK) != 0) {
            fail(qt_error_string(errno));
            return false;
        }
        permissions = int(existing.st_mode & 07777);
    }
    const bool opened = (naming == Naming::UnnamedWherePossible &&
                         openUnnamed(QFile::encodeName(folder), permissions)) ||
                        openNamed(permissions);
    if (opened) {
        unsetError();
    }
    return opened;
}

namespace {

// Takes over a file just made for writing: the target's permissions, the lock that tells other
// runs it is in use, and QFile around it.
bool adopt(QFile &file, int fd, int permissions)
{
    if (permissions >= 0) {
        ::fchmod(fd, mode_t(permissions));
    }
    // Where the file system has no locks, other runs cannot take them either, and so leave the
    // file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

bool PartialFile::openUnnamed(const QByteArray &folder, int permissions)
{
#ifdef O_TMPFILE
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(0666));
    // The folder's file system has no unnamed files: a named one it is.
    return fd >= 0 && adopt(*this, fd, permissions);
#else
    Q_UNUSED(folder)
    Q_UNUSED(permissions)
    return false;
#endif
}

bool PartialFile::openNamed(int permissions)
{
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        const QString candidate = newPartialPath(target);
        const QByteArray bytes = QFile::encodeName(candidate);
        const int fd =
            ::open(bytes.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode_t(0666));
        if (fd >= 0) {
            partial = candidate;
            signalSlot = rememberPartial(bytes);
            return adopt(*this, fd, permissions);
        }
        if (errno != EEXIST) {
            fail(qt_error_string(errno));
            return false;
        }
    }
    fail(qt_error_string(EEXIST));
    return false;
}

// An unnamed file gets its name just before it replaces the target, as QSaveFile does it.
bool PartialFile::nameUnnamed()
{
    const QByteArray ownEntry = "/proc/self/fd/" + QByteArray::number(handle());
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        const QString candidate = newPartialPath(target);
        const QByteArray bytes = QFile::encodeName(candidate);
        int linked = ::linkat(AT_FDCWD, ownEntry.constData(), AT_FDCWD, bytes.constData(),
                              AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (linked != 0 && errno == ENOENT) {
            // No /proc: the file itself, which needs more rights than most users have.
            linked = ::linkat(handle(), "", AT_FDCWD, bytes.constData(), AT_EMPTY_PATH);
        }
#endif
        if (linked == 0) {
            partial = candidate;
            signalSlot = rememberPartial(bytes);
            return true;
        }
        if (errno != EEXIST) {
            fail(qt_error_string(errno));
            return false;
        }
    }
    fail(qt_error_string(EEXIST));
    return false;
}

bool PartialFile::prepareCommit()
{
    if (prepared) {
        return true;
    }
    if (!isOpen() || error() != NoError) {
        cancelWriting();
        return false;
    }
    // On the disk before it takes the target's place, so that a power cut leaves the old file
    // or the new one, never a truncated one.
    // A file system that cannot sync (some FUSE and network ones) says so with EINVAL.
    if (::fsync(handle()) != 0 && errno != EINVAL && errno != EOPNOTSUPP) {
        fail(qt_error_string(errno));
        cancelWriting();
        return false;
    }
    if (partial.isEmpty() && !nameUnnamed()) {
        cancelWriting();
        return false;
    }
    prepared = true;
    return true;
}

bool PartialFile::commit()
{
    if (!prepareCommit()) {
        return false;
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) !=
        0) {
        fail(qt_error_string(errno));
        cancelWriting();
        return false;
    }
    forgetPartial(signalSlot);
    signalSlot = -1;
    partial.clear();
    prepared = false;
    QFile::close();
    return true;
}

void PartialFile::cancelWriting()
{
    if (!partial.isEmpty()) {
        ::unlink(QFile::encodeName(partial).constData());
        forgetPartial(signalSlot);
        signalSlot = -1;
        partial.clear();
    }
    prepared = false;
    if (isOpen()) {
        QFile::close();
    }
}

void PartialFile::removeLeftovers(const QString &folder) const
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        QStringList{QStringLiteral("*") + partialMark + QStringLiteral("*") + partialSuffix},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isPartialFileName(name)) {
            continue;
        }
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Removed only when no run holds it, and only if the name still leads to the file that
        // was locked.
        struct stat locked {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
            S_ISREG(locked.st_mode) && ::lstat(path.constData(), &named) == 0 &&
            named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

#else // Windows

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Whether another program has the file open in a way that `sharing` does not allow for. With
// all sharing: it refuses others the delete access that replacing needs. With none: it has the
// file open at all, which keeps it from being replaced where Windows replaces only files that
// nothing holds open. A file that is missing or merely read-only is not in use.
bool heldOpenByAnotherProgram(const QString &path, DWORD sharing)
{
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), DELETE, sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(handle);
    return false;
}

// Marks the open file for deletion when its last handle closes, or takes the mark back. Set
// through the handle rather than by FILE_FLAG_DELETE_ON_CLOSE, which cannot be taken back.
bool markForDeletion(HANDLE handle, bool deletion)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

} // namespace

bool PartialFile::open(OpenMode /*mode*/)
{
    if (isOpen()) {
        return false;
    }
    inUse = false;
    target = finalTarget(target);
    // Most programs that show a file share it for reading only: found before any work is done.
    if (heldOpenByAnotherProgram(target, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        inUse = true;
        fail(qt_error_string(ERROR_SHARING_VIOLATION));
        return false;
    }
    removeLeftovers(QFileInfo(target).absolutePath());
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        const QString candidate = newPartialPath(target);
        // Readable by others (a virus scanner), but neither writable nor removable by them: a
        // run that looks for leftovers leaves it alone.
        const HANDLE handle =
            CreateFileW(nativePath(candidate).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            fail(qt_error_string(int(error)));
            return false;
        }
        // A file system without the mark (rare) keeps the name: the next run removes it.
        markForDeletion(handle, true);
        const int descriptor = _open_osfhandle(intptr_t(handle), _O_WRONLY | _O_BINARY);
        if (descriptor < 0) {
            CloseHandle(handle);
            fail(qt_error_string(EMFILE));
            return false;
        }
        if (!QFile::open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
            _close(descriptor);
            return false;
        }
        partial = candidate;
        unsetError();
        return true;
    }
    fail(qt_error_string(ERROR_FILE_EXISTS));
    return false;
}

bool PartialFile::prepareCommit()
{
    if (prepared) {
        return true;
    }
    if (!isOpen() || error() != NoError) {
        cancelWriting();
        return false;
    }
    const auto osHandle = reinterpret_cast<HANDLE>(_get_osfhandle(handle()));
    if (!FlushFileBuffers(osHandle)) {
        fail(qt_error_string(int(GetLastError())));
        cancelWriting();
        return false;
    }
    prepared = true;
    return true;
}

bool PartialFile::commit()
{
    if (!prepareCommit()) {
        return false;
    }
    // From here on a run killed leaves the file under its own name, for the next run to remove.
    if (!markForDeletion(reinterpret_cast<HANDLE>(_get_osfhandle(handle())), false)) {
        fail(qt_error_string(int(GetLastError())));
        cancelWriting();
        return false;
    }
    prepared = false;
    QFile::close();
    if (!MoveFileExW(nativePath(partial).c_str(), nativePath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // One that shares it for deleting too lets the check of open() pass, but where Windows
        // replaces only files that nothing holds open the replacing fails all the same.
        inUse = (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) &&
                heldOpenByAnotherProgram(target, 0);
        fail(qt_error_string(int(error)));
        cancelWriting();
        return false;
    }
    partial.clear();
    return true;
}

void PartialFile::cancelWriting()
{
    // Still marked, the file goes as it closes.
    if (isOpen()) {
        QFile::close();
    }
    if (!partial.isEmpty()) {
        QFile::remove(partial);
        partial.clear();
    }
    prepared = false;
}

// A file that another run still writes cannot be removed: it is open without delete sharing.
void PartialFile::removeLeftovers(const QString &folder) const
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        QStringList{QStringLiteral("*") + partialMark + QStringLiteral("*") + partialSuffix},
        QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (isPartialFileName(name)) {
            QFile::remove(dir.filePath(name));
        }
    }
}

#endif
