// The download manifest and its signed envelope. Any input, taken as an envelope, opens only with a
// signature of the trusted key, which no input forges. Taken as a manifest's bytes and sealed with that
// key, it opens to exactly those bytes, and with one byte of the envelope changed it never opens to
// other bytes. What the parser accepts names only files of the data set and known programs, each once,
// and writes back to a manifest that parses to the same entries.
#include "FuzzCommon.h"

#include "UpdateManifest.h"
#include "UpdateSignature.h"

#include <QSet>

#include <sodium.h>

namespace {

bool SameEntries(const QList<TUpdateEntry> &a, const QList<TUpdateEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Path != b[i].Path || a[i].Size != b[i].Size || a[i].Sha256 != b[i].Sha256
            || a[i].MTime != b[i].MTime || a[i].Program != b[i].Program)
            return false;
    return true;
}

// A fixed key pair, so that a run can be repeated from its inputs.
struct TKeys
{
    QByteArray Public, Secret;
    TKeys()
    {
        FUZZ_CHECK(sodium_init() >= 0);
        unsigned char seed[crypto_sign_SEEDBYTES], pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        for (size_t i = 0; i < sizeof seed; ++i)
            seed[i] = static_cast<unsigned char>(i * 7 + 1);
        crypto_sign_seed_keypair(pk, sk, seed);
        Public = QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
        Secret = QByteArray(reinterpret_cast<const char *>(sk), sizeof sk);
    }
};

void CheckParse(const QByteArray &bytes)
{
    TUpdateManifest m;
    QString error;
    if (!ParseManifest(bytes, m, error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(m.Files.isEmpty() && m.Programs.isEmpty());
        return;
    }
    FUZZ_CHECK(m.Time >= 0);
    QSet<QString> paths, names;
    for (const TUpdateEntry &e : m.Files) {
        FUZZ_CHECK(UpdateRules::IsSafeRelativePath(e.Path) && UpdateRules::IsDataPath(e.Path));
        FUZZ_CHECK(!e.Path.split(u'/').contains(QStringLiteral("..")));
        FUZZ_CHECK(e.Size >= 0 && e.MTime >= 0 && e.Sha256.size() == 64 && e.Program.isEmpty());
        FUZZ_CHECK(!paths.contains(e.Path));
        paths.insert(e.Path);
    }
    for (const TUpdateEntry &e : m.Programs) {
        FUZZ_CHECK(UpdateRules::ProgramNames().contains(e.Program));
        FUZZ_CHECK(!names.contains(e.Program));
        names.insert(e.Program);
    }
    TUpdateManifest again;
    FUZZ_CHECK(ParseManifest(ManifestToJson(m), again, error));
    FUZZ_CHECK(again.Time == m.Time && SameEntries(again.Files, m.Files) && SameEntries(again.Programs, m.Programs));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TKeys keys;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray opened;
    QString error;

    // As an envelope: nothing opens without the secret key's signature.
    FUZZ_CHECK(!UpdateSignature::Open(bytes, keys.Public, opened, error));
    FUZZ_CHECK(!error.isEmpty() && opened.isEmpty());

    // As a manifest's bytes, sealed: it opens to exactly them; changed anywhere, never to other bytes.
    const QByteArray sealed = UpdateSignature::Seal(bytes, keys.Secret);
    FUZZ_CHECK(!sealed.isEmpty());
    FUZZ_CHECK(UpdateSignature::Open(sealed, keys.Public, opened, error) && opened == bytes);
    QByteArray changed = sealed;
    const qsizetype at = size > 0 ? qsizetype(data[0]) * 131 % changed.size() : 0;
    changed[at] = char(changed.at(at) ^ (size > 1 ? (data[1] | 1) : 1));
    if (UpdateSignature::Open(changed, keys.Public, opened, error))
        FUZZ_CHECK(opened == bytes);

    CheckParse(bytes);
    return 0;
}
