#include "area_system.h"

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "schema.h"

#include <QTextBoundaryFinder>

namespace kervo::appserver {

QString reverseText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = text.size();
    finder.toEnd();
    while (finder.toPreviousBoundary() >= 0) {
        const qsizetype start = finder.position();
        out += QStringView(text).mid(start, end - start);
        end = start;
    }
    return out;
}

TSonucBilgisi accountOfComputer(Database &db, const QString &computerId)
{
    TSonucBilgisi r;
    r.SetBILGISAYARID(computerId);
    r.SetVersion(releaseNumber(db));
    r.SetVarmi(false);
    Statement st =
        db.prepare("SELECT u.SIRANO, u.ADI, u.SIFRE, u.AKTIF, u.MUSTERITIPI, u.KULLANICIMAIL,"
                   " COALESCE(c.CARINO, 0), COALESCE(c.CARIKOD, ''), COALESCE(c.CARIADI, ''),"
                   " COALESCE(s.SATICINO, 0), COALESCE(s.ADI, ''), COALESCE(s.TELEFON, ''),"
                   " COALESCE(s.MAIL, '')"
                   " FROM bilgisayarlar b JOIN kullanicilar u ON u.SIRANO = b.KULLANICINO"
                   " LEFT JOIN cariler c ON c.CARINO = u.CARINO"
                   " LEFT JOIN saticilar s ON s.SATICINO = COALESCE(u.SATICINO, c.SATICINO)"
                   " WHERE b.BILGISAYARID = ?");
    st.bind(1, computerId);
    if (!st.step())
        return r;
    r.SetVarmi(true);
    r.SetSirano(st.int32(0));
    r.SetADI(st.qstring(1));
    r.SetSIFRE(st.qstring(2));
    r.SetAKTIF(st.int32(3));
    r.SetMusteriTipi(st.int32(4));
    r.SetKullanicimail(st.qstring(5));
    r.SetCARINO(st.int32(6));
    r.Setcarikod(st.qstring(7));
    r.SetCariAdi(st.qstring(8));
    r.SetSaticiNo(st.int32(9));
    r.SetSaticiAdi(st.qstring(10));
    r.SetSaticiTelefon(st.qstring(11));
    r.SetSaticiMail(st.qstring(12));
    return r;
}

void registerSystemMethods(MethodRegistry &registry)
{
    registry.add("EchoString", [](const CallArgs &args, CallResult &result, Database &) {
        result.value = args.string("Value").toStdString();
    });
    registry.add("ReverseString", [](const CallArgs &args, CallResult &result, Database &) {
        result.value = reverseText(args.string("Value")).toStdString();
    });
    registry.add("BuyukGetir", [](const CallArgs &args, CallResult &result, Database &db) {
        const TSonucBilgisi record = accountOfComputer(db, args.string("idsi"));
        result.value = wire::marshal(&record);
    });
}

} // namespace kervo::appserver
