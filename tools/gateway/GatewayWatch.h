#pragma once
// Tells whether anything changed in a few folders under a root since it was last asked: on Linux
// through inotify (a folder's own changes and those of the files in it, links not followed), elsewhere
// by answering "changed" every time, so the caller looks again.

#include <QString>
#include <QStringList>

class TGatewayWatch
{
public:
    // folders: paths relative to root; each is watched together with the folders leading to it, so a
    // folder made later is noticed too.
    TGatewayWatch(const QString &root, const QStringList &folders);
    ~TGatewayWatch();
    TGatewayWatch(const TGatewayWatch &) = delete;
    TGatewayWatch &operator=(const TGatewayWatch &) = delete;

    // True at the first call and after any change since the previous true; the watches are renewed then.
    bool Changed();

private:
    void Renew();

    QString m_root;
    QStringList m_folders; // every folder to watch, relative to root ("" for root itself)
    int m_fd = -1;
    bool m_first = true;
};
