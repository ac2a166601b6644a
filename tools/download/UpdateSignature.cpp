/*
 * Signs and checks update manifests with libsodium's Ed25519. Every public function first calls
 * Ready, which starts the library once for the whole process. Keys come in as hexadecimal text
 * through FromHex. Seal signs the domain prefix plus the manifest's bytes and puts both base64
 * parts in a compact JSON envelope. Open reverses that: it parses the envelope, decodes both
 * parts, verifies the signature over the same prefix, and only then hands out the bytes.
 */
#include "UpdateSignature.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace UpdateSignature {

namespace {

// Signatures cover this prefix too, so that the key signs nothing but update manifests.
const QByteArray Domain = QByteArrayLiteral("Morvane update manifest 1\n");

// The function-local static runs sodium_init on the first call only. sodium_init returns 1 when
// the library is already started and -1 on failure, so any value of zero or more counts as ready.
bool Ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char *Bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// Each character is checked first because QByteArray::fromHex silently skips characters it cannot
// read. Without the check, stray text could still decode to a full-length key. For a 32-byte
// public key this needs exactly 64 digits after trimming, in either case.
bool FromHex(const QByteArray &text, int bytes, QByteArray &out)
{
    const QByteArray t = text.trimmed();
    if (t.size() != 2 * bytes)
        return false;
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    out = QByteArray::fromHex(t);
    return out.size() == bytes;
}

// Decoding aborts on any base64 error instead of skipping bad characters. A missing key gives a
// non-string value, so ok stays false and the caller reports it.
QByteArray FromBase64(const QJsonValue &v, bool &ok)
{
    ok = false;
    if (!v.isString())
        return QByteArray();
    const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ok = bool(decoded);
    return decoded.decoded;
}

} // namespace

bool MakeKeyPair(QByteArray &publicKey, QByteArray &secretKey)
{
    if (!Ready())
        return false;
    // The buffers are sized before libsodium writes into them. crypto_sign_keypair returns 0 on
    // success.
    publicKey.resize(PublicKeyBytes);
    secretKey.resize(SecretKeyBytes);
    return crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                               reinterpret_cast<unsigned char *>(secretKey.data())) == 0;
}

bool PublicKeyFromText(const QByteArray &text, QByteArray &publicKey, QString &error)
{
    if (!FromHex(text, PublicKeyBytes, publicKey)) {
        error = QStringLiteral("a public key is %1 hexadecimal digits").arg(2 * PublicKeyBytes);
        return false;
    }
    return true;
}

bool SecretKeyFromText(const QByteArray &text, QByteArray &secretKey, QString &error)
{
    if (!FromHex(text, SecretKeyBytes, secretKey)) {
        error = QStringLiteral("a secret key is %1 hexadecimal digits").arg(2 * SecretKeyBytes);
        return false;
    }
    // The second half must be the public key of the first, or the file is damaged.
    if (!Ready() || PublicKeyOf(secretKey) != secretKey.mid(32)) {
        error = QStringLiteral("the secret key is damaged: its halves do not belong together");
        return false;
    }
    return true;
}

// The public key is derived again from the seed inside the secret key rather than copied from its
// second half. This lets SecretKeyFromText compare the two. The temporary seed and secret key on
// the stack are wiped, and only the public key leaves. A key of the wrong size gives an empty
// result.
QByteArray PublicKeyOf(const QByteArray &secretKey)
{
    if (!Ready() || secretKey.size() != SecretKeyBytes)
        return QByteArray();
    unsigned char seed[crypto_sign_SEEDBYTES], pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_ed25519_sk_to_seed(seed, Bytes(secretKey));
    crypto_sign_seed_keypair(pk, sk, seed);
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(sk, sizeof sk);
    return QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
}

QByteArray Seal(const QByteArray &manifest, const QByteArray &secretKey)
{
    if (!Ready() || secretKey.size() != SecretKeyBytes)
        return QByteArray();
    // Only the prefixed message is signed; the envelope carries the manifest without the prefix.
    // Open must therefore add the same Domain before verifying.
    const QByteArray message = Domain + manifest;
    QByteArray signature(SignatureBytes, '\0');
    if (crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, Bytes(message),
                             quint64(message.size()), Bytes(secretKey)) != 0)
        return QByteArray();
    // Base64 lets arbitrary manifest bytes travel as JSON strings. Open checks exactly the bytes
    // decoded here, not a re-serialized object.
    return QJsonDocument(QJsonObject{{"manifest", QString::fromLatin1(manifest.toBase64())},
                                     {"signature", QString::fromLatin1(signature.toBase64())}})
        .toJson(QJsonDocument::Compact);
}

bool Open(const QByteArray &envelope, const QByteArray &publicKey, QByteArray &manifest, QString &error)
{
    // The output is cleared first, so every failure path leaves it empty. It is filled only at the
    // end, after verification.
    manifest.clear();
    if (!Ready() || publicKey.size() != PublicKeyBytes) {
        error = QStringLiteral("no public key to check the signature with");
        return false;
    }
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(envelope, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        error = perr.error != QJsonParseError::NoError
            ? QStringLiteral("not JSON: %1 at byte %2").arg(perr.errorString()).arg(perr.offset)
            : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    // A missing signature gets its own message. Without this check it would be reported as badly
    // encoded base64.
    if (!root.contains(u"signature")) {
        error = QStringLiteral("the manifest is not signed");
        return false;
    }
    bool ok = false;
    const QByteArray signature = FromBase64(root.value(u"signature"), ok);
    if (!ok || signature.size() != SignatureBytes) {
        error = QStringLiteral("the signature is not %1 bytes of base64").arg(SignatureBytes);
        return false;
    }
    const QByteArray signedBytes = FromBase64(root.value(u"manifest"), ok);
    if (!ok) {
        error = QStringLiteral("the signed manifest is not base64");
        return false;
    }
    // This must be the same prefix Seal used, or no signature would ever verify.
    const QByteArray message = Domain + signedBytes;
    if (crypto_sign_verify_detached(Bytes(signature), Bytes(message), quint64(message.size()), Bytes(publicKey)) != 0) {
        error = QStringLiteral("the signature does not verify: the manifest was altered or signed with another key");
        return false;
    }
    manifest = signedBytes;
    return true;
}

} // namespace UpdateSignature
