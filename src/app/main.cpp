#include "app/form1.h"
#include "common/kimlik.h"
#include "platform/system/ui/qttranslations.h"
#include "platform/system/ui/realsystemservices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <QScreen>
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

// KERVO_START_PROBE=1: ends the process as soon as the login window has been shown and painted,
// writing how long the start took to standard error ("login-window-ms N"); what
// bench/figures measures the start with (time and memory under /usr/bin/time -v).
class StartProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("kervo::Tgirisform")) {
            auto *dialog = static_cast<QWidget *>(watched);
            // After the first paint of the window: what the user would see.
            QTimer::singleShot(0, this, [dialog] {
                dialog->repaint();
                std::fprintf(stderr, "login-window-ms %lld\n", qint64(startClock().elapsed()));
                SystemServices::instance().endProcess(0);
            });
        }
        return false;
    }

public:
    static QElapsedTimer &startClock()
    {
        static QElapsedTimer clock;
        return clock;
    }
};

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print-computer-id") == 0)
            return printComputerId(argc, argv);
    }

    StartProbe::startClock().start();
    QApplication app(argc, argv);
    RealSystemServices services;
    SystemServices::install(&services);
    if (qEnvironmentVariableIsSet("KERVO_START_PROBE"))
        app.installEventFilter(new StartProbe(&app));

    // Numbers, dates and money follow the user's settings; a system without any (the C or POSIX
    // locale of a bare session) gets the Turkish ones the program is written for.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    // Every text the user sees is Turkish, Qt's own too (file dialogs, standard buttons, the
    // context menus of text boxes).
    installQtTranslations(app, QLocale(QLocale::Turkish, QLocale::Turkey));

    TForm1 form;

    // KERVO_SCREENSHOT=<file.png>: a second after start saves a picture of the window in front
    // (the login while it is open, else the main window) and ends; for documentation and visual
    // checks under a virtual display.
    const QString screenshot = qEnvironmentVariable("KERVO_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1000, &form, [&form, screenshot] {
            QWidget *front = QApplication::activeModalWidget();
            const bool saved = (front ? front : &form)->grab().save(screenshot);
            SystemServices::instance().endProcess(saved ? 0 : 1);
        });
    }

    if (!form.Acilis())
        return 0;
    // Maximised and centred; without a window manager (a bare X server) the geometry does it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    return app.exec();
}
