#include "res.h"

#include <QDir>
#include <QFile>
#include <QResource>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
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

// Windows' temporary directory is the user's own.
QString PrivateDirectory::pathIn(const QString &temporaryDirectory)
{
    return temporaryDirectory;
}

QString PrivateDirectory::prepare(const QString &)
{
    return {};
}

void PrivateDirectory::remove()
{
}

#else

namespace {

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Whether `info` describes a directory of the user's own that nobody else may
// enter, or even read.
bool isPrivate(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The per-user runtime directory, when it is a directory of the user's own that
// nobody else may enter; empty otherwise.
QString privateRuntimeDirectory()
{
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info;
    if (!QDir::isAbsolutePath(path) || lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return isPrivate(info) ? QDir::cleanPath(path) : QString();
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

QString PrivateDirectory::pathIn(const QString &temporaryDirectory)
{
    struct stat info;
    if (stat(QFile::encodeName(temporaryDirectory).constData(), &info) != 0
        || (info.st_mode & (S_ISVTX | S_IWGRP | S_IWOTH)) == 0)
        return temporaryDirectory;
    return temporaryDirectory + QStringLiteral("velmora-%1").arg(geteuid()) + QDir::separator();
}

QString PrivateDirectory::prepare(const QString &temporaryDirectory)
{
    const QString path = pathIn(temporaryDirectory);
    if (path == temporaryDirectory)
        return {};
    // Without the trailing separator, which would make the calls follow a link.
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return systemError(QStringLiteral("cannot create"), path);
    // Whatever is found at the name, made by whoever got there first, is looked
    // at through a descriptor of its own, never through a link.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return systemError(QStringLiteral("cannot open"), path);
    struct stat info;
    const bool usable = fstat(fd, &info) == 0 && isPrivate(info);
    ::close(fd);
    if (!usable)
        return QStringLiteral("%1 is not a directory of the user's own").arg(path);
    m_name = name;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    return {};
}

void PrivateDirectory::remove()
{
    if (m_name.isEmpty())
        return;
    // rmdir never removes a directory with anything in it, nor a link.
    struct stat info;
    if (lstat(m_name.constData(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode)
        ::rmdir(m_name.constData());
    m_name.clear();
}

#endif
