#include "Json.h"

#include "MV_Pub.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

TMVJson Json;

// Bounds of a settings file, far above what any settings tree needs (a watch list of every seat of a
// market is some ten thousand numbers), so that no file costs more than a few tens of MB to load:
// the JSON text LoadJson inflates (a first value that ends within it loads; a zlib bomb stops there),
// the bytes it reads of the file, and the values and the members of one object the parser builds
// (an object's members are looked up one by one as they are added, so their number is kept small).
static constexpr qint64 MaxSettingsText = qint64(4) << 20;
static constexpr qint64 MaxSettingsFile = 2 * MaxSettingsText;
static constexpr std::size_t MaxSettingsValues = std::size_t(1) << 17;
static constexpr std::size_t MaxSettingsDepth = 512;

std::string ToUtf8(const QString &s)
{
    return s.toStdString();
}

QString FromUtf8(const std::string &s)
{
    return QString::fromStdString(s);
}

namespace JsonPath {

const JsonValue *Find(const JsonValue &tree, const QString &path)
{
    const JsonValue *cur = &tree;
    for (const QString &key : path.split(u'.')) {
        if (cur->is_object()) {
            const auto it = cur->find(ToUtf8(key));
            if (it == cur->end())
                return nullptr;
            cur = &*it;
        } else if (cur->is_array()) {
            bool ok = false;
            const qlonglong idx = key.toLongLong(&ok);
            if (!ok || idx < 0 || idx >= qlonglong(cur->size()))
                return nullptr;
            cur = &(*cur)[size_t(idx)];
        } else {
            return nullptr;
        }
    }
    return cur;
}

QString ValueText(const JsonValue &v)
{
    if (v.is_string())
        return FromUtf8(v.get_ref<const std::string &>());
    if (v.is_number_unsigned())
        return QString::number(v.get<quint64>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number_float())
        return QString::number(v.get<double>(), 'g', QLocale::FloatingPointShortest);
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

qint64 ValueInt(const JsonValue &v)
{
    if (v.is_number_unsigned()) {
        const quint64 n = v.get<quint64>();
        return n <= quint64(std::numeric_limits<qint64>::max()) ? qint64(n) : 0; // beyond 64-bit signed: none
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        // Default rounding mode: halves go to the even neighbour.
        const double d = std::nearbyint(v.get<double>());
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return 0; // NaN, infinite or beyond 64-bit signed
        return qint64(d);
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        bool ok = false;
        const qlonglong n = FromUtf8(v.get_ref<const std::string &>()).toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

QString Text(const JsonValue &tree, const QString &path)
{
    const JsonValue *v = Find(tree, path);
    return v ? ValueText(*v) : QString();
}

qint64 Int(const JsonValue &tree, const QString &path)
{
    const JsonValue *v = Find(tree, path);
    return v ? ValueInt(*v) : 0;
}

bool Bool(const JsonValue &tree, const QString &path)
{
    const JsonValue *v = Find(tree, path);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0.0;
    if (v->is_string())
        return !v->get_ref<const std::string &>().empty();
    return v->is_object() || v->is_array();
}

double Float(const JsonValue &tree, const QString &path)
{
    const JsonValue *v = Find(tree, path);
    if (!v)
        return 0.0;
    if (v->is_number())
        return v->get<double>();
    if (v->is_boolean())
        return v->get<bool>() ? 1.0 : 0.0;
    if (v->is_string()) {
        bool ok = false;
        const double d = FromUtf8(v->get_ref<const std::string &>()).toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

JsonValue Probe(const JsonValue &tree, const QString &path)
{
    const JsonValue *v = Find(tree, path);
    return v ? *v : JsonValue();
}

void Write(JsonValue &tree, const QString &path, JsonValue value)
{
    if (path.isEmpty() || !tree.is_object())
        return;
    const QStringList keys = path.split(u'.');
    JsonValue *cur = &tree;
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        JsonValue &next = (*cur)[ToUtf8(keys.at(i))];
        if (!next.is_object())
            next = JsonValue::object();
        cur = &next;
    }
    (*cur)[ToUtf8(keys.last())] = std::move(value);
}

} // namespace JsonPath

namespace {

constexpr std::size_t MaxObjectMembers = 1024;

// The library's DOM builder behind three guards: the nesting depth (writing, copying and destroying a
// tree recurse once per level and would exhaust the stack), the number of values, and the members of
// one object (each added key is compared with every earlier one: time grows with their square).
class TBoundedSax
{
public:
    TBoundedSax(JsonValue &result, std::size_t maxDepth, std::size_t maxValues)
        : m_dom(result, false), m_maxDepth(maxDepth), m_maxValues(maxValues) {}

    bool null() { return Count() && m_dom.null(); }
    bool boolean(bool b) { return Count() && m_dom.boolean(b); }
    bool number_integer(JsonValue::number_integer_t n) { return Count() && m_dom.number_integer(n); }
    bool number_unsigned(JsonValue::number_unsigned_t n) { return Count() && m_dom.number_unsigned(n); }
    bool number_float(JsonValue::number_float_t d, const JsonValue::string_t &s) { return Count() && m_dom.number_float(d, s); }
    bool string(JsonValue::string_t &s) { return Count() && m_dom.string(s); }
    bool binary(JsonValue::binary_t &b) { return Count() && m_dom.binary(b); }
    bool key(JsonValue::string_t &k) { return ++m_members.back() <= MaxObjectMembers && m_dom.key(k); }
    bool start_object(std::size_t n)
    {
        m_members.push_back(0);
        return Count() && ++m_depth <= m_maxDepth && m_dom.start_object(n);
    }
    bool end_object()
    {
        m_members.pop_back();
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n)
    {
        m_members.push_back(0);
        return Count() && ++m_depth <= m_maxDepth && m_dom.start_array(n);
    }
    bool end_array()
    {
        m_members.pop_back();
        --m_depth;
        return m_dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t pos, const std::string &token, const Exception &ex)
    {
        return m_dom.parse_error(pos, token, ex);
    }
    bool is_errored() const { return m_dom.is_errored(); }

private:
    bool Count() { return ++m_values <= m_maxValues; }

    nlohmann::detail::json_sax_dom_parser<JsonValue> m_dom;
    std::size_t m_maxDepth;
    std::size_t m_maxValues;
    std::size_t m_values = 0;
    std::size_t m_depth = 0;
    std::vector<std::size_t> m_members; // keys so far of each open object (and 0 for each open array)
};

} // namespace

bool ParseFirstJsonValue(const std::string &text, JsonValue &out, std::size_t maxDepth, std::size_t maxValues)
{
    JsonValue result;
    TBoundedSax sax(result, maxDepth, maxValues);
    bool ok = false;
    try {
        // Non-strict: the first complete value is taken and whatever follows it is ignored.
        ok = JsonValue::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, false);
    } catch (...) {
        ok = false;
    }
    if (!ok || sax.is_errored())
        return false;
    out = std::move(result);
    return true;
}

// The first maxBytes bytes of a file (all of a shorter one): what lies beyond them can belong to no
// settings tree that loads.
static bool ReadFileStart(const QString &nativePath, qint64 maxBytes, QByteArray &out)
{
    QFile f(nativePath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.read(maxBytes);
    return f.error() == QFileDevice::NoError;
}

bool TMVJson::ParseLenient(const QByteArray &bytes, JsonValue &out)
{
    std::string text;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QStringDecoder utf16(QStringConverter::Utf16LE);
        const QString s = utf16(QByteArrayView(bytes).sliced(2));
        text = s.toStdString();
    } else {
        // One byte is one character: no UTF-8 decoding. The characters go straight into UTF-8.
        qsizetype high = 0;
        for (char c : bytes)
            high += uchar(c) >= 0x80;
        text.reserve(size_t(bytes.size() + high));
        for (char c : bytes) {
            const uchar u = uchar(c);
            if (u < 0x80) {
                text += c;
            } else {
                text += char(0xC0 | (u >> 6));
                text += char(0x80 | (u & 0x3F));
            }
        }
    }
    return ParseFirstJsonValue(text, out, MaxSettingsDepth, MaxSettingsValues);
}

QByteArray TMVJson::Serialise(const JsonValue &tree, bool compact)
{
    const std::string s = tree.dump(compact ? -1 : 2, ' ', true, JsonValue::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

JsonValue TMVJson::LoadJson(const QString &fileName, bool decompress, const QString &key) const
{
    JsonValue value;
    bool parsed = false;
    try {
        QByteArray bytes;
        if (QFile::exists(NativePath(fileName)) && ReadFileStart(NativePath(fileName), MaxSettingsFile, bytes)) {
            TMemoryStream data(bytes);
            if (!key.isEmpty())
                Pub.Scramble(data, key);
            if (decompress) {
                TMemoryStream plain;
                if (Pub.Decompress(data, plain, MaxSettingsText))
                    parsed = ParseLenient(plain.Data, value);
            } else {
                parsed = ParseLenient(data.Data, value);
            }
        }
    } catch (...) {
        parsed = false;
    }
    if (!parsed || !(value.is_object() || value.is_array()))
        return JsonValue::object();
    return value;
}

bool TMVJson::SaveJson(const JsonValue &tree, const QString &fileName, const QString &key, bool compress) const
{
    if (!Pub.EnsureFileDir(fileName))
        return false;
    if (!(tree.is_object() || tree.is_array()))
        return false;
    TMemoryStream out;
    try {
        TMemoryStream text(Serialise(tree, compress));
        if (compress) {
            if (!Pub.Compress(text, out))
                return false;
        } else {
            out = std::move(text);
        }
        if (!key.isEmpty())
            Pub.Scramble(out, key);
    } catch (...) {
        return false;
    }
    // Written beside the old file and renamed over it, so a failed save keeps the previous file whole.
    QSaveFile file(NativePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() alone does not notice a failure of the final flush (a full disk, a size limit) and
    // would put a cut-off file in place, so the flush is checked here first.
    if (file.write(out.Data) != out.Data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TMVJson::SetDefault(JsonValue &tree, const QString &path, const QString &value) const
{
    if (JsonPath::Probe(tree, path).is_null())
        JsonPath::Write(tree, path, ToUtf8(value));
}
