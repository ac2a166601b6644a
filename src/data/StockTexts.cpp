// The tables' texts decoded once for all rows of a computation, and kept while the tables are unchanged.
#include "Stock.h"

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
