// Figures of the scrolling lines at the bottom of the main window: the cost of painting one frame
// of the news line and of the picture line, 1366 pixels wide. Run with --frames under a display
// (for example Xvfb with QT_QPA_PLATFORM=xcb) to show both lines for three seconds and report the
// time between frames as they reach the screen, the step per frame and the CPU time used.
#include "platform/widgets/marqueeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace kervo;

namespace {

// Rich text with markup for bold and a coloured span; it never goes through arg(), so the percent
// sign stays as written.
const QString kNews = QStringLiteral(
    "<b>KERVO Otomotiv</b> Kasım kampanyası başladı: fren balatalarında "
    "<font color=\"#C00000\"><b>%20</b></font> indirim! Saat 16:00'ya kadar verilen siparişler "
    "aynı gün kargoda.");

// Builds a 5000 x 100 picture, far wider than the 1366-pixel line, with one coloured block every
// 250 pixels, 20 in all. Each block's hue is its index times 37, modulo 360: the block at x = 500
// has index 2 and hue 74.
QPixmap strip()
{
    QImage image(5000, 100, QImage::Format_RGB32);
    image.fill(QColor(0xD4, 0xE1, 0xF2));
    QPainter p(&image);
    for (int x = 0; x < 5000; x += 250) {
        p.fillRect(x + 10, 10, 200, 80, QColor::fromHsv((x / 250 * 37) % 360, 120, 220));
        p.drawText(x + 30, 55, QStringLiteral("KERVO %1").arg(x));
    }
    return QPixmap::fromImage(image);
}

// Shared by the frame benchmark and the --frames mode, so both measure the same font, size and
// text.
void newsLine(MarqueeLine &line)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(24);
    line.setFont(f);
    line.resize(1366, 51);
    line.addTextItem(kNews);
}

// render() paints the widget into an image with no display. DoNotOptimize on the pixels keeps each
// frame's painting from being dropped.
void BM_NewsLineFrame(benchmark::State &state)
{
    MarqueeLine line;
    newsLine(line);
    QImage target(1366, 51, QImage::Format_RGB32);
    for (auto _ : state) {
        line.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_NewsLineFrame)->Unit(benchmark::kMicrosecond);

void BM_PictureLineFrame(benchmark::State &state)
{
    MarqueeLine line;
    const QPixmap pm = strip();
    line.resize(1366, 72);
    // The provider hands back the same prepared strip on every call, so only painting is timed,
    // not building the picture.
    line.addPictureItem([&pm] { return pm; });
    QImage target(1366, 72, QImage::Format_RGB32);
    for (auto _ : state) {
        line.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PictureLineFrame)->Unit(benchmark::kMicrosecond);

// Adds user and system time of the whole process. Seconds and microseconds are summed apart and
// then joined: 1 s 600000 µs user plus 0 s 500000 µs system gives 1 + 1.1 = 2.1 s.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Paint times of one line, recorded by an event filter.
struct Frames : QObject
{
    // Started before the lines start, so the first recorded paint has a time from a known zero.
    QElapsedTimer clock;
    std::vector<qint64> at; // microseconds
    // The news line's offset at each paint, compared frame to frame to find the step.
    std::vector<int> offsets;
    // Returns false so that every Paint event still reaches the line and is drawn.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            at.push_back(clock.nsecsElapsed() / 1000);
            offsets.push_back(static_cast<MarqueeLine *>(watched)->offset());
        }
        return false;
    }
};

// Stacks the picture line (72 px) over the news line (51 px) with no margins or spacing, giving a
// window of 123 px.
int frames(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *pictures = new MarqueeLine(&window);
    pictures->setFixedHeight(72);
    const QPixmap pm = strip();
    pictures->addPictureItem([&pm] { return pm; });
    auto *news = new MarqueeLine(&window);
    news->setFixedHeight(51);
    newsLine(*news);
    layout->addWidget(pictures);
    layout->addWidget(news);
    window.resize(1366, 123);
    Frames f;
    f.clock.start();
    // Only the news line is watched, so frame figures are the news line's, while CPU time covers
    // both lines.
    news->installEventFilter(&f);
    pictures->start();
    news->start();
    window.show();
    // CPU and wall time are read just before the event loop, so they cover the three seconds of
    // scrolling.
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(3000, &app, &QApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double seconds = wall.nsecsElapsed() / 1e9;

    std::vector<qint64> gaps;
    int jumps = 0;
    // A jump is a step greater than one pixel. Zero or negative steps, such as a repeated paint or
    // a wrap back to the start, are not counted. For example, offsets 10, 11, 13 give one jump.
    for (size_t i = 1; i < f.at.size(); ++i) {
        gaps.push_back(f.at[i] - f.at[i - 1]);
        const int step = f.offsets[i] - f.offsets[i - 1];
        if (step != 1 && step > 0)
            ++jumps;
    }
    std::sort(gaps.begin(), gaps.end());
    // Takes the sorted gap at index p times (n − 1), rounded down, in milliseconds. With 181 gaps,
    // p = 0.9 picks index 162. With no gaps it gives 0.
    auto pct = [&](double p) {
        return gaps.empty() ? 0.0 : gaps[size_t(p * double(gaps.size() - 1))] / 1000.0;
    };
    std::printf("platform %s, frame interval set %d ms\n",
                QGuiApplication::platformName().toUtf8().constData(), news->frameInterval());
    std::printf("news line frames: %zu in %.2f s (%.1f per second)\n", f.at.size(), seconds,
                double(f.at.size()) / seconds);
    std::printf("time between frames: median %.2f ms, 90 %% %.2f ms, 99 %% %.2f ms, max %.2f ms\n",
                pct(0.5), pct(0.9), pct(0.99), pct(1.0));
    std::printf("frames that moved more than one pixel: %d\n", jumps);
    std::printf("CPU time: %.3f s in %.2f s (%.1f %% of one core) for both lines\n", cpu, seconds,
                100.0 * cpu / seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            return frames(argc, argv);
    // Set before QApplication is built, because the platform is chosen then. The --frames path
    // returns earlier and keeps whatever platform the environment gives.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
