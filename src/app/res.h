// Writing the embedded database out to the temporary directory, and the few calls
// to the operating system that the program makes.
#pragma once

#include <QString>

// The user's temporary directory, ending in a separator; empty when there is none.
// It is TMPDIR when that is set; otherwise the per-user runtime directory when it
// is private to the user; otherwise the system's temporary directory.
QString GetTempDirectory();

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

// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT):
// from the first call on, each of them makes a descriptor readable instead of
// ending the process; one that the process was started ignoring stays ignored.
// Returns that descriptor, the same on every call; -1 where there are no such
// signals.
int exitSignalDescriptor();
// Reads away what the signals left on the descriptor.
void clearExitSignals(int descriptor);
