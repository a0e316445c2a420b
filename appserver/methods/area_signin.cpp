#include "methods/area_signin.h"

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "mail/mailqueue.h"
#include "mail/outgoingmail.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "storage/secrets.h"

namespace kervo::appserver {

namespace {

OutgoingMail mailFromArgs(const CallArgs &args, const QString &kind)
{
    OutgoingMail m;
    m.kind = kind;
    m.askedBy = args.caller().userNo;
    m.computerId = args.string("idsi");
    m.subject = args.string("baslik");
    m.firmName = args.string("firmaadi");
    m.address1 = args.string("adres1");
    m.address2 = args.string("adres2");
    m.district = args.string("ilce");
    m.city = args.string("sehir");
    m.phone = args.string("telefon");
    m.fax = args.string("fax");
    m.taxOffice = args.string("vd");
    m.taxNumber = args.string("vn");
    m.contact = args.string("yetkili");
    m.userName = args.string("kullaniciadi");
    // A request asks for a password and keeps its hash; a message has nothing to do with one,
    // so whatever came in that field is dropped.
    const QString password = args.string("sifre");
    if (kind == QLatin1String("istek") && !password.isEmpty())
        m.passwordHash = hashPassword(password);
    m.mail = args.string("mail");
    m.cargoDepot = args.string("kargoambar");
    if (kind == QLatin1String("mesaj"))
        m.message = args.string("konu");
    return m;
}

// A message names who sent it as the session knows him, whatever the call claims: the computer
// the session was opened for, the account's name and its firm (a dealer's customer, a
// salesperson's own name). The rest of the card stays as sent.
void nameRealSender(Database &db, const Caller &caller, OutgoingMail &mail)
{
    if (!caller.signedIn())
        return;
    mail.computerId = caller.computerId;
    mail.userName = caller.userName;
    Statement st = caller.isSalesperson()
                       ? db.prepare("SELECT ADI FROM saticilar WHERE SATICINO = ?")
                       : db.prepare("SELECT CARIADI FROM cariler WHERE CARINO = ?");
    st.bind(1, caller.isSalesperson() ? caller.salesperson : caller.customer);
    mail.firmName = st.step() ? st.qstring(0) : QString();
}

void storeAndMaybeSend(const CallArgs &args, CallResult &result, Database &db, const QString &kind)
{
    // Limits first: a flood of requests must not fill the database or the relay.
    const bool message = kind == QLatin1String("mesaj");
    const QString computer =
        message && args.caller().signedIn() ? args.caller().computerId : args.string("idsi");
    if (const QString problem = mailAdmissionProblem(db, args.caller().userNo, computer);
        !problem.isEmpty())
        throw MethodError("EKervoSinir", problem.toStdString());
    OutgoingMail mail = mailFromArgs(args, kind);
    if (message)
        nameRealSender(db, args.caller(), mail);
    storeOutgoingMail(db, mail, nowIso());
    // The client waits for its answer on its UI thread: the relay is spoken to afterwards, by
    // the mail queue's one sender.
    MailQueue::notify();
    result.value = 1;
}

} // namespace

std::optional<TMobilCariBilgisi> customerCardOfComputer(Database &db, const QString &computerId)
{
    Statement st = db.prepare(
        "SELECT c.CARINO, c.CARIKOD, c.CARIADI, c.ADRES1, c.ADRES2, c.ILCE, c.IL, c.ULKE,"
        " c.TEL1, c.TEL2, c.GSM, c.FAX1, c.FAX2, c.EMAIL, c.YETKILI, c.VERGIDAIRESI, c.VERGINO,"
        " c.OZELKOD, c.ANAGRUP, c.ALTGRUP, u.ADI, u.KULLANICIMAIL,"
        " COALESCE(s.ADI, ''), COALESCE(s.TELEFON, ''), COALESCE(s.MAIL, ''),"
        " COALESCE(b.TLBORC, 0), COALESCE(b.TLALACAK, 0), COALESCE(b.TLBAKIYE, 0)"
        " FROM bilgisayarlar k JOIN kullanicilar u ON u.SIRANO = k.KULLANICINO"
        " JOIN cariler c ON c.CARINO = u.CARINO"
        " LEFT JOIN saticilar s ON s.SATICINO = c.SATICINO"
        " LEFT JOIN cari_bakiye b ON b.CARINO = c.CARINO"
        " WHERE k.BILGISAYARID = ?");
    st.bind(1, computerId);
    if (!st.step())
        return std::nullopt;
    TMobilCariBilgisi k;
    k.SetBILGISAYARID(computerId);
    k.SetCARINO(st.int32(0));
    k.SetCARIKOD(st.qstring(1));
    k.SetCARIADI(st.qstring(2));
    k.SetADRES1(st.qstring(3));
    k.SetADRES2(st.qstring(4));
    k.SetILCE(st.qstring(5));
    k.SetSEHIR(st.qstring(6));
    k.SetULKE(st.qstring(7));
    k.SetTEL1(st.qstring(8));
    k.SetTEL2(st.qstring(9));
    k.SetGSM(st.qstring(10));
    k.SetFAX1(st.qstring(11));
    k.SetFAX2(st.qstring(12));
    k.SetEMAIL(st.qstring(13));
    k.SetYETKILI(st.qstring(14));
    k.SetVERGIDAIRESI(st.qstring(15));
    k.SetVERGINO(st.qstring(16));
    k.SetOzelKod(st.qstring(17));
    k.SetAnaGrup(st.qstring(18));
    k.SetAltGrup(st.qstring(19));
    k.SetKULLANICIADI(st.qstring(20));
    k.SetMAIL(st.qstring(21));
    k.SetSATICIADI(st.qstring(22));
    k.SetSATICITELEFON(st.qstring(23));
    k.SetSATICIMAIL(st.qstring(24));
    k.SetTLBORC(st.real(25));
    k.SetTLALACAK(st.real(26));
    k.SetTLBAKIYE(st.real(27));
    // SIFRE stays empty: the card travels into mails, and a password has no place there.
    return k;
}

void registerSigninMethods(MethodRegistry &registry)
{
    // sirano is not used to look anything up: a client asks for the card of its own computer's
    // account, never for another's.
    registry.add("MobilCariBilgisiGetir",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     const auto card = customerCardOfComputer(db, args.string("_idsi"));
                     result.value = card ? wire::marshal(&*card) : nlohmann::ordered_json();
                 });
    registry.add("MailGonserCari", [](const CallArgs &args, CallResult &result, Database &db) {
        storeAndMaybeSend(args, result, db, QStringLiteral("istek"));
    });
    registry.add("MailGonserCariNormal",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     storeAndMaybeSend(args, result, db, QStringLiteral("mesaj"));
                 });
}

} // namespace kervo::appserver
