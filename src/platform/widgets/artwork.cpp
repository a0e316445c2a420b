/*
 * Finds the program's artwork by name in one of two ways chosen at build time. With KERVO_HAVE_SVG
 * it loads or renders SVG resources. Otherwise it loads PNG renderings whose file names carry the
 * sizes and scales from artworksizes.h. The public artwork functions only pick the branch, and the
 * rendered-file loaders take a root folder, so they can read outside the resources too.
 */
#include "platform/widgets/artwork.h"

#include "platform/widgets/artworksizes.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#if defined(KERVO_HAVE_SVG)
#include <QSvgRenderer>
#endif

namespace kervo {

namespace {

// Root of the resource paths, so rendered files are looked up as ":/icons/..." and ":/images/...".
constexpr QLatin1String kResources(":");

QString iconFile(const QString &root, const QString &name, int size)
{
    // Name "x" at size 24 under ":" gives ":/icons/x-24.png".
    return QStringLiteral("%1/icons/%2-%3.png").arg(root, name).arg(size);
}

QString pictureFile(const QString &root, const QString &name, int scale)
{
    return scale == 1 ? QStringLiteral("%1/images/%2.png").arg(root, name)
                      : QStringLiteral("%1/images/%2@%3x.png").arg(root, name).arg(scale);
}

#if defined(KERVO_HAVE_SVG)
QString svgFile(const QString &folder, const QString &name)
{
    // Always a resource path: no root folder applies to SVG files.
    return QStringLiteral(":/%1/%2.svg").arg(folder, name);
}
#endif

} // namespace

QIcon iconFromRenderedFiles(const QString &root, const QString &name)
{
    QIcon icon;
    // Each rendered size that exists is added at its own size, so QIcon can pick the nearest one
    // for any draw size.
    for (const int size : artwork::kIconSizes) {
        const QString file = iconFile(root, name, size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (!icon.isNull())
        return icon;
    // A picture as an icon: its own size and the high-DPI one.
    const QImage base(pictureFile(root, name, 1));
    if (base.isNull())
        return QIcon();
    // The base picture fixes the logical size, and each further scale is added at that size times
    // the scale: a 32x32 base and its @2x file at 64x64.
    icon.addFile(pictureFile(root, name, 1), base.size());
    for (const int scale : artwork::kPictureScales) {
        if (scale != 1 && QFile::exists(pictureFile(root, name, scale)))
            icon.addFile(pictureFile(root, name, scale), base.size() * scale);
    }
    return icon;
}

QImage imageFromRenderedFiles(const QString &root, const QString &name, const QSize &pixelSize)
{
    const QImage base(pictureFile(root, name, 1));
    if (base.isNull())
        return QImage();
    if (!pixelSize.isValid() || pixelSize == base.size())
        return base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The smallest rendering at least as large as asked for, scaled down to the size.
    QImage source = base;
    // Scales are walked in ascending order until the source covers the requested size. With a
    // 32x32 base and 48x48 asked for, the 64x64 @2x file is loaded and scaled down; if it is
    // missing, the base is scaled up.
    for (const int scale : artwork::kPictureScales) {
        if (scale == 1)
            continue;
        if (source.width() >= pixelSize.width() && source.height() >= pixelSize.height())
            break;
        const QImage larger(pictureFile(root, name, scale));
        if (!larger.isNull())
            source = larger;
    }
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon artworkIcon(const QString &name)
{
#if defined(KERVO_HAVE_SVG)
    // The icons folder wins over images when both hold the name.
    for (const QString &folder : {QStringLiteral("icons"), QStringLiteral("images")}) {
        if (QFile::exists(svgFile(folder, name)))
            return QIcon(svgFile(folder, name));
    }
    return QIcon();
#else
    return iconFromRenderedFiles(kResources, name);
#endif
}

QImage artworkImage(const QString &name, const QSize &pixelSize)
{
#if defined(KERVO_HAVE_SVG)
    const QString file = svgFile(QStringLiteral("images"), name);
    if (!QFile::exists(file))
        return QImage();
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return QImage();
    const QSize size = pixelSize.isValid() ? pixelSize : renderer.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return image;
#else
    return imageFromRenderedFiles(kResources, name, pixelSize);
#endif
}

QString styleSheetForRenderedFiles(QString styleSheet)
{
    // Compiled once. The capture keeps the path without ".svg", so "url(:/images/a/b.svg)" becomes
    // "url(:/images/a/b.png)".
    static const QRegularExpression svg(QStringLiteral(R"(url\((:/images/[^)]*)\.svg\))"));
    return styleSheet.replace(svg, QStringLiteral("url(\\1.png)"));
}

QString artworkStyleSheet(QString styleSheet)
{
#if defined(KERVO_HAVE_SVG)
    return styleSheet;
#else
    return styleSheetForRenderedFiles(std::move(styleSheet));
#endif
}

} // namespace kervo
