#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kervo::appserver {

// Pseudo-random numbers of the demo data (splitmix64). Everything it yields depends on the seed
// alone, so the demo data are the same on every machine and every run.
class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int range(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    template<class C> const auto &pick(const C &items)
    {
        return items[next() % std::uint64_t(std::size(items))];
    }

private:
    std::uint64_t m_state;
};

// JPEG picture of a part: a drawing of one of six shapes (disc, spring, block, cylinder, gear,
// lamp) over a gradient, its colours taken from the seed.
QByteArray partPictureJpeg(std::uint64_t seed, int shape, QSize size = QSize(320, 240));

// JPEG picture of an opening advert (600 x 400): several part drawings on a coloured band.
QByteArray advertPictureJpeg(std::uint64_t seed);

// The banner: an animated GIF of 405 x 70 pixels with a light sweeping over a band.
QByteArray bannerGif(std::uint64_t seed);

// An animated GIF of the frames (all of one size), each shown for delay hundredths of a second,
// looping. Colours are reduced to a fixed 6 x 6 x 6 colour cube.
QByteArray encodeGif(const QList<QImage> &frames, int delay);

// A small PDF document of A4 pages: a bold title and the lines below it, 50 lines per page.
// Turkish letters outside Latin-1 are written without their marks.
QByteArray simplePdf(const QString &title, const QStringList &lines);

// PNG picture of the distributor's logo (256 x 256).
QByteArray logoPng();

} // namespace kervo::appserver
