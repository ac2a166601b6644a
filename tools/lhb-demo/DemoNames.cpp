/*
 * Draws the demo's stocks and seats with unique codes and names from fixed lists of name parts,
 * and provides the name and position lists used for the executives' holdings. MakeStocks puts
 * three index codes first, then draws six-digit codes until count is reached, giving each stock a
 * market, a possible late start and sometimes no bar file. MakeSeats draws seat names until count
 * are distinct, putting the institutional name at index 3, the seat MakeRecords treats as the
 * institution, and one over-long name at index 11.
 */
#include "DemoNames.h"

#include "data/Stock.h"

#include <set>

namespace {

// Name parts: a stock name is usually one head followed by one tail.
const std::vector<QString> NameHeads = {
    QStringLiteral("平安"), QStringLiteral("万科"), QStringLiteral("浦发"), QStringLiteral("招商"), QStringLiteral("中信"),
    QStringLiteral("华夏"), QStringLiteral("东方"), QStringLiteral("长江"), QStringLiteral("国电"), QStringLiteral("宝钢"),
    QStringLiteral("海螺"), QStringLiteral("恒瑞"), QStringLiteral("格力"), QStringLiteral("美的"), QStringLiteral("五粮"),
    QStringLiteral("紫金"), QStringLiteral("三一"), QStringLiteral("福耀"), QStringLiteral("华润"), QStringLiteral("金山"),
    QStringLiteral("天齐"), QStringLiteral("赣锋"), QStringLiteral("北方"), QStringLiteral("南方"), QStringLiteral("西部"),
    QStringLiteral("中科"), QStringLiteral("海康"), QStringLiteral("大华"), QStringLiteral("浙江"), QStringLiteral("江苏"),
    QStringLiteral("山东"), QStringLiteral("四川"), QStringLiteral("湖南"), QStringLiteral("广东"), QStringLiteral("重庆"),
    QStringLiteral("新华"), QStringLiteral("光明"), QStringLiteral("永辉"), QStringLiteral("东华"), QStringLiteral("中天"),
};
const std::vector<QString> NameTails = {
    QStringLiteral("银行"), QStringLiteral("科技"), QStringLiteral("股份"), QStringLiteral("电子"), QStringLiteral("药业"),
    QStringLiteral("能源"), QStringLiteral("地产"), QStringLiteral("证券"), QStringLiteral("实业"), QStringLiteral("控股"),
    QStringLiteral("电气"), QStringLiteral("材料"), QStringLiteral("化工"), QStringLiteral("机械"), QStringLiteral("传媒"),
    QStringLiteral("汽车"), QStringLiteral("通信"), QStringLiteral("医疗"), QStringLiteral("食品"), QStringLiteral("环保"),
    QStringLiteral("重工"), QStringLiteral("矿业"), QStringLiteral("航空"), QStringLiteral("物流"), QStringLiteral("软件"),
};
// A seat name joins a broker, a company form, a city and a road from these lists.
const std::vector<QString> Brokers = {
    QStringLiteral("中信证券"), QStringLiteral("国泰君安证券"), QStringLiteral("华泰证券"), QStringLiteral("招商证券"),
    QStringLiteral("光大证券"), QStringLiteral("中国银河证券"), QStringLiteral("海通证券"), QStringLiteral("申万宏源证券"),
    QStringLiteral("东方财富证券"), QStringLiteral("广发证券"), QStringLiteral("国信证券"), QStringLiteral("平安证券"),
    QStringLiteral("兴业证券"), QStringLiteral("财通证券"), QStringLiteral("中国中金财富证券"), QStringLiteral("方正证券"),
    QStringLiteral("长江证券"), QStringLiteral("安信证券"), QStringLiteral("东吴证券"), QStringLiteral("华鑫证券"),
    QStringLiteral("浙商证券"), QStringLiteral("国金证券"), QStringLiteral("湘财证券"), QStringLiteral("开源证券"),
};
const std::vector<QString> Cities = {
    QStringLiteral("上海"), QStringLiteral("深圳"), QStringLiteral("北京"), QStringLiteral("杭州"), QStringLiteral("宁波"),
    QStringLiteral("南京"), QStringLiteral("成都"), QStringLiteral("武汉"), QStringLiteral("西安"), QStringLiteral("厦门"),
    QStringLiteral("福州"), QStringLiteral("温州"), QStringLiteral("绍兴"), QStringLiteral("佛山"), QStringLiteral("广州"),
    QStringLiteral("长沙"), QStringLiteral("重庆"), QStringLiteral("天津"), QStringLiteral("拉萨"), QStringLiteral("苏州"),
};
const std::vector<QString> Roads = {
    QStringLiteral("溧阳路"), QStringLiteral("淮海中路"), QStringLiteral("金田路"), QStringLiteral("建国门外大街"),
    QStringLiteral("解放南路"), QStringLiteral("人民中路"), QStringLiteral("深南大道"), QStringLiteral("益田路"),
    QStringLiteral("体育西路"), QStringLiteral("中山北路"), QStringLiteral("江东北路"), QStringLiteral("延安西路"),
    QStringLiteral("团结路"), QStringLiteral("东环路"), QStringLiteral("北京西路"), QStringLiteral("新华路"),
    QStringLiteral("长江路"), QStringLiteral("黄河路"), QStringLiteral("湖滨路"), QStringLiteral("滨江大道"),
    QStringLiteral("世纪大道"), QStringLiteral("天府大道"), QStringLiteral("五一路"), QStringLiteral("曙光路"),
    QStringLiteral("环市东路"), QStringLiteral("文三路"), QStringLiteral("庆春路"), QStringLiteral("中华路"),
    QStringLiteral("南京东路"), QStringLiteral("福华一路"),
};

} // namespace

// The seat name MakeSeats places at index 3.
const QString Institution = QStringLiteral("机构专用");

std::vector<TDemoStock> MakeStocks(TRandom &rnd, int count, int dayCount)
{
    std::vector<TDemoStock> stocks;
    std::set<QString> codes, names;
    // Records every code and name so later draws can reject duplicates.
    auto add = [&](const QString &code, const QString &name, bool index) {
        TDemoStock s;
        s.code = code;
        s.name = name;
        s.market = TStock::MarketOf(code);
        s.index = index;
        codes.insert(code);
        names.insert(name);
        stocks.push_back(s);
    };
    // The three index codes take indexes 0 to 2; the walk gives them bars but never lists them.
    add(QStringLiteral("1A0001"), QStringLiteral("上证指数"), true);
    add(QStringLiteral("1A0002"), QStringLiteral("Ａ股指数"), true);
    add(QStringLiteral("2A01"), QStringLiteral("深证成指"), true);
    const std::vector<QString> shHeads = {QStringLiteral("600"), QStringLiteral("601"), QStringLiteral("603")};
    const std::vector<QString> szHeads = {QStringLiteral("000"), QStringLiteral("002"), QStringLiteral("300")};
    const std::vector<QString> otherHeads = {QStringLiteral("688"), QStringLiteral("830")};
    while (int(stocks.size()) < count) {
        const double u = rnd.Unit();
        // About 47 percent of codes get a 600, 601 or 603 head, 50 percent a 000, 002 or 300 head,
        // and 3 percent a 688 or 830 head.
        const std::vector<QString> &heads = u < 0.47 ? shHeads : u < 0.97 ? szHeads : otherHeads;
        // A head plus a zero-padded three-digit number, e.g. 600 and 7 give 600007; a code already
        // drawn is thrown away and the loop draws again.
        const QString code = rnd.Pick(heads) + QStringLiteral("%1").arg(rnd.Int(0, 999), 3, 10, QChar(u'0'));
        if (codes.count(code))
            continue;
        // Names are drawn until one is new; a few are shorter or carry the *ST mark of a troubled stock.
        QString name;
        // Stops at the first name not yet used, or after 50 tries, when the last drawn name is
        // kept even if it repeats.
        for (int tries = 0; tries < 50 && (name.isEmpty() || names.count(name)); ++tries) {
            const double kind = rnd.Unit();
            // About 2 percent are a head with the *ST mark, 10 percent the first character of a
            // head plus a tail, and the rest a full head plus a tail.
            name = kind < 0.02 ? QStringLiteral("*ST") + rnd.Pick(NameHeads)
                : kind < 0.12  ? rnd.Pick(NameHeads).left(1) + rnd.Pick(NameTails)
                               : rnd.Pick(NameHeads) + rnd.Pick(NameTails);
        }
        add(code, name, false);
        TDemoStock &s = stocks.back();
        // About 1.5 percent of stocks get no bar file, and 10 percent start late, on a day from 1
        // to dayCount - 20 (at least 1): with 520 days, no later than day 500, which leaves at
        // least 20 days of bars.
        s.hasBars = !rnd.Chance(0.015);
        s.startDay = rnd.Chance(0.1) ? rnd.Int(1, std::max(1, dayCount - 20)) : 0;
    }
    // A listed stock whose name has a trailing blank and one whose code is neither market's is kept as drawn.
    stocks[3].name += QStringLiteral(" ");
    return stocks;
}

std::vector<QString> MakeSeats(TRandom &rnd, int count)
{
    std::vector<QString> seats;
    std::set<QString> seen;
    // Only names not seen before are added, so the loop runs until count distinct names exist.
    auto add = [&](const QString &s) {
        if (seen.insert(s).second)
            seats.push_back(s);
    };
    while (int(seats.size()) < count) {
        // Checked before each draw, so the institutional name takes index 3, the seat MakeRecords
        // draws as the institution.
        if (seats.size() == 3)
            add(Institution);
        // Unlike at index 3, continue skips the random draw, so this pass adds only the long name.
        if (seats.size() == 11) {
            // One name that fills the whole 64-byte field, without a closing NUL.
            add(QStringLiteral("中国国际金融股份有限公司上海分公司黄浦区中山东二路第一证券营业部"));
            continue;
        }
        const QString broker = rnd.Pick(Brokers);
        const QString company = rnd.Chance(0.5) ? QStringLiteral("股份有限公司") : QStringLiteral("有限责任公司");
        QString name = broker + company + rnd.Pick(Cities) + rnd.Pick(Roads) + QStringLiteral("证券营业部");
        // One name in a hundred gets two trailing blanks, so the same parts can still give two
        // distinct seats.
        if (rnd.Chance(0.01))
            name += QStringLiteral("  ");
        add(name);
    }
    return seats;
}

const std::vector<QString> Surnames = {
    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈"),
    QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"), QStringLiteral("吴"), QStringLiteral("周"),
    QStringLiteral("徐"), QStringLiteral("孙"), QStringLiteral("马"), QStringLiteral("朱"), QStringLiteral("胡"),
    QStringLiteral("郭"), QStringLiteral("何"), QStringLiteral("高"), QStringLiteral("林"), QStringLiteral("罗"),
    QStringLiteral("郑"), QStringLiteral("梁"), QStringLiteral("谢"), QStringLiteral("宋"), QStringLiteral("唐"),
    QStringLiteral("许"), QStringLiteral("韩"), QStringLiteral("冯"), QStringLiteral("邓"), QStringLiteral("曹"),
    QStringLiteral("彭"), QStringLiteral("曾"), QStringLiteral("肖"), QStringLiteral("田"), QStringLiteral("董"),
    QStringLiteral("潘"), QStringLiteral("蒋"), QStringLiteral("蔡"), QStringLiteral("叶"), QStringLiteral("欧阳"),
};
// Local to this file and reached only through PersonName.
static const std::vector<QString> GivenNames = {
    QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("敏"), QStringLiteral("静"), QStringLiteral("强"),
    QStringLiteral("磊"), QStringLiteral("军"), QStringLiteral("勇"), QStringLiteral("杰"), QStringLiteral("涛"),
    QStringLiteral("建华"), QStringLiteral("志强"), QStringLiteral("海燕"), QStringLiteral("晓东"), QStringLiteral("国庆"),
    QStringLiteral("立新"), QStringLiteral("红梅"), QStringLiteral("文博"), QStringLiteral("永刚"), QStringLiteral("秀英"),
    QStringLiteral("玉兰"), QStringLiteral("振华"), QStringLiteral("德明"), QStringLiteral("丽华"), QStringLiteral("建国"),
    QStringLiteral("卫东"), QStringLiteral("春生"), QStringLiteral("思远"), QStringLiteral("子涵"), QStringLiteral("雨欣"),
};
const std::vector<QString> Positions = {
    QStringLiteral("董事长"), QStringLiteral("总经理"), QStringLiteral("副总经理"), QStringLiteral("董事"),
    QStringLiteral("监事"), QStringLiteral("监事会主席"), QStringLiteral("财务总监"), QStringLiteral("董事会秘书"),
    QStringLiteral("职工监事"), QStringLiteral("副董事长"), QStringLiteral("董事,总经理"),
};

QString PersonName(TRandom &rnd, const QString &surname)
{
    // The caller chooses the surname; only the given name is drawn here.
    return surname + rnd.Pick(GivenNames);
}
