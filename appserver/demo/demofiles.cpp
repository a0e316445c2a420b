/*
 * Draws demo pictures with QPainter and encodes them: part and advert pictures as JPEG, an
 * animated banner as GIF, a logo as PNG, plus a plain multi-page text PDF. Each picture function
 * seeds its own DemoRandom from the given seed, so the same seed and arguments redraw the same
 * image as long as the order of random draws stays the same. The GIF path is written by hand:
 * encodeGif maps frames to a fixed 6x6x6 colour cube, lzwEncode compresses them, and CodeWriter
 * packs the codes into sub-blocks. simplePdf likewise builds its objects, cross-reference table
 * and trailer by hand.
 */
#include "demo/demofiles.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>
#include <unordered_map>

namespace kervo::appserver {

namespace {

// Encodes the image into an in-memory buffer rather than a file. The quality value is passed on to
// QImage::save, where -1 selects the format's default.
QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Light colours for backgrounds: low saturation and high value, with any hue.
QColor pastel(DemoRandom &rng)
{
    return QColor::fromHsv(rng.range(0, 359), rng.range(20, 70), rng.range(215, 255));
}

// Stronger colours for part tints and bands: medium to high saturation and a middle value, so they
// stand out against the pastel backdrop.
QColor accent(DemoRandom &rng)
{
    return QColor::fromHsv(rng.range(0, 359), rng.range(140, 230), rng.range(120, 210));
}

// Steel-like gradient that runs from light to dark along the from-to line. Callers choose the
// direction by passing two corners of the shape being filled.
QLinearGradient metal(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, QColor(235, 238, 242));
    g.setColorAt(0.5, QColor(150, 155, 165));
    g.setColorAt(1, QColor(95, 100, 110));
    return g;
}

// Draws one of six part outlines centred in box. The tint is drawn from rng before the switch, so
// every shape takes the same first random draw. Any shape number is reduced into 0..5, including
// negative ones: -1 becomes ((-1 % 6) + 6) % 6 = 5, which is the lamp.
void drawShape(QPainter &p, DemoRandom &rng, int shape, QRectF box)
{
    const QPointF c = box.center();
    // The radius is 0.42 of the shorter side, so shapes drawn at about r keep a margin inside box.
    // Wider shapes such as the block and the housing reach 1.1 r.
    const double r = std::min(box.width(), box.height()) * 0.42;
    const QColor tint = accent(rng);
    p.setPen(QPen(QColor(60, 60, 70), 2));
    switch (((shape % 6) + 6) % 6) {
    case 0: { // brake disc with hub and bolt holes
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor(200, 200, 205));
        g.setColorAt(0.7, QColor(160, 162, 170));
        g.setColorAt(1, QColor(110, 112, 120));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
        p.setBrush(tint);
        p.drawEllipse(c, r * 0.38, r * 0.38);
        p.setBrush(QColor(40, 40, 45));
        const int holes = rng.range(4, 6);
        for (int i = 0; i < holes; ++i) {
            // Bolt holes sit evenly spaced on a ring at 0.24 r, between the tinted hub and the
            // centre hole.
            const double a = 2 * M_PI * i / holes;
            p.drawEllipse(QPointF(c.x() + r * 0.24 * std::cos(a), c.y() + r * 0.24 * std::sin(a)),
                          r * 0.05, r * 0.05);
        }
        p.drawEllipse(c, r * 0.09, r * 0.09);
        break;
    }
    case 1: { // coil spring around a damper
        const QRectF body(c.x() - r * 0.18, box.top() + box.height() * 0.1, r * 0.36,
                          box.height() * 0.8);
        p.setBrush(metal(body.topLeft(), body.topRight()));
        p.drawRoundedRect(body, 6, 6);
        QPolygonF coil;
        const int turns = rng.range(6, 9);
        // The coil has 2 * turns + 1 points that alternate between c.x() - 0.55 r and c.x() + 0.55
        // r. They climb over the middle 76% of the body height, starting 12% from its top. With 6
        // turns that makes 13 points and 12 zig-zag strokes.
        for (int i = 0; i <= turns * 2; ++i) {
            const double y =
                body.top() + body.height() * 0.12 + body.height() * 0.76 * i / (turns * 2.0);
            coil << QPointF(i % 2 ? c.x() + r * 0.55 : c.x() - r * 0.55, y);
        }
        p.setPen(QPen(tint, r * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(coil);
        break;
    }
    case 2: { // engine block with cylinders
        const QRectF block(c.x() - r * 1.1, c.y() - r * 0.45, r * 2.2, r * 1.2);
        p.setBrush(metal(block.topLeft(), block.bottomLeft()));
        p.drawRoundedRect(block, 10, 10);
        p.setBrush(tint);
        const int cyl = rng.range(3, 4);
        for (int i = 0; i < cyl; ++i) {
            // Each cylinder is centred in its own equal share of the block width. With 4 cylinders
            // they sit at 1/8, 3/8, 5/8 and 7/8 of it.
            const double x = block.left() + block.width() * (i + 0.5) / cyl;
            p.drawEllipse(QPointF(x, block.top() + r * 0.1), r * 0.22, r * 0.16);
        }
        break;
    }
    case 3: { // filter cylinder with ribs
        const QRectF can(c.x() - r * 0.6, c.y() - r * 0.8, r * 1.2, r * 1.7);
        QLinearGradient g(can.topLeft(), can.topRight());
        g.setColorAt(0, tint.lighter(150));
        g.setColorAt(0.5, tint);
        g.setColorAt(1, tint.darker(160));
        p.setBrush(g);
        p.drawRoundedRect(can, 12, 12);
        p.setPen(QPen(tint.darker(200), 2));
        // Seven ribs split the can into eight equal bands. The outermost band edges are left to
        // the rounded outline.
        for (int i = 1; i < 8; ++i) {
            const double y = can.top() + can.height() * i / 8.0;
            p.drawLine(QPointF(can.left() + 4, y), QPointF(can.right() - 4, y));
        }
        p.setBrush(metal(can.topLeft(), can.topRight()));
        p.drawEllipse(QPointF(c.x(), can.top()), r * 0.6, r * 0.16);
        break;
    }
    case 4: { // gear
        QPolygonF gear;
        const int teeth = rng.range(10, 16);
        // Each tooth uses four polygon points: two on the outer radius and two at 0.82 r. This
        // gives square teeth. With 12 teeth the polygon has 48 points.
        for (int i = 0; i < teeth * 4; ++i) {
            const double a = 2 * M_PI * i / (teeth * 4);
            const double rr = (i % 4 < 2) ? r : r * 0.82;
            gear << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        p.setBrush(metal(box.topLeft(), box.bottomRight()));
        p.drawPolygon(gear);
        p.setBrush(tint);
        p.drawEllipse(c, r * 0.3, r * 0.3);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r * 0.12, r * 0.12);
        break;
    }
    default: { // lamp
        const QRectF housing(c.x() - r * 1.1, c.y() - r * 0.7, r * 2.2, r * 1.4);
        p.setBrush(QColor(50, 52, 60));
        p.drawRoundedRect(housing, 20, 20);
        QRadialGradient g(c, r * 0.8);
        g.setColorAt(0, QColor(255, 255, 230));
        g.setColorAt(0.6, QColor(255, 220, 120));
        g.setColorAt(1, tint);
        p.setBrush(g);
        p.drawEllipse(c, r * 0.85, r * 0.55);
        break;
    }
    }
}

// Fills a new image with a diagonal gradient between two pastel colours. It takes two random
// draws, which must happen before the caller draws any shapes.
QImage backdrop(DemoRandom &rng, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, pastel(rng));
    g.setColorAt(1, pastel(rng));
    p.fillRect(image.rect(), g);
    return image;
}

} // namespace

// The backdrop is drawn first, then a translucent shadow ellipse at 90% of the height, then the
// part inset 10 pixels from each edge. The painter lives in its own block so that it has finished
// with the image before the image is encoded.
QByteArray partPictureJpeg(std::uint64_t seed, int shape, QSize size)
{
    DemoRandom rng(seed);
    QImage image = backdrop(rng, size);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A soft shadow under the part.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.9), size.width() * 0.3,
                      size.height() * 0.05);
        drawShape(p, rng, shape, QRectF(QPointF(0, 0), size).adjusted(10, 10, -10, -10));
    }
    return encode(image, "JPG", 85);
}

// Fixed 600x400 layout: a wave-shaped accent band along the bottom, a lighter 28-pixel strip at
// the top, and three random parts in 180-pixel boxes spaced 190 pixels apart from x = 20.
QByteArray advertPictureJpeg(std::uint64_t seed)
{
    DemoRandom rng(seed);
    const QSize size(600, 400);
    QImage image = backdrop(rng, size);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor band = accent(rng);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        QPainterPath wave;
        wave.moveTo(0, 300);
        wave.cubicTo(200, 240, 400, 360, 600, 290);
        wave.lineTo(600, 400);
        wave.lineTo(0, 400);
        wave.closeSubpath();
        p.drawPath(wave);
        p.setBrush(band.lighter(130));
        p.drawRect(QRectF(0, 0, 600, 28));
        for (int i = 0; i < 3; ++i)
            drawShape(p, rng, rng.range(0, 5), QRectF(20 + i * 190, 70, 180, 180));
    }
    return encode(image, "JPG", 85);
}

// Builds eight 405x70 frames with a fixed blue gradient and the same text-like bars on each. The
// frames differ only in the position of a white highlight and in which of the six dots is yellow.
QByteArray bannerGif(std::uint64_t seed)
{
    DemoRandom rng(seed);
    const QSize size(405, 70);
    const QColor from = QColor(20, 60, 120);
    const QColor to = QColor(40, 120, 190);
    const QColor dot = accent(rng);
    QList<QImage> frames;
    const int count = 8;
    for (int f = 0; f < count; ++f) {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, size.width(), 0);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(image.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        // The sweeping light.
        const double x = -60 + (size.width() + 120) * f / double(count - 1);
        QLinearGradient light(x - 40, 0, x + 40, 0);
        light.setColorAt(0, QColor(255, 255, 255, 0));
        light.setColorAt(0.5, QColor(255, 255, 255, 110));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(image.rect(), light);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            // The yellow dot cycles with f % 6. Because there are eight frames, frames 6 and 7
            // light dots 0 and 1 again.
            p.setBrush(i == f % 6 ? QColor(255, 200, 40) : dot);
            p.drawEllipse(QPointF(250 + i * 24, 35), 8, 8);
        }
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(QRectF(14, 15, 180, 40), 8, 8);
        p.setBrush(from);
        p.drawRect(QRectF(24, 26, 160, 6));
        p.drawRect(QRectF(24, 38, 110, 6));
        frames << image;
    }
    // Passes a delay of 12, which GIF counts in hundredths of a second.
    return encodeGif(frames, 12);
}

namespace {

// Writes variable-length LZW codes least significant bit first, in sub-blocks of at most 255
// bytes, as GIF image data requires.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray &out)
        : m_out(out)
    {
    }
    void write(int code, int bits)
    {
        // New codes are packed above the bits still pending in m_acc. Fewer than 8 bits are
        // pending on entry and codes are at most 12 bits wide, so the accumulator never needs more
        // than 20 bits.
        m_acc |= std::uint32_t(code) << m_bits;
        m_bits += bits;
        while (m_bits >= 8) {
            put(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    // Writes out the final partial byte with zero padding, then the last sub-block, then the
    // zero-length block that ends the image data.
    void finish()
    {
        if (m_bits > 0)
            put(char(m_acc & 0xFF));
        m_acc = 0;
        m_bits = 0;
        flushBlock();
        m_out.append('\0');
    }

private:
    // A block is sent as soon as it reaches 255 bytes, because each sub-block's one-byte length
    // prefix cannot count more.
    void put(char byte)
    {
        m_block.append(byte);
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    std::uint32_t m_acc = 0;
    int m_bits = 0;
};

// GIF LZW with an 8-bit minimum code size. Code 256 is clear, 257 is end, and new strings start at
// 258. Each table key packs a prefix code (below 4096) and the next byte into one 32-bit value.
// The output always starts with the minimum code size and a clear code, and always ends with an
// end code.
void lzwEncode(QByteArray &out, const std::vector<std::uint8_t> &pixels)
{
    constexpr int kMinCodeSize = 8;
    constexpr int kClear = 1 << kMinCodeSize;
    constexpr int kEnd = kClear + 1;
    out.append(char(kMinCodeSize));
    CodeWriter writer(out);
    std::unordered_map<std::uint32_t, int> table;
    table.reserve(8192);
    int codeSize = kMinCodeSize + 1;
    int next = kEnd + 1;
    writer.write(kClear, codeSize);
    // An empty pixel list still yields a valid code stream: clear, end, and the terminator.
    if (pixels.empty()) {
        writer.write(kEnd, codeSize);
        writer.finish();
        return;
    }
    // The decoder adds its table entry one code later than the encoder; both widen the codes
    // when the entry about to be made no longer fits, so the sizes stay in step.
    auto added = [&] {
        // Example: at 9 bits the width grows only when next passes 512, that is, after entry 512
        // has been made. The cap keeps codes at 12 bits at most.
        if (next > (1 << codeSize) && codeSize < 12)
            ++codeSize;
    };
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int k = pixels[i];
        const std::uint32_t key = (std::uint32_t(prefix) << 8) | std::uint32_t(k);
        const auto it = table.find(key);
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        writer.write(prefix, codeSize);
        // Once 4096 codes are in use, a clear code is written at the current width in place of a
        // new entry. Then the table and the width are reset, and coding restarts from the current
        // byte.
        if (next < 4096) {
            table.emplace(key, next++);
            added();
        } else {
            writer.write(kClear, codeSize);
            table.clear();
            codeSize = kMinCodeSize + 1;
            next = kEnd + 1;
        }
        prefix = k;
    }
    writer.write(prefix, codeSize);
    // Counts the entry the decoder will make after reading this last code, so that the end code is
    // written at the width the decoder expects.
    if (next < 4096) {
        ++next;
        added();
    }
    writer.write(kEnd, codeSize);
    writer.finish();
}

// Writes a 16-bit value low byte first, the order GIF uses for its sizes and delays.
void putWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Rounds a 0..255 channel value to one of six levels. For example, 128 gives (640 + 127) / 255 = 3
// and 255 gives 5. The level times 51 matches the palette values built in encodeGif.
int cubeLevel(int value)
{
    return (value * 5 + 127) / 255;
}

} // namespace

// The screen size comes from the first frame. A single pixel buffer is filled again for each
// frame. An empty frame list returns an empty array, not a GIF.
QByteArray encodeGif(const QList<QImage> &frames, int delay)
{
    QByteArray out;
    if (frames.isEmpty())
        return out;
    const QSize size = frames.first().size();
    out.append("GIF89a");
    putWord(out, size.width());
    putWord(out, size.height());
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        // Palette entry i holds the cube colour (i / 36, (i / 6) % 6, i % 6) scaled by 51. Entries
        // 216 to 255 are black and are never produced by cubeLevel.
        const int r = i < 216 ? (i / 36) * 51 : 0;
        const int g = i < 216 ? ((i / 6) % 6) * 51 : 0;
        const int b = i < 216 ? (i % 6) * 51 : 0;
        out.append(char(r));
        out.append(char(g));
        out.append(char(b));
    }
    // Loop forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putWord(out, 0);
    out.append('\0');
    std::vector<std::uint8_t> pixels(size_t(size.width()) * size_t(size.height()));
    for (const QImage &frame : frames) {
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = line[x];
                // The pixel index is red level * 36 + green level * 6 + blue level. This matches
                // the palette layout, so pure white maps to 5 * 36 + 5 * 6 + 5 = 215.
                pixels[size_t(y) * size_t(size.width()) + size_t(x)] = std::uint8_t(
                    cubeLevel(qRed(c)) * 36 + cubeLevel(qGreen(c)) * 6 + cubeLevel(qBlue(c)));
            }
        }
        out.append("\x21\xF9\x04\x04", 4); // graphic control: keep the frame
        putWord(out, delay);
        out.append('\0');
        out.append('\0');
        // Each frame is placed at the origin at full size, with no local colour table, so the
        // global cube palette applies.
        out.append(',');
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, size.width());
        putWord(out, size.height());
        out.append('\0');
        lzwEncode(out, pixels);
    }
    out.append(';');
    return out;
}

namespace {

// Text for a PDF string in WinAnsi: Latin-1 letters as octal escapes, the Turkish letters that
// WinAnsi lacks without their marks.
QByteArray pdfText(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        switch (c) {
        case u'ğ':
            c = u'g';
            break;
        case u'Ğ':
            c = u'G';
            break;
        case u'ı':
            c = u'i';
            break;
        case u'İ':
            c = u'I';
            break;
        case u'ş':
            c = u's';
            break;
        case u'Ş':
            c = u'S';
            break;
        default:
            break;
        }
        if (c == u'(' || c == u')' || c == u'\\') {
            out.append('\\');
            out.append(char(c));
        } else if (c >= 32 && c < 127) {
            out.append(char(c));
        } else if (c >= 160 && c < 256) {
            out.append(QByteArray("\\") + QByteArray::number(int(c), 8));
        } else {
            out.append('?');
        }
    }
    return out;
}

} // namespace

// Object numbers are fixed: 1 is the catalog, 2 the page tree, 3 and 4 the regular and bold
// Helvetica fonts. Each page i then uses object 5 + 2i for the page and 6 + 2i for its content
// stream.
QByteArray simplePdf(const QString &title, const QStringList &lines)
{
    constexpr int kLinesPerPage = 50;
    // Rounds up to whole pages of 50 lines, with at least one page. For example, 120 lines make 3
    // pages, with page objects 5, 7 and 9, and no lines still make one titled page.
    const int pages = std::max<int>(1, int((lines.size() + kLinesPerPage - 1) / kLinesPerPage));
    QList<QByteArray> objects; // object n is objects[n - 1]
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(5 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
                   QByteArray::number(pages) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold"
               " /Encoding /WinAnsiEncoding >>";
    for (int page = 0; page < pages; ++page) {
        QByteArray content;
        content += "0.12 0.30 0.55 RG 2 w 50 790 m 545 790 l S\n";
        content += "BT /F2 16 Tf 50 800 Td (" + pdfText(title) + ") Tj ET\n";
        // On an A4 media box (595x842 points), body lines start at y = 770 with a 14-point
        // leading. The fiftieth line lands at 770 - 49 * 14 = 84, which stays above the page
        // number at y = 30.
        content += "BT /F1 10 Tf 50 770 Td 14 TL\n";
        for (int i = page * kLinesPerPage;
             i < std::min<int>(int(lines.size()), (page + 1) * kLinesPerPage); ++i)
            content += "(" + pdfText(lines[i]) + ") Tj T*\n";
        content += "ET\n";
        content += "BT /F1 8 Tf 500 30 Td (" + QByteArray::number(page + 1) + " / " +
                   QByteArray::number(pages) + ") Tj ET\n";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                       QByteArray::number(6 + 2 * page) +
                       " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>";
        // The stream length is the byte count of content, which holds ASCII text only, since
        // pdfText escapes everything else.
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "endstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Records each object's byte offset before it is appended. The xref table depends on these
        // offsets, which is why objects are written in number order.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n";
    pdf += "0000000000 65535 f \n";
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Draws on a transparent 256x256 canvas and saves it as PNG. This keeps the area outside the
// circle transparent, which JPEG could not do.
QByteArray logoPng()
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(QPointF(100, 90), 150);
        g.setColorAt(0, QColor(70, 140, 220));
        g.setColorAt(1, QColor(15, 50, 110));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(8, 8, 240, 240));
        // A K made of three bars.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(78, 60, 28, 136));
        QPolygonF upper;
        upper << QPointF(106, 128) << QPointF(160, 60) << QPointF(194, 60) << QPointF(122, 140);
        p.drawPolygon(upper);
        QPolygonF lower;
        lower << QPointF(118, 122) << QPointF(196, 196) << QPointF(160, 196) << QPointF(104, 142);
        p.drawPolygon(lower);
    }
    return encode(image, "PNG", -1);
}

} // namespace kervo::appserver
