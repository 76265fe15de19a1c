// Writing the embedded database out to the temporary directory, and the few calls
// to the operating system that the program makes.
#pragma once

#include <QString>

// The user's temporary directory, ending in a separator; empty when there is none.
// It is TMPDIR when that is set; otherwise the per-user runtime directory when it
// is private to the user; otherwise the system's temporary directory.
QString GetTempDirectory();

// Where the program's file goes in a temporary directory that others may write
// to (a sticky, group- or other-writable one, such as /tmp): a subdirectory of
// the user's own, "velmora-<user id>", that only the user can enter. Another
// user can then neither put files beside the program's nor take its name.
class PrivateDirectory
{
public:
    // The directory for the program's file in `temporaryDirectory` (which ends
    // in a separator): the directory itself when it is neither sticky nor group-
    // or other-writable, otherwise the user's subdirectory of it. Ends in a
    // separator.
    static QString pathIn(const QString &temporaryDirectory);

    // Makes the user's subdirectory of `temporaryDirectory` ready when pathIn
    // names one: creates it with owner-only permissions, or finds it, and checks
    // that it is a directory, not a link, owned by the user and closed to
    // everyone else. Returns an error text, empty when the directory can be used.
    QString prepare(const QString &temporaryDirectory);

    // Removes the subdirectory that prepare made ready, if it is empty and its
    // name still names it. Does nothing when prepare made none ready.
    void remove();

private:
#ifndef _WIN32
    QByteArray m_name;
    quint64 m_device = 0;
    quint64 m_inode = 0;
#endif
};

// A file that only this running copy writes: created exclusively with owner-only
// permissions, never through a link planted at its name, and locked for as long
// as this object holds it, so that a second copy of the program cannot remove or
// replace it meanwhile.
class ExclusiveFile
{
public:
    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile &) = delete;
    ExclusiveFile &operator=(const ExclusiveFile &) = delete;

    // Removes a file left at `path` by a copy that no longer runs. A file that a
    // running copy holds, or that cannot be removed, stays; nothing is reported.
    static void removeStale(const QString &path);

    // Where content lies: in the process's own memory, or mapped read-only from a
    // file, so that its pages can be let go once written.
    enum class Content { InMemory, Mapped };

    // Creates `path` and writes `content` to it; an existing file is an error.
    // Returns an error text, empty on success.
    QString create(const QString &path, const QByteArray &content, Content kind);

    // Deletes the file, if its name still names the file this object holds, and
    // releases it. Does nothing when no file is held.
    void remove();

private:
    QString m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// The database engine treats a rollback journal, a write-ahead log or its index
// found beside a database file as part of that database. Removes those of
// `databasePath`, links as links, before the database is opened. Returns an error
// text, empty when none is left.
QString removeCompanionFiles(const QString &databasePath);

// Writes the resource of the given name and type, from the program's own
// resources, to a new file held by `file`. Returns an error text, empty on success.
QString ExtractResourceToFile(const QString &name, const QString &type, const QString &fileName,
                              ExclusiveFile &file);
