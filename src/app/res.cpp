#include "res.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString GetTempDirectory()
{
    // Qt gives an empty path when the directory named by TMPDIR does not exist.
    const QString path = QDir::tempPath();
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(path + u'/');
}

QString ExtractResourceToFile(const QString &name, const QString &type, const QString &fileName,
                              ExclusiveFile &file)
{
    // Resource types are looked up without regard to case; they are stored in
    // upper case.
    QFile resource(QStringLiteral(":/%1/%2").arg(type.toUpper(), name));
    if (!resource.open(QIODevice::ReadOnly))
        return QStringLiteral("resource %1/%2 not found").arg(type, name);
    return file.create(fileName, resource.readAll());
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

void ExclusiveFile::removeStale(const QString &path)
{
    // A running copy keeps its file open without delete sharing, so this fails
    // for it and succeeds for a stale file.
    DeleteFileW(reinterpret_cast<const wchar_t *>(path.utf16()));
}

QString ExclusiveFile::create(const QString &path, const QByteArray &content)
{
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return QStringLiteral("cannot create %1 (error %2)").arg(path).arg(GetLastError());
    DWORD written = 0;
    if (!WriteFile(h, content.constData(), DWORD(content.size()), &written, nullptr)
        || written != DWORD(content.size())) {
        CloseHandle(h);
        DeleteFileW(reinterpret_cast<const wchar_t *>(path.utf16()));
        return QStringLiteral("cannot write %1").arg(path);
    }
    m_handle = h;
    m_path = path;
    return {};
}

void ExclusiveFile::remove()
{
    if (!m_handle)
        return;
    CloseHandle(m_handle);
    m_handle = nullptr;
    DeleteFileW(reinterpret_cast<const wchar_t *>(m_path.utf16()));
}

#else

namespace {

QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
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
    struct stat opened;
    struct stat named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0
        && lstat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino
        && opened.st_dev == named.st_dev && S_ISREG(named.st_mode))
        ::unlink(name.constData());
    ::close(fd);
}

QString ExclusiveFile::create(const QString &path, const QByteArray &content)
{
    if (path.isEmpty())
        return QStringLiteral("there is no temporary directory");
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return systemError(QStringLiteral("cannot create"), path);
    // Another copy may have taken, or removed, the new file the moment it appeared.
    struct stat opened;
    struct stat named;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &opened) != 0
        || lstat(name.constData(), &named) != 0 || opened.st_ino != named.st_ino
        || opened.st_dev != named.st_dev) {
        ::close(fd);
        return QStringLiteral("%1 is in use by another copy of the program").arg(path);
    }
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString error = systemError(QStringLiteral("cannot write"), path);
            ::unlink(name.constData());
            ::close(fd);
            return error;
        }
        done += n;
    }
    m_fd = fd;
    m_path = path;
    return {};
}

void ExclusiveFile::remove()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

#endif
