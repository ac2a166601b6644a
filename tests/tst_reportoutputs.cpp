// The report's output on the small demo set stays byte for byte what it was: every view with a spread
// of windows, flavours, watch lists, schemes and output forms (tests/report-outputs/cases.txt), against
// the exit codes and SHA-256 digests recorded there, and the whole text where it is small.
#include "DemoData.h"
#include "Report.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each row of cases.txt becomes one data row of unchanged(). initTestCase loads the recorded
// results and writes the demo set into a temporary directory, which then becomes the working
// directory, so relative paths in a case's arguments resolve inside it.
class TestReportOutputs : public QObject
{
    Q_OBJECT

private:
    // One recorded result for a case: the exit code, the output length in bytes and the lowercase
    // hex SHA-256 of the output, as toHex produces it.
    struct TExpected
    {
        int code = 0;
        qint64 bytes = 0;
        QByteArray digest;
    };
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QString m_expectedDir;
    QHash<QString, TExpected> m_expected;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unchanged_data();
    void unchanged();
};

void TestReportOutputs::initTestCase()
{
    const QString cases = QFINDTESTDATA("report-outputs/cases.txt");
    QVERIFY2(!cases.isEmpty(), "report-outputs/cases.txt is missing");
    m_expectedDir = QFileInfo(cases).absolutePath();
    QFile digests(m_expectedDir + QStringLiteral("/digests.txt"));
    QVERIFY(digests.open(QIODevice::ReadOnly));
    // Each line of digests.txt reads "name code bytes digest", with single spaces between fields.
    // A line that does not split into exactly four fields, such as the empty piece after the final
    // newline, is skipped. A repeated name keeps its last line, because insert replaces the
    // earlier entry.
    for (const QByteArray &line : digests.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 4)
            m_expected.insert(QString::fromUtf8(f[0]), {f[1].toInt(), f[2].toLongLong(), f[3]});
    }

    QVERIFY(m_dir.isValid());
    TDemoOptions options;
    options.OutDir = m_dir.path();
    // A fixed end date makes the generated demo set the same on every run, whatever today is.
    options.End = QDate(2026, 12, 1);
    TDemoSummary summary;
    QString error;
    QVERIFY2(WriteDemo(options, summary, error), qPrintable(error));
    // Kept so that cleanupTestCase can return to the directory the test started in.
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestReportOutputs::cleanupTestCase()
{
    QDir::setCurrent(m_oldCwd);
}

void TestReportOutputs::unchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QFile f(m_expectedDir + QStringLiteral("/cases.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The fields are separated by '|'. The first names the case: it keys the digest table and
        // names the optional .out file. The rest are passed to RunReport unchanged, so "x|a|b"
        // gives name "x" and args ["a", "b"].
        QStringList parts = line.split(u'|');
        const QString name = parts.takeFirst();
        QTest::newRow(qPrintable(name)) << name << parts;
    }
}

void TestReportOutputs::unchanged()
{
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    // Every case listed in cases.txt needs a line in digests.txt.
    QVERIFY2(m_expected.contains(name), "no recorded digest for this case");
    const TExpected want = m_expected.value(name);

    QByteArray out;
    QString err;
    int code = 0;
    {
        QTextStream outStream(&out), errStream(&err);
        outStream.setEncoding(QStringConverter::Utf8);
        code = RunReport(args, outStream, errStream);
    }
    QCOMPARE(code, want.code);
    // The .out file is optional: without it only the exit code, the size and the digest are
    // checked.
    QFile text(m_expectedDir + u'/' + name + QStringLiteral(".out"));
    if (text.open(QIODevice::ReadOnly)) {
        // Line by line first, so that a difference shows where it is.
        const QList<QByteArray> got = out.split('\n'), expected = text.readAll().split('\n');
        for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
            QCOMPARE(QString::fromUtf8(got.at(i)), QString::fromUtf8(expected.at(i)));
        // Checked after the line loop, so a missing or extra trailing line still fails.
        QCOMPARE(got.size(), expected.size());
    }
    QCOMPARE(qint64(out.size()), want.bytes);
    QCOMPARE(QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex(), want.digest);
}

QTEST_GUILESS_MAIN(TestReportOutputs)
#include "tst_reportoutputs.moc"
