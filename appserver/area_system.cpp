/*
 * Serves the system-area remote methods: echoing a value, reversing text by visible characters,
 * and BuyukGetir, which answers a computer's account record for sign-in. accountOfComputer reads
 * the account registered to a computer ID, together with its customer and salesperson details.
 * signInAnswer builds on that record: it checks the sent credentials against the stored hash and
 * keeps the full record only when they match. Otherwise it replaces the record with a bare one.
 * registerSystemMethods binds the three method names to handlers that write their answer into
 * CallResult.value.
 */
#include "area_system.h"

#include "areas.h"
#include "database.h"
#include "methodregistry.h"
#include "schema.h"
#include "secrets.h"

#include <QTextBoundaryFinder>

namespace kervo::appserver {

// Walks grapheme boundaries from the end and appends each span between a boundary and the previous
// end. For "ab", the boundaries are 0, 1 and 2. Starting at 2, the walk appends "b" and sets end
// to 1, then appends "a" and sets end to 0, then gets -1 and stops, giving "ba".
QString reverseText(const QString &text)
{
    QString out;
    // The reversed text has exactly as many code units as the input, so one reservation covers
    // every append.
    out.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = text.size();
    finder.toEnd();
    // toPreviousBoundary answers -1 once the walk is before the start, which ends the loop; for
    // empty text, nothing is appended.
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
    // The LEFT JOINs and COALESCE defaults mean a user with no customer or salesperson still
    // yields a row, with 0 or '' in those columns. The salesperson is the user's own SATICINO when
    // set, otherwise the customer's.
    Statement st =
        db.prepare("SELECT u.SIRANO, u.ADI, u.AKTIF, u.MUSTERITIPI, u.KULLANICIMAIL,"
                   " COALESCE(c.CARINO, 0), COALESCE(c.CARIKOD, ''), COALESCE(c.CARIADI, ''),"
                   " COALESCE(s.SATICINO, 0), COALESCE(s.ADI, ''), COALESCE(s.TELEFON, ''),"
                   " COALESCE(s.MAIL, '')"
                   " FROM bilgisayarlar b JOIN kullanicilar u ON u.SIRANO = b.KULLANICINO"
                   " LEFT JOIN cariler c ON c.CARINO = u.CARINO"
                   " LEFT JOIN saticilar s ON s.SATICINO = COALESCE(u.SATICINO, c.SATICINO)"
                   " WHERE b.BILGISAYARID = ?");
    st.bind(1, computerId);
    // With no row, the record keeps Varmi false and only the ID and version already set.
    if (!st.step())
        return r;
    r.SetVarmi(true);
    r.SetSirano(st.int32(0));
    r.SetADI(st.qstring(1));
    r.SetAKTIF(st.int32(2));
    r.SetMusteriTipi(st.int32(3));
    r.SetKullanicimail(st.qstring(4));
    r.SetCARINO(st.int32(5));
    r.Setcarikod(st.qstring(6));
    r.SetCariAdi(st.qstring(7));
    r.SetSaticiNo(st.int32(8));
    r.SetSaticiAdi(st.qstring(9));
    r.SetSaticiTelefon(st.qstring(10));
    r.SetSaticiMail(st.qstring(11));
    return r;
}

SignInAnswer signInAnswer(Database &db, const QString &computerId,
                          const std::optional<Credentials> &credentials)
{
    TSonucBilgisi account = accountOfComputer(db, computerId);
    // An unknown computer gets accountOfComputer's record unchanged and user number 0.
    if (!account.Varmi())
        return {std::move(account), 0};
    if (credentials) {
        Statement st = db.prepare("SELECT SIFREOZETI FROM kullanicilar WHERE SIRANO = ?");
        st.bind(1, account.Sirano());
        // The hash is checked whatever the name: a wrong name takes as long as a wrong password.
        const bool passwordMatches =
            st.step() && verifyPassword(st.qstring(0), credentials->password);
        // All three must hold: the hash matches, the name is exactly ADI, and AKTIF is 1. Any
        // failure falls through to the bare record.
        if (passwordMatches && credentials->name == account.ADI() && account.AKTIF() == 1) {
            account.SetSIFRE(credentials->password);
            const qint32 user = account.Sirano();
            return {std::move(account), user};
        }
    }
    // A fresh record carries only Varmi, Version and BILGISAYARID, so a caller without matching
    // credentials receives none of the account's other fields.
    TSonucBilgisi bare;
    bare.SetVarmi(true);
    bare.SetVersion(account.Version());
    bare.SetBILGISAYARID(account.BILGISAYARID());
    return {std::move(bare), 0};
}

void registerSystemMethods(MethodRegistry &registry)
{
    registry.add("EchoString", [](const CallArgs &args, CallResult &result, Database &) {
        result.value = args.string("Value").toStdString();
    });
    registry.add("ReverseString", [](const CallArgs &args, CallResult &result, Database &) {
        result.value = reverseText(args.string("Value")).toStdString();
    });
    // Only the record is marshalled into the answer; userNo stays on the server side.
    registry.add("BuyukGetir", [](const CallArgs &args, CallResult &result, Database &db) {
        const SignInAnswer answer = signInAnswer(db, args.string("idsi"), args.credentials());
        result.value = wire::marshal(&answer.record);
    });
}

} // namespace kervo::appserver
