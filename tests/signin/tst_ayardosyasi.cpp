// The login settings file: the dotless key as it is, tolerance of what else the file holds, and
// a write that never leaves a half-written file.
#include "platform/system/fakesystemservices.h"
#include "signin/ayardosyasi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

using namespace kervo;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads as no bytes.
QByteArray oku(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes raw bytes, bypassing the code under test, so a test can set up exact BOM, CRLF and
// encoding cases. A failed QVERIFY here returns only from this helper.
void yaz(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestAyarDosyasi : public QObject
{
    Q_OBJECT
private slots:
    void girisAyarlariGidipGelir_data();
    void girisAyarlariGidipGelir();
    void dosyaYoksa();
    void okuma_data();
    void okuma();
    void yenidenYazmaDigerleriniKorur_data();
    void yenidenYazmaDigerleriniKorur();
    void yarimKalanYazmaEskiDosyayiBozmaz();
};

// The rows cover non-ASCII letters, blanks around the password, quotes, and the '=', ';' and '#'
// characters, which matter to an ini-style parser. They also cover empty values, which must all
// come back unchanged.
void TestAyarDosyasi::girisAyarlariGidipGelir_data()
{
    QTest::addColumn<QString>("isim");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<bool>("hatirla");
    QTest::newRow("plain") << "BAYI"
                           << "1234" << true;
    QTest::newRow("not remembered") << "BAYI"
                                    << "1234" << false;
    QTest::newRow("Turkish letters")
        << QStringLiteral("ŞÜKRÜ ÖZİŞIK") << QStringLiteral("ĞÇ1") << true;
    QTest::newRow("blanks around the password") << "BAYI"
                                                << "  12 34 " << true;
    QTest::newRow("quotes and equals signs") << "\"A=B\""
                                             << "x;y#z" << true;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestAyarDosyasi::girisAyarlariGidipGelir()
{
    QFETCH(QString, isim);
    QFETCH(QString, sifre);
    QFETCH(bool, hatirla);
    // Created first in each test, before any path is asked for or any file is touched.
    FakeSystemServices fake;
    QVERIFY(girisAyarlariniYaz({isim, sifre, hatirla}));

    const QByteArray bytes = oku(girisAyarDosyasiYolu());
    // A fresh write starts with the section header and uses bare \n line ends.
    QVERIFY(bytes.startsWith("[kullanici]\n"));
    // The key keeps its dotless ı as UTF-8 text, not an escape.
    QVERIFY(bytes.contains(QByteArray("\nhat\xC4\xB1rla=") + (hatirla ? "1" : "0") + "\n"));
    // No value or key is percent-escaped anywhere in the file.
    QVERIFY(!bytes.contains("%"));
    QVERIFY(QFile::permissions(girisAyarDosyasiYolu()) & QFileDevice::ReadOwner);
#ifndef Q_OS_WIN
    // Others may not read it. On Windows the per-user program folder's ACL keeps it private, and
    // Qt reports no ACL through these flags.
    QVERIFY(!(QFile::permissions(girisAyarDosyasiYolu()) & QFileDevice::ReadOther));
#endif

    const auto geri = girisAyarlariniOku();
    QVERIFY(geri);
    QCOMPARE(geri->isim, isim);
    QCOMPARE(geri->sifre, sifre);
    QCOMPARE(geri->hatirla, hatirla);
    // Nothing else lies around in the folder (no temporary file left behind).
    QCOMPARE(QDir(QFileInfo(girisAyarDosyasiYolu()).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("ayar.ini")});
}

// Reading with no file gives an empty result and does not create the file.
void TestAyarDosyasi::dosyaYoksa()
{
    FakeSystemServices fake;
    QVERIFY(!girisAyarlariniOku());
    QVERIFY(!QFile::exists(girisAyarDosyasiYolu()));
}

void TestAyarDosyasi::okuma_data()
{
    QTest::addColumn<QByteArray>("dosya");
    QTest::addColumn<QString>("isim");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<bool>("hatirla");
    // With CRLF line ends and a BOM, the key is still matched after the BOM is skipped and each \r
    // is dropped.
    QTest::newRow("CRLF and a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[kullanici]\r\nisim=BAYI\r\nsifre=1234\r\nhat\xC4\xB1rla=0\r\n")
        << "BAYI"
        << "1234" << false;
    // Only the [kullanici] section counts: isim in [genel] and sifre in [son] are ignored. Lines
    // starting with ';' or '#' are comments, and blanks around '=' and around the value are
    // trimmed.
    QTest::newRow("other sections and keys, comments, blanks around =")
        << QByteArray("; ayarlar\n[genel]\nisim=YANLIS\n\n[kullanici]\nrenk=mavi\n"
                      "isim = BAYI3 \n# not\nsifre=99\nhat\xC4\xB1rla = 1\n[son]\nsifre=0\n")
        << "BAYI3"
        << "99" << true;
    QTest::newRow("section and keys in another case")
        << QByteArray("[KULLANICI]\nISIM=A\nSifre=B\nHAT\xC4\xB1RLA=0\n") << "A"
        << "B" << false;
    // Keys that are absent or unreadable give the defaults shown by these rows: empty name, empty
    // password and hatırla true.
    QTest::newRow("not a number: the default")
        << QByteArray("[kullanici]\nhat\xC4\xB1rla=evet\n") << ""
        << "" << true;
    QTest::newRow("any number but 0 is true") << QByteArray("[kullanici]\nhat\xC4\xB1rla=2\n") << ""
                                              << "" << true;
    // Quotes keep the blanks inside them, and the quotes themselves are removed.
    QTest::newRow("quoted value") << QByteArray("[kullanici]\nsifre=\" 12 \"\n") << ""
                                  << " 12 " << true;
    QTest::newRow("no final line end") << QByteArray("[kullanici]\nisim=SON") << "SON"
                                       << "" << true;
    QTest::newRow("dotted key is another key") << QByteArray("[kullanici]\nhatirla=0\n") << ""
                                               << "" << true;
    // A byte that is not valid UTF-8 is read in the Windows code page, as the expected "ÖZ" shows.
    QTest::newRow("Windows code page text")
        << QByteArray("[kullanici]\nisim=\xD6Z\n") << QStringLiteral("ÖZ") << "" << true;
}

void TestAyarDosyasi::okuma()
{
    QFETCH(QByteArray, dosya);
    QFETCH(QString, isim);
    QFETCH(QString, sifre);
    QFETCH(bool, hatirla);
    FakeSystemServices fake;
    yaz(girisAyarDosyasiYolu(), dosya);
    const auto a = girisAyarlariniOku();
    QVERIFY(a);
    QCOMPARE(a->isim, isim);
    QCOMPARE(a->sifre, sifre);
    QCOMPARE(a->hatirla, hatirla);
}

void TestAyarDosyasi::yenidenYazmaDigerleriniKorur_data()
{
    QTest::addColumn<QByteArray>("once");
    QTest::addColumn<QByteArray>("sonra");
    // Values are replaced on their own lines. The BOM, CRLF ends, comments, other sections and the
    // unknown key renk are kept byte for byte.
    QTest::newRow("keys replaced in place, the rest kept, CRLF and BOM kept")
        << QByteArray("\xEF\xBB\xBF; not\r\n[genel]\r\ndil=tr\r\n\r\n[kullanici]\r\nisim=ESKI\r\n"
                      "renk=mavi\r\nsifre=0000\r\nhat\xC4\xB1rla=1\r\n\r\n[son]\r\nx=1\r\n")
        << QByteArray("\xEF\xBB\xBF; not\r\n[genel]\r\ndil=tr\r\n\r\n[kullanici]\r\nisim=YENI\r\n"
                      "renk=mavi\r\nsifre=1234\r\nhat\xC4\xB1rla=0\r\n\r\n[son]\r\nx=1\r\n");
    // The missing sifre and hatırla lines go after the last key of [kullanici], before the blank
    // line that separates [son].
    QTest::newRow("missing keys go to the end of their section")
        << QByteArray("[kullanici]\nisim=ESKI\n\n[son]\nx=1\n")
        << QByteArray("[kullanici]\nisim=YENI\nsifre=1234\nhat\xC4\xB1rla=0\n\n[son]\nx=1\n");
    // With no [kullanici] section, a blank line and the whole section are appended at the end,
    // using \n.
    QTest::newRow("missing section is added")
        << QByteArray("[genel]\ndil=tr\n")
        << QByteArray("[genel]\ndil=tr\n\n[kullanici]\nisim=YENI\nsifre=1234\n"
                      "hat\xC4\xB1rla=0\n");
}

void TestAyarDosyasi::yenidenYazmaDigerleriniKorur()
{
    QFETCH(QByteArray, once);
    QFETCH(QByteArray, sonra);
    FakeSystemServices fake;
    yaz(girisAyarDosyasiYolu(), once);
    // hatirla is false here, so every expected file ends up with hatırla=0.
    QVERIFY(girisAyarlariniYaz({QStringLiteral("YENI"), QStringLiteral("1234"), false}));
    QCOMPARE(oku(girisAyarDosyasiYolu()), sonra);
}

void TestAyarDosyasi::yarimKalanYazmaEskiDosyayiBozmaz()
{
    // A write that fails half-way (here: the file size limit, as a full disk would) leaves the
    // old file whole and no temporary file behind.
#ifdef Q_OS_WIN
    QSKIP("a file size limit is a POSIX resource limit");
#else
    FakeSystemServices fake;
    QVERIFY(girisAyarlariniYaz({QStringLiteral("BAYI"), QStringLiteral("1234"), true}));
    const QByteArray eski = oku(girisAyarDosyasiYolu());

    // With SIGXFSZ ignored, writing past the limit makes the write call fail instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit onceki{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &onceki), 0);
    rlimit dar = onceki;
    // 4096 bytes; the 20000-character name below makes the new file larger than that.
    dar.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &dar), 0);
    QString hata;
    const bool yazildi =
        girisAyarlariniYaz({QString(20000, QLatin1Char('X')), QStringLiteral("5678"), true}, &hata);
    // The limit is restored right after the write and before any check, because a failed QVERIFY
    // returns early and would leave the limit in place for later tests.
    setrlimit(RLIMIT_FSIZE, &onceki);

    QVERIFY(!yazildi);
    // The error text is filled through the optional out-parameter when the write fails.
    QVERIFY(!hata.isEmpty());
    QCOMPARE(oku(girisAyarDosyasiYolu()), eski);
    QCOMPARE(QDir(QFileInfo(girisAyarDosyasiYolu()).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("ayar.ini")});
#endif
}

QTEST_GUILESS_MAIN(TestAyarDosyasi)
#include "tst_ayardosyasi.moc"
