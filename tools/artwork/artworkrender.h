#pragma once

#include <QString>
#include <QStringList>

namespace kervo::artwork {

// Renders every SVG of resourcesDir/icons and resourcesDir/images into PNG files under outDir,
// at the sizes of artworksizes.h (icons/NAME-SIZE.png; images/NAME.png and images/NAME@2x.png).
// Answers the files written; an SVG that does not render is named in `errors`.
QStringList renderArtwork(const QString &resourcesDir, const QString &outDir, QStringList *errors);

} // namespace kervo::artwork
