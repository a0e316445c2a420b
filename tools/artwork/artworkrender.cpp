/*
 * Turns each SVG in the icons and images folders of a resources directory into PNG files in the
 * same-named folders under the output directory, creating those folders as needed. Icons become
 * squares at each size of kIconSizes, and pictures are drawn at their own default size times each
 * factor of kPictureScales. Each file path written is returned and each failure is appended to
 * errors, so one bad drawing does not stop the rest; errors must not be null.
 */
#include "artworkrender.h"

#include "artworksizes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace kervo::artwork {

namespace {

// Stretches the whole SVG over an image of the given size on a transparent background. A save
// failure is reported in errors and returns false.
bool render(QSvgRenderer &svg, const QSize &size, const QString &file, QStringList *errors)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting is ended before the image is saved.
    p.end();
    if (!image.save(file, "PNG")) {
        *errors << QStringLiteral("%1: could not be written").arg(file);
        return false;
    }
    return true;
}

} // namespace

QStringList renderArtwork(const QString &resourcesDir, const QString &outDir, QStringList *errors)
{
    QStringList written;
    for (const QString &folder : {QStringLiteral("icons"), QStringLiteral("images")}) {
        const QDir source(resourcesDir + QLatin1Char('/') + folder);
        const QString target = outDir + QLatin1Char('/') + folder;
        // The result of mkpath is not checked; a folder that cannot be made shows up later as a
        // "could not be written" error for each file.
        QDir().mkpath(target);
        const QFileInfoList svgs =
            source.entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (const QFileInfo &info : svgs) {
            QSvgRenderer svg(info.absoluteFilePath());
            // An SVG with no default size is skipped, because both branches size their output from
            // it.
            if (!svg.isValid() || svg.defaultSize().isEmpty()) {
                *errors << QStringLiteral("%1: not a drawable SVG").arg(info.filePath());
                continue;
            }
            const QString name = info.completeBaseName();
            if (folder == QLatin1String("icons")) {
                for (const int size : kIconSizes) {
                    const QString file = QStringLiteral("%1/%2-%3.png").arg(target, name).arg(size);
                    // Square icons; a wider drawing keeps its proportions inside the square.
                    const QSize drawn = svg.defaultSize().scaled(size, size, Qt::KeepAspectRatio);
                    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::transparent);
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    svg.render(&p, QRectF(QPointF((size - drawn.width()) / 2.0,
                                                  (size - drawn.height()) / 2.0),
                                          QSizeF(drawn)));
                    p.end();
                    if (image.save(file, "PNG"))
                        written << file;
                    else
                        *errors << QStringLiteral("%1: could not be written").arg(file);
                }
            } else {
                for (const int scale : kPictureScales) {
                    const QString file =
                        scale == 1 ? QStringLiteral("%1/%2.png").arg(target, name)
                                   : QStringLiteral("%1/%2@%3x.png").arg(target, name).arg(scale);
                    if (render(svg, svg.defaultSize() * scale, file, errors))
                        written << file;
                }
            }
        }
    }
    return written;
}

} // namespace kervo::artwork
