/*
 * Builds the built-in configuration tree and moves the run subtree to and from the settings file,
 * compressed and without a key. A TRunSaver delays that save until a burst of changes has ended.
 * LoadRunSubtree and SaveRunSubtree read the file name from app.run, which BuildDefaultTree puts
 * in the tree, so the tree is built before either is called.
 */
#include "Config.h"

#include "Json.h"

namespace {

// Replaces the whole top-level subtree with an empty object, so any keys left in it from an
// earlier build or load are dropped before the Put calls refill it.
void Obj(TMVJson &json, const char *name)
{
    json.Run[name] = JsonValue::object();
}

// The tree holds std::string, so each value is turned into UTF-8 before it is stored.
void Put(TMVJson &json, const QString &path, const QString &value)
{
    json.Put(path, ToUtf8(value));
}

} // namespace

void BuildDefaultTree(TMVJson &json)
{
    Obj(json, "app");
    Put(json, QStringLiteral("app.caption"), QStringLiteral("Morvane"));
    Put(json, QStringLiteral("app.title"), QStringLiteral("Morvane Client"));
    Put(json, QStringLiteral("app.pass"), QStringLiteral("Kx7Qm2Vt9Lr4Wz8N"));
    Put(json, QStringLiteral("app.ver"), QStringLiteral("1.2.3.12"));
    Put(json, QStringLiteral("app.down"), QStringLiteral(".\\Download.exe"));
    Put(json, QStringLiteral("app.run"), QStringLiteral(".\\Setting\\Run.dat"));

    Obj(json, "data");
    Put(json, QStringLiteral("data.path"), QStringLiteral(".\\Data\\"));
    // Read back from the tree so that every data file below starts with the data path; data.code,
    // for one, becomes that path followed by code.dat.
    const QString data = json.S(QStringLiteral("data.path"));
    Put(json, QStringLiteral("data.sh.day"), data + QStringLiteral("国内股票-上证证券\\day\\"));
    Put(json, QStringLiteral("data.sz.day"), data + QStringLiteral("国内股票-深证证券\\day\\"));
    Put(json, QStringLiteral("data.code"), data + QStringLiteral("code.dat"));
    Put(json, QStringLiteral("data.finance"), data + QStringLiteral("finance.dat"));
    Put(json, QStringLiteral("data.lhb"), data + QStringLiteral("lhb.dat"));
    Put(json, QStringLiteral("data.yyb"), data + QStringLiteral("yyb.dat"));

    Obj(json, "msg");
    Put(json, QStringLiteral("msg.tel"), QStringLiteral(MV_TELEPHONE));
    Put(json, QStringLiteral("msg.url"), QStringLiteral(MV_SITE_URL));
    Put(json, QStringLiteral("msg.developing"), QStringLiteral("功能开发中……"));
    // msg.tel and msg.url must already be in the tree here, since arg reads them back; moving
    // these two lines above them would fill in empty texts.
    Put(json, QStringLiteral("msg.error"), QStringLiteral("发生错误，请与客服联系：%1").arg(json.S(QStringLiteral("msg.tel"))));
    Put(json, QStringLiteral("msg.exist"), QStringLiteral("缺少文件，请重新下载安装！\r\n%1").arg(json.S(QStringLiteral("msg.url"))));
    Put(json, QStringLiteral("msg.search"), QStringLiteral("查找无结果！"));
    Put(json, QStringLiteral("msg.timeout"), QStringLiteral("访问超时，请稍候再试……"));

    Obj(json, "upd");
    Put(json, QStringLiteral("upd.bat"), QStringLiteral(".\\Setting\\Update.bat"));
    Put(json, QStringLiteral("upd.client"), QStringLiteral(".\\Setting\\Client.upd"));
    Put(json, QStringLiteral("upd.down"), QStringLiteral(".\\Setting\\Download.upd"));

    Obj(json, "url");
    // Every later url is url.go with an action appended; url.ggcg keeps its two %s for the caller
    // to fill.
    Put(json, QStringLiteral("url.go"), QStringLiteral("http://%1/MV/SDA/Go.asp?sn=lhb").arg(QStringLiteral(MV_GATEWAY_HOST)));
    const QString go = json.S(QStringLiteral("url.go"));
    Put(json, QStringLiteral("url.help"), go + QStringLiteral("&a=help"));
    Put(json, QStringLiteral("url.login"), go + QStringLiteral("&a=login"));
    Put(json, QStringLiteral("url.ggcg"), go + QStringLiteral("&a=ggcg&m=%s&r=%s"));
    Put(json, QStringLiteral("url.report"), go + QStringLiteral("&a=report"));
    Put(json, QStringLiteral("url.update"), go + QStringLiteral("&a=update"));
}

void LoadRunSubtree(TMVJson &json)
{
    // LoadJson gives an empty object when the file is missing, unreadable, too large or not JSON,
    // so a first run starts from the defaults below.
    JsonValue loaded = json.LoadJson(json.S(QStringLiteral("app.run")), true, QString());
    // Only an object can hold the window size and the seat window's settings; an array in the
    // file would leave the window 0 by 0, so it counts as an empty run subtree.
    if (!loaded.is_object())
        loaded = JsonValue::object();
    json.Run["run"] = std::move(loaded);
    // Taken after the move, so the defaults are written into the tree itself.
    JsonValue &run = json.Run["run"];
    // SetDefault writes only where the path is missing or null, so sizes saved by an earlier run
    // are kept; the defaults are stored as strings.
    json.SetDefault(run, QStringLiteral("form.height"), QStringLiteral("700"));
    json.SetDefault(run, QStringLiteral("form.width"), QStringLiteral("1000"));
}

bool SaveRunSubtree(const TMVJson &json)
{
    const JsonValue *run = json.O(QStringLiteral("run"));
    if (!run)
        return false;
    // Compressed with no key, the same form LoadRunSubtree reads.
    return json.SaveJson(*run, json.S(QStringLiteral("app.run")), QString(), true);
}

TRunSaver *TRunSaver::s_current = nullptr;

TRunSaver::TRunSaver(const TMVJson &json) : m_json(json)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(Delay);
    QObject::connect(&m_timer, &QTimer::timeout, [this]() { SaveRunSubtree(m_json); });
    // The newest saver becomes the one Changed and Pending reach, replacing any earlier one.
    s_current = this;
}

TRunSaver::~TRunSaver()
{
    // Only the current saver clears the pointer, so destroying a saver that was already replaced
    // leaves the newer one reachable.
    if (s_current == this)
        s_current = nullptr;
}

void TRunSaver::Changed()
{
    // Restarting the single-shot timer puts the save off again; three changes 100 ms apart give
    // one save, 500 ms after the first.
    if (s_current)
        s_current->m_timer.start(); // restarted by every change of a burst
}

bool TRunSaver::Pending()
{
    return s_current && s_current->m_timer.isActive();
}
