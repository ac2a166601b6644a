#pragma once
// The gateway's update offer: the signed manifest of the data set and program copies under its root,
// and the bytes of each listed file. The manifest is built once and again only after the folders
// changed; only files the manifest lists can be read through it, and no link is followed on the way
// to them (a linked folder or file under the root is neither listed nor served).

#include "GatewayWatch.h"
#include "UpdateManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSharedPointer>
#include <QString>

#include <memory>

class QFile;

class TGatewayUpdate
{
public:
    explicit TGatewayUpdate(const QString &rootDir);

    void SetSigningKey(const QByteArray &secretKey);
    bool CanSign() const { return !m_secretKey.isEmpty(); }

    // The manifest of what the root holds now (built again only when the folders changed); warnings
    // name files that could not be read, once per build.
    const TUpdateManifest &Manifest(QStringList &warnings);
    // The signed envelope of that manifest; empty without a signing key.
    QByteArray Envelope(QStringList &warnings);
    int Builds() const { return m_builds; }

    // The open file of a manifest path, or none when the path is not one the manifest lists, leads
    // through a link or is not a regular file.
    QSharedPointer<QFile> Open(const QString &path) const;

private:
    struct TCached
    {
        qint64 Size = -1;
        QDateTime Time, Changed;
        QByteArray Sha256;
    };
    bool Describe(const QString &path, TUpdateEntry &entry, QString &warning);
    bool Listed(const QString &path) const;

    QString m_root;
    QByteArray m_secretKey;
    std::unique_ptr<TGatewayWatch> m_watch;
    TUpdateManifest m_manifest;
    QByteArray m_envelope;
    int m_builds = 0;
    QHash<QString, TCached> m_hashes; // a file is hashed again only when its size or times changed
};
