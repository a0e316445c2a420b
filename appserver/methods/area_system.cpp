/*
 * Answers the system calls: an echo, a reverse of the text that keeps each visible character
 * whole, and the sign-in BuyukGetir. signIn first asks signInAttemptRefused, which in one
 * transaction either refuses the computer and address or records the attempt in giris_hatalari as
 * failed before any check. signInAnswer then checks the stored hash, the name and the active flag.
 * Success clears that pair's rows and opens a session, and every refused or failed attempt is
 * written to stderr.
 */
#include "methods/area_system.h"

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/session.h"
#include "methods/areas.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/secrets.h"

#include <QTextBoundaryFinder>

#include <cstdio>

namespace kervo::appserver {

QString reverseText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // The finder walks grapheme boundaries back from the end, and each step copies the span up to
    // the previous cut. For "ab", starting at end 2, boundary 1 copies "b", boundary 0 copies "a",
    // and then the finder returns -1 and the loop stops.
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
    // The salesperson is the user's own when set, else the customer's. The LEFT JOINs with
    // COALESCE give 0 or '' when there is neither customer nor salesperson.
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
    // An unknown computer gets accountOfComputer's record as it is, with userNo 0.
    if (!account.Varmi())
        return {std::move(account), 0};
    if (credentials) {
        Statement st = db.prepare("SELECT SIFREOZETI FROM kullanicilar WHERE SIRANO = ?");
        st.bind(1, account.Sirano());
        // The hash is checked whatever the name: a wrong name takes as long as a wrong password.
        const bool passwordMatches =
            st.step() && verifyPassword(st.qstring(0), credentials->password);
        // A correct password on an inactive account, or a wrong name, still falls through to the
        // bare record.
        if (passwordMatches && credentials->name == account.ADI() && account.AKTIF() == 1) {
            account.SetSIFRE(credentials->password);
            const qint32 user = account.Sirano();
            return {std::move(account), user};
        }
    }
    // Built fresh so that no user, customer or salesperson field of the account leaks on a
    // failure.
    TSonucBilgisi bare;
    bare.SetVarmi(true);
    bare.SetVersion(account.Version());
    bare.SetBILGISAYARID(account.BILGISAYARID());
    return {std::move(bare), 0};
}

namespace {

// Whether the failed sign-ins of the computer from the address refuse the next one now: those
// within kFailedSignInMinutes before the last of them count.
bool tooManyFailures(Database &db, const QString &computerId, const QString &address,
                     const QDateTime &now)
{
    constexpr qint64 kWindow = qint64(kFailedSignInMinutes) * 60;
    Statement st =
        db.prepare("SELECT ZAMAN FROM giris_hatalari WHERE BILGISAYARID = ? AND ADRES = ?"
                   " AND ZAMAN >= ? ORDER BY ZAMAN DESC");
    // Only rows from the last two windows are read, newest first, so the first row is the last
    // failure.
    st.bind(1, computerId).bind(2, address).bind(3, isoMoment(now.addSecs(-2 * kWindow)));
    if (!st.step())
        return false;
    const QDateTime last = QDateTime::fromString(st.qstring(0), Qt::ISODate);
    int failures = 1;
    // Rows come ever older, so the loop stops at the first one more than a window before the last.
    // With a 900 s window and failures at 10:00 through 10:04, five count, and a sixth attempt is
    // refused until 10:19.
    while (st.step() && QDateTime::fromString(st.qstring(0), Qt::ISODate).secsTo(last) <= kWindow)
        ++failures;
    return last.secsTo(now) < failedSignInWaitSeconds(failures);
}

void log(const QString &text)
{
    std::fprintf(stderr, "kervo-appserver: %s\n", text.toUtf8().constData());
}

} // namespace

int failedSignInWaitSeconds(int failures)
{
    // Below the limit there is no wait at all; at or over it the wait is the whole window, counted
    // from the last failure.
    return failures >= kMostFailedSignIns ? kFailedSignInMinutes * 60 : 0;
}

bool signInAttemptRefused(Database &db, const QString &computerId, const QString &address,
                          const QDateTime &now)
{
    return db.transaction([&] {
        // A refused attempt returns before the insert, so refusals do not lengthen the wait.
        if (tooManyFailures(db, computerId, address, now))
            return true;
        // What is older than two windows counts for no address any more.
        Statement old =
            db.prepare("DELETE FROM giris_hatalari WHERE BILGISAYARID = ? AND ZAMAN < ?");
        old.bind(1, computerId)
            .bind(2, isoMoment(now.addSecs(-qint64(kFailedSignInMinutes) * 120)));
        old.run();
        Statement attempt =
            db.prepare("INSERT INTO giris_hatalari (BILGISAYARID, ADRES, ZAMAN) VALUES (?, ?, ?)");
        // The attempt is stored as a failure before the password is checked; only
        // clearSignInFailures removes it.
        attempt.bind(1, computerId).bind(2, address).bind(3, isoMoment(now));
        attempt.run();
        return false;
    });
}

void clearSignInFailures(Database &db, const QString &computerId, const QString &address)
{
    // Removes every row of the pair, so one correct sign-in resets the count to zero.
    Statement clear = db.prepare("DELETE FROM giris_hatalari WHERE BILGISAYARID = ? AND ADRES = ?");
    clear.bind(1, computerId).bind(2, address);
    clear.run();
}

SignInAnswer signIn(Database &db, const QString &computerId, const QString &address,
                    const std::optional<Credentials> &credentials, const QDateTime &now)
{
    const QString &id = computerId;
    // With no credentials or an unregistered computer, nothing is counted and there is no password
    // to guess.
    if (!credentials || !accountOfComputer(db, id).Varmi())
        return signInAnswer(db, id, credentials);
    const bool refused = signInAttemptRefused(db, id, address, now);
    if (refused) {
        log(QStringLiteral("giriş reddedildi: bilgisayar %1, adres %2: art arda hatalı girişler")
                .arg(id, address));
        // Passing no credentials makes the answer the bare record, without any hash check.
        return signInAnswer(db, id, std::nullopt);
    }
    SignInAnswer answer = signInAnswer(db, id, credentials);
    // userNo is nonzero only when name, password and active flag all matched.
    if (answer.userNo != 0) {
        clearSignInFailures(db, id, address);
    } else {
        log(QStringLiteral("hatalı giriş: bilgisayar %1, adres %2, kullanıcı adı %3")
                .arg(id, address, credentials->name));
    }
    return answer;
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
        const QString computer = args.string("idsi");
        const QDateTime now = serverNow();
        const SignInAnswer answer =
            signIn(db, computer, QString::fromStdString(args.address()), args.credentials(), now);
        // A session is opened only for a successful sign-in; a failed one leaves sessionToken
        // unset.
        if (answer.userNo != 0)
            result.sessionToken = openSession(db, answer.userNo, computer, now);
        result.value = wire::marshal(&answer.record);
    });
}

} // namespace kervo::appserver
