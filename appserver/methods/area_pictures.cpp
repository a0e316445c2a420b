// Item pictures in every form clients ask for: the bytes as a stream with their length
// (ResimVer5, HttpResimVer), as a JSON array of bytes (ResimVer6), as base64 text (BuyukResimVer)
// and as a thumbnail of at most 160 x 160 pixels (KucukResimVer). An item without a picture has
// no bytes.

#include "calls/methodregistry.h"
#include "methods/areas.h"
#include "storage/database.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace kervo::appserver {

namespace {

std::string imageOf(Database &db, qint32 stokno)
{
    Statement st = db.prepare("SELECT RESIM FROM stok_resim WHERE STOKNO = ?");
    st.bind(1, stokno);
    return st.step() ? std::string(st.blob(0)) : std::string();
}

QByteArray smallImage(const std::string &bytes)
{
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    QImage image;
    if (raw.isEmpty() || !image.loadFromData(raw))
        return raw;
    if (image.width() <= 160 && image.height() <= 160)
        return raw;
    const QImage scaled = image.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "JPG", 85);
    return out;
}

} // namespace

void registerPictureMethods(MethodRegistry &registry)
{
    registry.add("ResimVer5", [](const CallArgs &args, CallResult &result, Database &db) {
        std::string bytes = imageOf(db, args.int32("stokno"));
        result.outs.push_back(qint64(bytes.size()));
        result.stream = std::move(bytes);
    });
    registry.add("ResimVer6", [](const CallArgs &args, CallResult &result, Database &db) {
        const std::string bytes = imageOf(db, args.int32("stokno"));
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (unsigned char b : bytes)
            array.push_back(int(b));
        result.outs.push_back(qint64(bytes.size()));
        result.value = std::move(array);
    });
    registry.add("BuyukResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        const std::string bytes = imageOf(db, args.int32("stokno"));
        result.outs.push_back(qint32(bytes.size()));
        result.value = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
    });
    registry.add("KucukResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.value = smallImage(imageOf(db, args.int32("stokno"))).toBase64().toStdString();
    });
    registry.add("HttpResimVer", [](const CallArgs &args, CallResult &result, Database &db) {
        result.stream = imageOf(db, args.int32("stokno"));
    });
}

} // namespace kervo::appserver
