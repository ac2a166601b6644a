#include "ImageFile.h"

#include "data/LargePages.h"
#include "data/RawFile.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// A deflate stream cannot inflate to more than about 1032 bytes per input byte, so that many bytes per
// input byte are reserved at most; within the bound, the reservation is only address space until used.
constexpr qint64 MaxRatio = 1032;
// Input beyond what the largest content within the bound can take (stored blocks add 5 bytes in 65535)
// can only be bytes after the end of the stream: such a file is inflated piece by piece from the file.
qint64 InputCap(qint64 limit)
{
    return limit + limit / 8192 + (1 << 20);
}

// The output: bytes whose size is their reserved room while inflating; Used of them are content.
struct TOutput
{
    QByteArray Bytes;
    qint64 Used = 0;
    qint64 Limit = 0;

    // Makes room for at least one more byte, up to one byte past the limit (the byte that shows the
    // content does not end at the limit); false when that byte is taken too.
    bool Grow(qint64 hint)
    {
        if (Bytes.size() > Used)
            return true;
        if (Used > Limit)
            return false;
        const qint64 want = qMin(Limit + 1, qMax(Used + hint, Used * 2));
        // Growing a large block remaps its pages on Linux instead of copying them.
        Bytes.reserve(want);
        Bytes.resize(want);
        AdviseLargePages(Bytes.data(), Bytes.size());
        return true;
    }
    QByteArray Take()
    {
        Bytes.resize(Used);
        Bytes.squeeze(); // returns the reserved room that was not used, without moving the content
        return std::move(Bytes);
    }
};

// zlib over pieces of input (next(piece, size) gives the next piece, false at the end of the input), as
// the stream reader has always inflated: the output ends where the stream ends, where the input runs
// out, or at the damage. Sets over when the output would pass the limit.
template <typename Next>
bool InflateStream(Next next, TOutput &out, bool &over)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    bool ok = true, inputLeft = true;
    for (;;) {
        if (zs.avail_in == 0 && inputLeft) {
            const char *piece = nullptr;
            qint64 n = 0;
            inputLeft = next(piece, n);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece));
            zs.avail_in = uInt(n);
        }
        if (!out.Grow(qint64(zs.avail_in) * 4 + 65536))
            break; // past the limit
        const qint64 room = qMin<qint64>(out.Bytes.size() - out.Used, 1 << 30);
        zs.next_out = reinterpret_cast<Bytef *>(out.Bytes.data() + out.Used);
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qint64 produced = room - qint64(zs.avail_out);
        out.Used += produced;
        if (rc == Z_STREAM_END)
            break; // bytes after the end of the stream are ignored
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            ok = false;
            break;
        }
        if (produced == 0 && zs.avail_in == 0 && !inputLeft)
            break; // cut short: the output ends where the input ends
    }
    inflateEnd(&zs);
    over = out.Used > out.Limit;
    return ok;
}

// The whole unscrambled input in memory: libdeflate inflates it in one call into room reserved for the
// largest content it can have; only when it refuses (a damaged or cut stream) does zlib go over it again,
// to keep exactly what inflates before the damage.
bool InflateWhole(const QByteArray &in, TOutput &out, bool &over)
{
    const qint64 room = qMin(out.Limit + 1, in.size() * MaxRatio + 1024);
    out.Bytes.reserve(room);
    out.Bytes.resize(room);
    AdviseLargePages(out.Bytes.data(), room);
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    if (!d)
        throw std::bad_alloc();
    size_t inUsed = 0, produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(d, in.constData(), size_t(in.size()), out.Bytes.data(),
                                                               size_t(room), &inUsed, &produced);
    libdeflate_free_decompressor(d);
    if (rc == LIBDEFLATE_SUCCESS) {
        out.Used = qint64(produced);
        over = out.Used > out.Limit;
        return true;
    }
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE && room == out.Limit + 1) {
        over = true; // zlib would pass the limit too
        return false;
    }
    out.Used = 0;
    qint64 at = 0;
    return InflateStream(
        [&](const char *&piece, qint64 &n) {
            piece = in.constData() + at;
            n = qMin<qint64>(in.size() - at, 1 << 30);
            at += n;
            return at < in.size();
        },
        out, over);
}

// A file larger than any stream within the limit: read, unscrambled and inflated a piece at a time.
bool InflateFromFile(const TRawFile &file, const QString &key, TOutput &out, bool &over)
{
    if (file.Size() < 2)
        return false;
    std::vector<char> buffer(1 << 20); // a multiple of 4: every piece starts a scramble group
    qint64 at = 0;
    bool readFailed = false;
    const bool ok = InflateStream(
        [&](const char *&piece, qint64 &n) {
            n = qMin<qint64>(file.Size() - at, qint64(buffer.size()));
            if (n > 0 && !file.ReadAt(at, buffer.data(), n)) {
                readFailed = true;
                n = 0;
            }
            ScrambleBytes(buffer.data(), n, at, key);
            piece = buffer.data();
            at += n;
            return n > 0 && at < file.Size();
        },
        out, over);
    return ok && !readFailed;
}

// False when the first two bytes (unscrambled) are no zlib header zlib accepts: then nothing can
// inflate, and the rest of the file need not be read.
bool HeaderAccepted(const TRawFile &file, const QString &key)
{
    if (file.Size() < 2)
        return true; // the stream reader decides
    char h[2];
    if (!file.ReadAt(0, h, 2))
        return false;
    ScrambleBytes(h, 2, 0, key);
    const unsigned cmf = static_cast<unsigned char>(h[0]), flg = static_cast<unsigned char>(h[1]);
    const bool preset = flg & 0x20; // a preset dictionary, which no data file has
    return (cmf * 256 + flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) + 8 <= 15 && !preset;
}

} // namespace

void ScrambleBytes(char *data, qint64 size, qint64 offset, const QString &key)
{
    const qsizetype units = key.size();
    if (units == 0 || size <= 0)
        return;
    // The pattern of 2 x units groups is a whole number of 64-bit words.
    const qsizetype length = 8 * units;
    std::vector<unsigned char> pattern(size_t(length), 0);
    for (qsizetype g = 0; g < 2 * units; ++g) {
        const char16_t c = key.at(g % units).unicode();
        pattern[size_t(4 * g)] = static_cast<unsigned char>(c & 0xFF);
        pattern[size_t(4 * g + 1)] = static_cast<unsigned char>(c >> 8);
    }
    qint64 i = 0;
    qsizetype p = qsizetype(offset % length);
    for (; i < size && p % 8 != 0; ++i, p = (p + 1) % length)
        data[i] = char(data[i] ^ char(pattern[size_t(p)]));
    std::vector<std::uint64_t> words(static_cast<size_t>(units));
    std::memcpy(words.data(), pattern.data(), size_t(length));
    size_t w = size_t(p / 8);
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, data + i, 8);
        x ^= words[w];
        std::memcpy(data + i, &x, 8);
        if (++w == words.size())
            w = 0;
    }
    for (p = qsizetype(w * 8); i < size; ++i, ++p)
        data[i] = char(data[i] ^ char(pattern[size_t(p)]));
}

bool InflateDataFile(const QString &nativePath, const QString &key, TMemoryStream &image, qint64 bound)
{
    TRawFile file;
    if (!file.Open(FileNameBytes(nativePath)) || !HeaderAccepted(file, key))
        return false;
    TOutput out;
    out.Limit = bound < 0 ? std::numeric_limits<qint64>::max() / 4 : bound;
    bool ok = false, over = false;
    try {
        if (file.Size() <= InputCap(out.Limit)) {
            QByteArray in(file.Size(), Qt::Uninitialized);
            AdviseLargePages(in.data(), in.size());
            if (!file.ReadAt(0, in.data(), in.size()))
                return false;
            ScrambleBytes(in.data(), in.size(), 0, key);
            ok = InflateWhole(in, out, over);
        } else {
            ok = InflateFromFile(file, key, out, over);
        }
        if (over)
            return false; // content beyond the bound loads as nothing
        QByteArray content = out.Take();
        if (image.Size() == 0 && image.Position == 0) {
            image.Data = std::move(content);
            image.Position = image.Size();
        } else {
            image.Write(content.constData(), content.size());
        }
        if (ok)
            image.Seek(0);
    } catch (const std::bad_alloc &) {
        // Content beyond the memory there is loads as nothing, and the memory taken for it is given back.
        return false;
    }
    return ok;
}
