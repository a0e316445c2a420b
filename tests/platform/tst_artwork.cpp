// The artwork of the build without Qt SVG: PNG files rendered from every SVG of resources/, and
// the icons and pictures loaded from them, against the same artwork drawn from the SVGs.
#include "artworkrender.h"
#include "artworksizes.h"
#include "platform/widgets/artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kervo;

namespace {

QString resourcesDir()
{
    return qEnvironmentVariable("KERVO_TEST_SOURCE_DIR") + QStringLiteral("/resources");
}

// Mean difference of the premultiplied channels, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col])) +
                   qAbs(qBlue(p[col]) - qBlue(q[col])) + qAbs(qAlpha(p[col]) - qAlpha(q[col]));
        }
    }
    return sum / (4.0 * x.width() * x.height());
}

bool hasInk(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < argb.height(); ++row) {
        for (int col = 0; col < argb.width(); ++col) {
            if (qAlpha(argb.pixel(col, row)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everySvgRendered_data();
    void everySvgRendered();
    void renderedIconsMatchTheSvg_data();
    void renderedIconsMatchTheSvg();
    void renderedPicturesMatchTheSvg_data();
    void renderedPicturesMatchTheSvg();
    void unknownNames();
    void styleSheets_data();
    void styleSheets();

private:
    QTemporaryDir m_out;
    QStringList m_written;
};

void TestArtwork::initTestCase()
{
    QVERIFY(m_out.isValid());
    QStringList errors;
    m_written = artwork::renderArtwork(resourcesDir(), m_out.path(), &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY(!m_written.isEmpty());
}

void TestArtwork::everySvgRendered_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    for (const QString &folder : {QStringLiteral("icons"), QStringLiteral("images")}) {
        const QStringList svgs = QDir(resourcesDir() + QLatin1Char('/') + folder)
                                     .entryList({QStringLiteral("*.svg")}, QDir::Files);
        QVERIFY(!svgs.isEmpty());
        for (const QString &svg : svgs) {
            const QString name = QFileInfo(svg).completeBaseName();
            QTest::newRow(qPrintable(folder + QLatin1Char('/') + name)) << folder << name;
        }
    }
}

// Each SVG gives a drawn (not blank) PNG of the expected pixel size at every size.
void TestArtwork::everySvgRendered()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const QString base = m_out.path() + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    if (folder == QLatin1String("icons")) {
        for (const int size : artwork::kIconSizes) {
            const QImage png(base + QStringLiteral("-%1.png").arg(size));
            QCOMPARE(png.size(), QSize(size, size));
            QVERIFY2(hasInk(png), qPrintable(name));
        }
    } else {
        const QImage one(base + QStringLiteral(".png"));
        const QImage two(base + QStringLiteral("@2x.png"));
        QVERIFY(!one.isNull());
        QCOMPARE(two.size(), one.size() * 2);
        QVERIFY(hasInk(one));
    }
}

void TestArtwork::renderedIconsMatchTheSvg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // Sizes the program draws at: status icons in grids, buttons, the menu, the logo.
    QTest::newRow("durum3 at 20") << "durum3" << 20;
    QTest::newRow("sepet at 24") << "sepet" << 24;
    QTest::newRow("evet at 16") << "evet" << 16;
    QTest::newRow("logo at 48") << "logo" << 48;
    // Between two rendered sizes: Qt scales the nearer one.
    QTest::newRow("dosya at 28") << "dosya" << 28;
}

void TestArtwork::renderedIconsMatchTheSvg()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QIcon fromPng = iconFromRenderedFiles(m_out.path(), name);
    const QIcon fromSvg = artworkIcon(name);
    QVERIFY(!fromPng.isNull());
    QVERIFY(!fromSvg.isNull());
    const QImage png = fromPng.pixmap(QSize(size, size), 1.0).toImage();
    const QImage svg = fromSvg.pixmap(QSize(size, size), 1.0).toImage();
    QCOMPARE(png.size(), QSize(size, size));
    QVERIFY2(meanDifference(png, svg) < 8, qPrintable(QString::number(meanDifference(png, svg))));
}

void TestArtwork::renderedPicturesMatchTheSvg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // The login picture at its size and on a high-DPI screen, the banner, the picture strip at
    // its natural size (invalid size), the checkbox tick.
    QTest::newRow("giris 1x") << "giris" << QSize(460, 340);
    QTest::newRow("giris 2x") << "giris" << QSize(920, 680);
    QTest::newRow("banner") << "banner" << QSize(405, 70);
    QTest::newRow("resimserit natural") << "resimserit" << QSize();
    QTest::newRow("onay 1.5x") << "onay" << QSize(24, 24);
}

void TestArtwork::renderedPicturesMatchTheSvg()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage png = imageFromRenderedFiles(m_out.path(), name, size);
    const QImage svg = artworkImage(name, size);
    QVERIFY(!svg.isNull());
    QCOMPARE(png.size(), svg.size());
    QVERIFY2(meanDifference(png, svg) < 4, qPrintable(QString::number(meanDifference(png, svg))));
    // The artwork icon of a picture is the picture.
    QVERIFY(!iconFromRenderedFiles(m_out.path(), name).isNull());
}

void TestArtwork::unknownNames()
{
    QVERIFY(iconFromRenderedFiles(m_out.path(), QStringLiteral("yok")).isNull());
    QVERIFY(imageFromRenderedFiles(m_out.path(), QStringLiteral("yok"), QSize(10, 10)).isNull());
    QVERIFY(artworkIcon(QStringLiteral("yok")).isNull());
    QVERIFY(artworkImage(QStringLiteral("yok")).isNull());
}

void TestArtwork::styleSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("rendered");
    QTest::newRow("background") << "QMainWindow { background-image: url(:/images/kar.svg); }"
                                << "QMainWindow { background-image: url(:/images/kar.png); }";
    QTest::newRow("two urls")
        << "a { image: url(:/images/onay.svg); } b { image: url(:/images/kar.svg); }"
        << "a { image: url(:/images/onay.png); } b { image: url(:/images/kar.png); }";
    QTest::newRow("other files stay") << "a { image: url(:/themes/x.svg); }"
                                      << "a { image: url(:/themes/x.svg); }";
}

void TestArtwork::styleSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QString, rendered);
    QCOMPARE(styleSheetForRenderedFiles(sheet), rendered);
    // With Qt SVG the sheet stays as written.
    QCOMPARE(artworkStyleSheet(sheet), sheet);
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
