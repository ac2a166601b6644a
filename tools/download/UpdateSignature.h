#pragma once
// Ed25519 signatures of the update manifest (libsodium). The gateway wraps the manifest's bytes and
// their signature in a small JSON envelope, {"manifest":"<base64>","signature":"<base64>"}; the
// download program opens the envelope with the public key it was built with and reads nothing that
// does not verify. Keys are kept as one line of hexadecimal digits: the public key 64 digits, the
// secret key (seed and public key, as libsodium holds it) 128.

#include <QByteArray>
#include <QString>

namespace UpdateSignature {

constexpr int PublicKeyBytes = 32;
constexpr int SecretKeyBytes = 64;
constexpr int SignatureBytes = 64;

// A new key pair; false when the library cannot start.
bool MakeKeyPair(QByteArray &publicKey, QByteArray &secretKey);

// Keys from their text form (surrounding blanks and line ends ignored); false with a reason.
bool PublicKeyFromText(const QByteArray &text, QByteArray &publicKey, QString &error);
bool SecretKeyFromText(const QByteArray &text, QByteArray &secretKey, QString &error);
// The public half of a secret key.
QByteArray PublicKeyOf(const QByteArray &secretKey);

// The envelope of the manifest's bytes signed with the secret key; empty when the key is not one.
QByteArray Seal(const QByteArray &manifest, const QByteArray &secretKey);

// The manifest's bytes from an envelope whose signature verifies with the public key; false with a
// reason for anything else (an unsigned manifest, a damaged envelope, another key, altered bytes).
bool Open(const QByteArray &envelope, const QByteArray &publicKey, QByteArray &manifest, QString &error);

} // namespace UpdateSignature
