/*
 * Routes each request of the local gateway to an answer. Handle turns the transport's request into
 * a call of Reply, which checks the body size, sends /MV/SDA/Go.asp to Go and every other path to
 * Static, and copies the resulting TReply back with a nosniff header. Go picks the page by the a=
 * query item and hands sign-in to the passport, the holdings lists to the holdings data and the
 * update route to TGatewayUpdate. Pages come from the compiled-in resources and may carry {{KEY}}
 * slots that are filled per request. The holdings file is read again only when its time or size
 * changes, and the three list bodies are kept until then.
 */
#include "Gateway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrlQuery>

// Resources of a static library must be registered by name, or the linker drops them.
static void InitGatewayResources() { Q_INIT_RESOURCE(gateway); }

// Used for /js/jquery.min.js until SetJqueryFile names another path; the file is read from disk on
// every request for it.
const QString TGateway::DefaultJquery = QStringLiteral("/usr/share/javascript/jquery/jquery.min.js");

namespace {

// HEAD is answered as GET; the transport sends the head of the answer only.
bool IsGet(const QByteArray &method) { return method == "GET" || method == "HEAD"; }

const QByteArray Html = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray Text = QByteArrayLiteral("text/plain; charset=utf-8");
// The rows are written with \u escapes, so the body is ASCII and reads the same as GBK, the
// code page the client decodes with.
const QByteArray Json = QByteArrayLiteral("application/json; charset=GBK");

// Every error answer goes through here as a plain-text UTF-8 body ending in a newline; for example
// Plain(404, "404 not found") gives the 14-byte body "404 not found\n".
TGateway::TReply Plain(int status, const QString &text)
{
    return {status, Text, (text + u'\n').toUtf8(), {}};
}

TGateway::TReply NotFound() { return Plain(404, QStringLiteral("404 not found")); }

// The Allow header names the methods the route does take, which a 405 answer carries.
TGateway::TReply NotAllowed(const QByteArray &allow)
{
    TGateway::TReply r = Plain(405, QStringLiteral("405 method not allowed"));
    r.Add("Allow", allow);
    return r;
}

// Reads a page compiled in under :/gateway/pages/; a missing name gives an empty array, which
// Static takes as not found for report documents.
QByteArray Resource(const QString &name)
{
    QFile f(QStringLiteral(":/gateway/pages/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces every {{KEY}} of a page in one pass, so a value is never scanned for further keys.
QByteArray Fill(const QByteArray &page, const QHash<QByteArray, QString> &values)
{
    QByteArray out;
    out.reserve(page.size());
    qsizetype at = 0;
    // Example: the page "a{{X}}b{{Z}}c" with X = "{{Z}}" and no Z gives "a{{Z}}b{{Z}}c", because
    // X's value is copied without being searched and the unknown key Z is left as written.
    for (;;) {
        const qsizetype open = page.indexOf("{{", at);
        const qsizetype close = open < 0 ? -1 : page.indexOf("}}", open + 2);
        // An unclosed "{{" or the end of the keys stops the scan, and the rest of the page is
        // copied as it is.
        if (close < 0)
            break;
        const QByteArray key = page.mid(open + 2, close - open - 2);
        out += page.mid(at, open - at);
        out += values.contains(key) ? values.value(key).toUtf8() : page.mid(open, close + 2 - open);
        at = close + 2;
    }
    out += page.mid(at);
    return out;
}

// Form fields of a POST body in application/x-www-form-urlencoded, where "+" stands for a blank.
QString FormValue(const QUrlQuery &form, const QString &key)
{
    // The caller has already turned each "+" into a blank, so full decoding here only undoes
    // percent escapes; for example "a%2Bb" becomes "a+b".
    return form.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

// m_http hands every request to Handle through this lambda, and m_update works from the same root
// as the holdings file.
TGateway::TGateway(const QString &rootDir, QObject *parent)
    : QObject(parent), m_root(rootDir), m_jqueryFile(DefaultJquery),
      m_http([this](const THttpRequest &r) { return Handle(r); }), m_update(rootDir)
{
    InitGatewayResources();
}

// Binds the loopback address only, so only programs on this machine can reach the gateway; on
// failure error receives the transport's reason.
bool TGateway::Listen(quint16 port, QString &error)
{
    return m_http.Listen(QHostAddress::LocalHost, port, error);
}

QString TGateway::HoldingsFile() const
{
    return QDir(m_root).filePath(QStringLiteral("Data/ggcg.json"));
}

THttpResponse TGateway::Handle(const THttpRequest &request)
{
    const QString base = QStringLiteral("http://%1:%2").arg(request.LocalAddress.toString()).arg(request.LocalPort);
    const TReply r = Reply(request.Method, request.Url, request.Value("cookie"), request.Value("content-type"),
                           request.Body, base);
    THttpResponse out;
    out.Status = r.Status;
    out.Type = r.Type;
    // nosniff goes first and is added to every answer; the route's own headers follow it.
    out.Headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    out.Headers.append(r.Headers);
    out.Body = r.Body;
    out.Stream = r.Stream;
    out.StreamSize = r.StreamSize;
    return out;
}

TGateway::TReply TGateway::Reply(const QByteArray &method, const QUrl &url, const QByteArray &cookie,
                                 const QByteArray &contentType, const QByteArray &body, const QString &base)
{
    // The size limit is checked before routing, so it holds for static paths and the update route
    // as well.
    if (body.size() > MaxBody)
        return Plain(413, QStringLiteral("413 request body too large"));
    const QString path = url.path(QUrl::FullyEncoded);
    if (path == u"/MV/SDA/Go.asp")
        return Go(method, url, cookie, contentType, body, base);
    // Static answers by path alone. A found page asked for with any method other than GET or HEAD
    // turns into 405, while an unknown path stays 404 whatever the method.
    TReply r = Static(path);
    if (r.Status == 200 && !IsGet(method))
        return NotAllowed("GET, HEAD");
    return r;
}

TGateway::TReply TGateway::Go(const QByteArray &method, const QUrl &url, const QByteArray &cookie,
                              const QByteArray &contentType, const QByteArray &body, const QString &base)
{
    // A repeated routing item is refused, so the route never depends on which copy is read; for
    // example "?sn=lhb&a=help&a=login" gives 400.
    const QUrlQuery query(url);
    for (const char *key : {"sn", "a", "m", "r", "f"})
        if (query.allQueryItemValues(QString::fromLatin1(key)).size() > 1)
            return Plain(400, QStringLiteral("400 the query item %1= is given more than once").arg(QLatin1String(key)));
    // Any sn other than lhb, a missing one included, answers 404 as an unknown path does.
    if (query.queryItemValue(QStringLiteral("sn"), QUrl::FullyDecoded) != u"lhb")
        return NotFound();
    const QString a = query.queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded);
    // Sign-in is routed before the GET check because it also takes POST.
    if (a == u"login")
        return Login(method, cookie, contentType, body);
    if (a != u"report" && a != u"help" && a != u"ggcg" && a != u"update")
        return NotFound();
    if (!IsGet(method))
        return NotAllowed("GET, HEAD");
    // An f= item, even an empty one, asks for a file; without it the signed manifest is sent.
    if (a == u"update")
        return query.hasQueryItem(QStringLiteral("f"))
            ? UpdateFile(query.queryItemValue(QStringLiteral("f"), QUrl::FullyDecoded))
            : UpdateManifest();
    if (a == u"ggcg")
        return Ggcg(query.queryItemValue(QStringLiteral("m"), QUrl::FullyDecoded),
                    query.queryItemValue(QStringLiteral("r"), QUrl::FullyDecoded));
    if (a == u"help")
        return {200, Html, Resource(QStringLiteral("help.html")), {}};
    // The report page is filled with base, so its links point at the address the client reached.
    return {200, Html, Fill(Resource(QStringLiteral("report.html")), {{"BASE", base}}), {}};
}

TGateway::TReply TGateway::Login(const QByteArray &method, const QByteArray &cookie, const QByteArray &contentType,
                                 const QByteArray &body)
{
    // Both page lambdas escape the user name and any message before filling, and forbid caching,
    // because the pages show who is signed in.
    auto formPage = [](int status, const QString &message, const QString &user) {
        const QString note = message.isEmpty() ? QString()
                                               : QStringLiteral("<p class=\"error\">%1</p>").arg(message.toHtmlEscaped());
        TReply r{status, Html, Fill(Resource(QStringLiteral("login.html")),
                                    {{"MESSAGE", note}, {"USER", user.toHtmlEscaped()}}), {}};
        r.Add("Cache-Control", "no-store");
        return r;
    };
    auto accountPage = [](const QString &user) {
        TReply r{200, Html, Fill(Resource(QStringLiteral("account.html")), {{"USER", user.toHtmlEscaped()}}), {}};
        r.Add("Cache-Control", "no-store");
        return r;
    };
    // A GET shows the account of the user the cookie belongs to, or an empty form when the cookie
    // names no signed-in user.
    if (IsGet(method)) {
        const QString user = m_passport.UserOf(cookie);
        return user.isEmpty() ? formPage(200, QString(), QString()) : accountPage(user);
    }
    if (method != "POST")
        return NotAllowed("GET, HEAD, POST");
    // Only the media type counts: "Application/x-www-form-urlencoded; charset=UTF-8" is cut at the
    // ";", trimmed and lowered, so it passes.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type != "application/x-www-form-urlencoded")
        return Plain(415, QStringLiteral("415 the sign-in form is sent as application/x-www-form-urlencoded"));
    // QUrlQuery leaves "+" alone, so it is turned into a blank first, while a real plus arrives as
    // %2B and survives; for example "user=a+b&pass=x%2By" gives user "a b" and pass "x+y".
    const QUrlQuery form(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
    // Sign-out ends the session of the cookie's token, expires the cookie with Max-Age=0 and shows
    // the empty form.
    if (FormValue(form, QStringLiteral("action")) == u"logout") {
        m_passport.SignOut(TGatewayPassport::TokenOf(cookie));
        TReply r = formPage(200, QString(), QString());
        r.Add("Set-Cookie", TGatewayPassport::CookieName + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
        return r;
    }
    const QString user = FormValue(form, QStringLiteral("user")).trimmed();
    const QString pass = FormValue(form, QStringLiteral("pass"));
    // CheckUser's message takes precedence over the missing-password one; the form is shown again
    // with status 400 and the typed name cut to MaxUserLength.
    QString problem = TGatewayPassport::CheckUser(user);
    if (problem.isEmpty() && pass.isEmpty())
        problem = QStringLiteral("请输入密码。");
    if (!problem.isEmpty())
        return formPage(400, problem, user.left(TGatewayPassport::MaxUserLength));
    // Success issues a new token in a session cookie that covers the whole site and is not
    // readable by scripts.
    const QByteArray token = m_passport.SignIn(user);
    TReply r = accountPage(user);
    r.Add("Set-Cookie", TGatewayPassport::CookieName + '=' + token + "; Path=/; HttpOnly; SameSite=Lax");
    return r;
}

bool TGateway::LoadHoldings(QString &error)
{
    const QFileInfo info(HoldingsFile());
    // A missing file clears the loaded flag, so the next call reads the file anew even if it comes
    // back with the old time and size.
    if (!info.isFile()) {
        m_holdingsLoaded = false;
        error = QStringLiteral("the holdings data file %1 is missing").arg(QDir::toNativeSeparators(info.filePath()));
        return false;
    }
    // The file is read again only when it changed, as lhb-demo may rewrite it while the gateway runs.
    if (m_holdingsLoaded && info.lastModified() == m_holdingsTime && info.size() == m_holdingsSize)
        return true;
    // Each failure below also clears the flag, so the next request tries the file again instead of
    // trusting the last time and size.
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) {
        m_holdingsLoaded = false;
        error = QStringLiteral("cannot read %1: %2").arg(info.filePath(), f.errorString());
        return false;
    }
    QString why;
    if (!m_holdings.Load(f.readAll(), why)) {
        m_holdingsLoaded = false;
        error = QStringLiteral("the holdings data file %1 is not valid: %2").arg(info.filePath(), why);
        return false;
    }
    if (m_holdings.Skipped() > 0)
        QTextStream(stderr) << "mv-gateway: " << info.filePath() << ": skipped " << m_holdings.Skipped()
                            << " invalid entries\n";
    m_holdingsLoaded = true;
    // The cached list bodies belong to the old data; once emptied, each is made again on its next
    // request.
    for (QByteArray &body : m_holdingsBodies)
        body.clear();
    // Time and size are stored only after a good load, so they describe the data last loaded into
    // m_holdings.
    m_holdingsTime = info.lastModified();
    m_holdingsSize = info.size();
    return true;
}

TGateway::TReply TGateway::Ggcg(const QString &m, const QString &r)
{
    // m and r choose the list together. Both empty give the changes, m=1 with r=desc the net
    // buying ranking and m=1 with r=asc the net selling ranking; for example m=1 alone gives 400.
    enum { Changes, NetBuying, NetSelling } list;
    if (m.isEmpty() && r.isEmpty())
        list = Changes;
    else if (m == u"1" && r == u"desc")
        list = NetBuying;
    else if (m == u"1" && r == u"asc")
        list = NetSelling;
    else
        return Plain(400, QStringLiteral("400 unknown holdings list m=%1&r=%2").arg(m, r));
    // A missing, unreadable or invalid file gives 503 with the reason, which is also printed on
    // stderr.
    QString error;
    if (!LoadHoldings(error)) {
        QTextStream(stderr) << "mv-gateway: " << error << "\n";
        return Plain(503, QStringLiteral("503 ") + error);
    }
    // Each list is made once per version of the data file.
    QByteArray &body = m_holdingsBodies[list];
    // list indexes m_holdingsBodies directly (Changes 0, NetBuying 1, NetSelling 2), which is why
    // the array has three entries; RankingRows gets true for the net buying order.
    if (body.isEmpty())
        body = TGatewayHoldings::ResponseBody(list == Changes ? m_holdings.ChangeRows()
                                                              : m_holdings.RankingRows(list == NetBuying));
    TReply reply{200, Json, body, {}};
    reply.Add("Cache-Control", "no-store");
    return reply;
}

TGateway::TReply TGateway::UpdateManifest()
{
    // Unreadable files do not stop the manifest: each is reported on stderr and the rest is
    // offered.
    QStringList warnings;
    const TUpdateManifest &m = m_update.Manifest(warnings);
    for (const QString &w : std::as_const(warnings))
        QTextStream(stderr) << "mv-gateway: " << w << "\n";
    // With nothing to offer the route stays absent, so a download program does not take it for "up to date".
    if (m.Files.isEmpty() && m.Programs.isEmpty())
        return Plain(404, QStringLiteral("404 no data set or program copies to offer"));
    // Envelope signs the same manifest; an empty result means that no signing key is set.
    const QByteArray envelope = m_update.Envelope(warnings);
    if (envelope.isEmpty())
        return Plain(503, QStringLiteral("503 the gateway has no key to sign the update manifest with (mv-gateway --key FILE)"));
    TReply r{200, QByteArrayLiteral("application/json; charset=utf-8"), envelope, {}};
    r.Add("Cache-Control", "no-store");
    return r;
}

TGateway::TReply TGateway::UpdateFile(const QString &path)
{
    // The file is streamed as the client reads it; its size is the open file's, so a file replaced
    // meanwhile is sent whole as it was, and the client checks it against the manifest.
    const QSharedPointer<QFile> f = m_update.Open(path);
    if (!f)
        return NotFound();
    // Body stays empty, and the transport sends StreamSize bytes from Stream instead.
    TReply r{200, QByteArrayLiteral("application/octet-stream"), {}, {}};
    r.Stream = f;
    r.StreamSize = f->size();
    r.Add("Cache-Control", "no-store");
    return r;
}

TGateway::TReply TGateway::Static(const QString &path)
{
    // jQuery comes from the system's file, read whole on each request, and not from the resources.
    if (path == u"/js/jquery.min.js") {
        QFile f(m_jqueryFile);
        if (!f.open(QIODevice::ReadOnly))
            return Plain(404, QStringLiteral("404 jQuery is not installed at %1 (package libjs-jquery)").arg(m_jqueryFile));
        return {200, QByteArrayLiteral("application/javascript; charset=utf-8"), f.readAll(), {}};
    }
    // The product's web site address (the client's msg.exist names it) is the gateway's root.
    if (path == u"/")
        return {200, Html, Resource(QStringLiteral("home.html")), {}};
    if (path == u"/MV/SDA/css/mv.css")
        return {200, QByteArrayLiteral("text/css; charset=utf-8"), Resource(QStringLiteral("mv.css")), {}};
    if (path == u"/MV/SDA/notice.html")
        return {200, Html, Resource(QStringLiteral("notice.html")), {}};
    // Report documents: plain names only, so no path can reach outside the documents.
    static const QRegularExpression document(QStringLiteral("^/MV/SDA/Report/([A-Za-z0-9_-]{1,64}\\.html)$"));
    // For example "/MV/SDA/Report/a-1.html" reads "report/a-1.html", while
    // "/MV/SDA/Report/../x.html" or a name of 65 characters does not match and gives 404.
    const QRegularExpressionMatch match = document.match(path);
    if (match.hasMatch()) {
        const QByteArray page = Resource(QStringLiteral("report/") + match.captured(1));
        // A matching name with no such resource falls through to 404.
        if (!page.isEmpty())
            return {200, Html, page, {}};
    }
    return NotFound();
}
