// kervo-artwork RESOURCES OUT: renders the program's SVG icons and pictures to PNG files for a
// build without Qt SVG. Runs on the build machine (Debian's Qt SVG), before the Windows build.
#include "artworkrender.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // No window is shown: the offscreen platform serves wherever the tool runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: kervo-artwork RESOURCES_DIR OUT_DIR\n", stderr);
        return 2;
    }
    QStringList errors;
    const QStringList written = kervo::artwork::renderArtwork(args.at(1), args.at(2), &errors);
    for (const QString &error : errors)
        std::fprintf(stderr, "kervo-artwork: %s\n", qPrintable(error));
    std::printf("kervo-artwork: %lld files in %s\n", static_cast<long long>(written.size()),
                qPrintable(args.at(2)));
    return errors.isEmpty() && !written.isEmpty() ? 0 : 1;
}
