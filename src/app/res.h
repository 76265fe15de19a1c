// Writing the embedded database out to the temporary directory.
#pragma once

#include <QString>

// The user's temporary directory, ending in a separator; empty when there is none.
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

    // Creates `path` and writes `content` to it; an existing file is an error.
    // Returns an error text, empty on success.
    QString create(const QString &path, const QByteArray &content);

    // Deletes the file and releases it. Does nothing when no file is held.
    void remove();

private:
    QString m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Writes the resource of the given name and type, from the program's own
// resources, to a new file held by `file`. Returns an error text, empty on success.
QString ExtractResourceToFile(const QString &name, const QString &type, const QString &fileName,
                              ExclusiveFile &file);
