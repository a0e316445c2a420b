#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

namespace kervo {

// The program's icons and pictures by name ("sepet", "giris"). Where the build has Qt SVG they
// are drawn from resources/icons/NAME.svg and resources/images/NAME.svg; without it (the Windows
// build) from the PNG files rendered from those at build time (tools/artwork, artworksizes.h).
// Nothing else in the program names an artwork file or draws SVG itself.

// An icon from resources/icons, else from resources/images. Null when there is no such name.
QIcon artworkIcon(const QString &name);

// A picture from resources/images drawn at `pixelSize` pixels (its own size when the size is
// invalid), transparent where the picture is. Null when there is no such name.
QImage artworkImage(const QString &name, const QSize &pixelSize = QSize());

// A style sheet with every "url(:/images/NAME.svg)" pointing at the file this build carries.
QString artworkStyleSheet(QString styleSheet);

// The loaders for rendered files, under a root folder that holds icons/ and images/ as the
// renderer wrote them (":" for the program's resources).
QIcon iconFromRenderedFiles(const QString &root, const QString &name);
QImage imageFromRenderedFiles(const QString &root, const QString &name, const QSize &pixelSize);
// The style sheet with "url(:/images/NAME.svg)" turned into "url(:/images/NAME.png)".
QString styleSheetForRenderedFiles(QString styleSheet);

} // namespace kervo
