#include "res.h"

#include <QDir>
#include <QFile>
#include <QResource>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char *const companionSuffixes[] = {"-journal", "-wal", "-shm"};

QString privateRuntimeDirectory();

} // namespace

QString GetTempDirectory()
{
    QString path = qEnvironmentVariableIsEmpty("TMPDIR") ? privateRuntimeDirectory() : QString();
    // Qt gives an empty path when the directory named by TMPDIR does not exist.
    if (path.isEmpty())
        path = QDir::tempPath();
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(path + u'/');
}

QString ExtractResourceToFile(const QString &name, const QString &type, const QString &fileName,
                              ExclusiveFile &file)
{
    // Resource types are looked up without regard to case; they are stored in
    // upper case.
    const QResource resource(QStringLiteral(":/%1/%2").arg(type.toUpper(), name));
    if (!resource.isValid())
        return QStringLiteral("resource %1/%2 not found").arg(type, name);
    // Stored as it is, the content is written straight from where it lies mapped
    // from the program's file, and let go as it is written, so that it never all
    // takes memory at once. Stored compressed, it is unpacked in memory first.
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
        const auto *data = reinterpret_cast<const char *>(resource.data());
        return file.create(fileName, QByteArray::fromRawData(data, resource.size()),
                           ExclusiveFile::Content::Mapped);
    }
    const QByteArray content = resource.uncompressedData();
    if (content.isNull())
        return QStringLiteral("resource %1/%2 cannot be unpacked").arg(type, name);
    return file.create(fileName, content, ExclusiveFile::Content::InMemory);
}

ExclusiveFile::~ExclusiveFile()
{
#ifdef _WIN32
    if (m_handle)
        CloseHandle(m_handle);
#else
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

#ifdef _WIN32

namespace {

const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// Windows' temporary directory is the user's own already.
QString privateRuntimeDirectory()
{
    return {};
}

} // namespace

void ExclusiveFile::removeStale(const QString &path)
{
    // A running copy keeps its file open without delete sharing, so this fails
    // for it and succeeds for a stale file.
    DeleteFileW(wide(path));
}

QString ExclusiveFile::create(const QString &path, const QByteArray &content, Content)
{
    HANDLE h = CreateFileW(wide(path), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return QStringLiteral("cannot create %1 (error %2)").arg(path).arg(GetLastError());
    DWORD written = 0;
    if (!WriteFile(h, content.constData(), DWORD(content.size()), &written, nullptr)
        || written != DWORD(content.size())) {
        CloseHandle(h);
        DeleteFileW(wide(path));
        return QStringLiteral("cannot write %1").arg(path);
    }
    m_handle = h;
    m_path = path;
    return {};
}

// Without delete sharing on the handle nobody can remove or rename the file while
// it is held, so its name still names it here.
void ExclusiveFile::remove()
{
    if (!m_handle)
        return;
    CloseHandle(m_handle);
    m_handle = nullptr;
    DeleteFileW(wide(m_path));
}

QString removeCompanionFiles(const QString &databasePath)
{
    for (const char *suffix : companionSuffixes) {
        const QString companion = databasePath + QLatin1String(suffix);
        if (DeleteFileW(wide(companion)))
            continue;
        if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND)
            return QStringLiteral("cannot remove %1 (error %2)").arg(companion).arg(error);
    }
    return {};
}

// A Windows program is asked to end through its windows, which Qt turns into
// close events.
int exitSignalDescriptor()
{
    return -1;
}

void clearExitSignals(int)
{
}

#else

namespace {

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// The per-user runtime directory, when it is a directory of the user's own that
// nobody else may enter; empty otherwise.
QString privateRuntimeDirectory()
{
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info;
    if (!QDir::isAbsolutePath(path) || lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const bool own = S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
    return own ? QDir::cleanPath(path) : QString();
}

// Lets go of the whole pages of data[from, to) that the process has read. They
// are mapped read-only from a file, which gives them again if they are read again.
void releaseMappedPages(const char *data, qsizetype from, qsizetype to)
{
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr start = qMax(first, quintptr(data + from) & ~(page - 1));
    const quintptr end = quintptr(data + to) & ~(page - 1);
    if (start < end)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
}

// Whether `name` names the regular file open on `fd`, itself and not through a link.
bool namesFile(const QByteArray &name, int fd)
{
    struct stat opened;
    struct stat named;
    return fstat(fd, &opened) == 0 && lstat(name.constData(), &named) == 0
        && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev
        && S_ISREG(named.st_mode);
}

} // namespace

void ExclusiveFile::removeStale(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A link planted at the name is removed as a link; its target is untouched.
        if (errno == ELOOP)
            ::unlink(name.constData());
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(name, fd))
        ::unlink(name.constData());
    ::close(fd);
}

QString ExclusiveFile::create(const QString &path, const QByteArray &content, Content kind)
{
    if (path.isEmpty())
        return QStringLiteral("there is no temporary directory");
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return systemError(QStringLiteral("cannot create"), path);
    // Another copy may have taken, or removed, the new file the moment it appeared.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !namesFile(name, fd)) {
        ::close(fd);
        return QStringLiteral("%1 is in use by another copy of the program").arg(path);
    }
    // Large blocks: few calls, and little of mapped content read at a time.
    constexpr qsizetype blockSize = 8 << 20;
    qsizetype done = 0;
    while (done < content.size()) {
        const qsizetype size = qMin(blockSize, content.size() - done);
        const ssize_t n = ::write(fd, content.constData() + done, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString error = systemError(QStringLiteral("cannot write"), path);
            ::unlink(name.constData());
            ::close(fd);
            return error;
        }
        if (kind == Content::Mapped)
            releaseMappedPages(content.constData(), done, done + n);
        done += n;
    }
    m_fd = fd;
    m_path = path;
    return {};
}

// The name may have been removed while this copy ran, and another copy's file
// put in its place; that file is not ours to delete.
void ExclusiveFile::remove()
{
    if (m_fd < 0)
        return;
    const QByteArray name = QFile::encodeName(m_path);
    if (namesFile(name, m_fd))
        ::unlink(name.constData());
    ::close(m_fd);
    m_fd = -1;
}

QString removeCompanionFiles(const QString &databasePath)
{
    for (const char *suffix : companionSuffixes) {
        const QString companion = databasePath + QLatin1String(suffix);
        // unlink removes a link, not its target, and never removes a directory.
        if (::unlink(QFile::encodeName(companion).constData()) != 0 && errno != ENOENT)
            return systemError(QStringLiteral("cannot remove"), companion);
    }
    return {};
}

namespace {

int exitSignalPipe[2] = {-1, -1};

extern "C" void writeExitSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    // A full pipe already holds a request; this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(exitSignalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool openExitSignalPipe()
{
    if (::pipe(exitSignalPipe) != 0)
        return false;
    for (const int fd : exitSignalPipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

int exitSignalDescriptor()
{
    if (exitSignalPipe[0] >= 0)
        return exitSignalPipe[0];
    if (!openExitSignalPipe())
        return -1;
    struct sigaction action = {};
    action.sa_handler = writeExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        // nohup and background jobs start a program with some of these ignored.
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
    return exitSignalPipe[0];
}

void clearExitSignals(int descriptor)
{
    char bytes[64];
    while (::read(descriptor, bytes, sizeof bytes) > 0) {
    }
}

#endif
