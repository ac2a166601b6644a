#pragma once
// Data and bar files read straight through the system: opened without blocking, only when they are
// regular files (a FIFO, a device or a folder under a data file's name counts as a missing file), read
// by position, and known by an identity that changes when the file is replaced or rewritten.

#include <QByteArray>
#include <QString>

// What tells one state of a file from another: a file replaced on disk, or written again, differs in
// at least one of these.
struct TFileStamp
{
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = -1;
    qint64 ModifiedNs = 0; // last modification, nanoseconds since the epoch
    bool operator==(const TFileStamp &o) const
    {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && ModifiedNs == o.ModifiedNs;
    }
    bool operator!=(const TFileStamp &o) const { return !(*this == o); }
    bool Valid() const { return Size >= 0; }
};

// The file's stamp, or an invalid one when the path names no regular file.
TFileStamp StampOf(const QByteArray &nativePath);

class TRawFile
{
public:
    TRawFile() = default;
    explicit TRawFile(const QByteArray &nativePath) { Open(nativePath); }
    ~TRawFile();
    TRawFile(const TRawFile &) = delete;
    TRawFile &operator=(const TRawFile &) = delete;

    // Opens a regular file for reading; false (and nothing open) for anything else.
    bool Open(const QByteArray &nativePath);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const TFileStamp &Stamp() const { return m_stamp; }
    qint64 Size() const { return m_stamp.Size; }
    // Reads n bytes at offset; false unless all of them were read.
    bool ReadAt(qint64 offset, void *out, qint64 n) const;

private:
    int m_fd = -1;
    TFileStamp m_stamp;
};

// A configuration path's native form as the system's file calls take it.
QByteArray FileNameBytes(const QString &nativePath);
