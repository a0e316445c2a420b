#include "app/form1.h"
#include "common/kimlik.h"
#include "platform/system/ui/realsystemservices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace kervo;

namespace {

// The computer identifier for scripts that register this computer with a server.
int printComputerId(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RealSystemServices services;
    SystemServices::install(&services);
    const QByteArray id = BilgisayarIDAl().toUtf8();
    std::fwrite(id.constData(), 1, size_t(id.size()), stdout);
    std::fputc('\n', stdout);
    return id.isEmpty() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print-computer-id") == 0)
            return printComputerId(argc, argv);
    }

    QApplication app(argc, argv);
    RealSystemServices services;
    SystemServices::install(&services);

    TForm1 form;
    if (!form.Acilis())
        return 0;
    form.showMaximized();

    // KERVO_SCREENSHOT=<file.png>: saves a picture of the main window a second after it is shown
    // and ends (for documentation and visual checks under a virtual display).
    const QString screenshot = qEnvironmentVariable("KERVO_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1000, &form, [&form, screenshot] {
            const bool saved = form.grab().save(screenshot);
            std::fflush(stdout);
            SystemServices::instance().endProcess(saved ? 0 : 1);
        });
    }
    return app.exec();
}
