// The tables' texts decoded once for all rows of a computation, and kept while the tables are unchanged.
#include "Stock.h"

#include "data/RecordGroups.h"
#include "text/Gbk.h"

#include <cstring>

quint64 TStock::Generation(TMadeFrom &from, const QByteArray &image)
{
    if (from.Generation == 0 || from.Image.size() != image.size()
        || std::memcmp(from.Image.constData(), image.constData(), size_t(image.size())) != 0) {
        from.Image = QByteArray(image.constData(), image.size()); // a copy, not a share of the image
        static quint64 generations = 0;
        from.Generation = ++generations;
    }
    return from.Generation;
}

const std::vector<QString> &TStock::CodeTexts() const
{
    const quint64 table = Generation(m_codeTable, Code.Data);
    if (m_codeTextsMade != table) {
        const int n = CodeCount();
        m_codeTexts.resize(size_t(n));
        m_nameTexts.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            m_codeTexts[size_t(c)] = CodeText(c);
            m_nameTexts[size_t(c)] = NameText(c);
        }
        m_codeTextsMade = table;
    }
    return m_codeTexts;
}

const std::vector<QString> &TStock::NameTexts() const
{
    CodeTexts();
    return m_nameTexts;
}

const std::vector<QString> &TStock::YybNames() const
{
    const quint64 table = Generation(m_yybTable, Yyb.Data);
    if (m_yybNamesMade != table) {
        const int n = YybCount();
        m_yybNames.resize(size_t(n));
        for (int y = 0; y < n; ++y)
            m_yybNames[size_t(y)] = YybName(y);
        m_yybNamesMade = table;
    }
    return m_yybNames;
}

const TRecordGroups *TStock::Grouped(TGrouping &g, int keys, bool bySeat) const
{
    // While the share is held, the block cannot be freed and used for another image at the same address.
    const bool same = g.Image.constData() == Lhb.Data.constData() && g.Image.size() == Lhb.Data.size() && g.Keys == keys;
    if (!same) {
        g.Image = Lhb.Data; // shared, not copied
        g.Keys = keys;
        g.Requests = 0;
        g.Groups.reset();
    }
    if (!g.Groups && ++g.Requests >= 2 && LhbCount() > 0) {
        g.Groups = std::make_shared<TRecordGroups>();
        const TLhbRecord *recs = LhbRecords();
        if (bySeat)
            g.Groups->Build(LhbCount(), keys, [recs](int i) { return recs[i].yId; });
        else
            g.Groups->Build(LhbCount(), keys, [recs](int i) { return recs[i].cId; });
    }
    return g.Groups.get();
}

const TRecordGroups *TStock::RecordsBySeat() const
{
    return Grouped(m_bySeat, YybCount(), true);
}

const TRecordGroups *TStock::RecordsByStock() const
{
    return Grouped(m_byStock, CodeCount(), false);
}
