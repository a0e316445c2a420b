/*
 * Carries out administrative account work on the database: finding a user by name, binding
 * computers to users, and storing the release number and company name. It also creates accounts,
 * changes passwords or the active flag, lists accounts and account requests, and accepts or
 * refuses requests. Every refusal is thrown as AdminError with a Turkish message. Password and
 * active changes go through an AccountStore, which gives the table name, the name lookup and how
 * to end sessions; kAccounts is the store for kullanicilar. Accepting a request either replaces an
 * existing user's password hash or creates the account through addAccount, then stamps the request
 * as accepted.
 */
#include "calls/accounts.h"

#include "calls/serverutil.h"
#include "calls/session.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QStringList>

namespace kervo::appserver {

namespace {

// Upserts by ID: an ID already registered is moved to the new user, with the new registration
// date.
void bindComputer(Database &db, const QString &computerId, int user, const QString &registeredAt)
{
    Statement bind = db.prepare(
        "INSERT INTO bilgisayarlar (BILGISAYARID, KULLANICINO, KAYITTARIHI) VALUES (?, ?, ?)"
        " ON CONFLICT (BILGISAYARID) DO UPDATE SET KULLANICINO = excluded.KULLANICINO,"
        " KAYITTARIHI = excluded.KAYITTARIHI");
    bind.bind(1, computerId).bind(2, user).bind(3, registeredAt);
    bind.run();
}

// Both overloads answer whether the query yields at least one row for the key; one binds text, the
// other a number.
bool rowExists(Database &db, std::string_view sql, const QString &key)
{
    Statement st = db.prepare(sql);
    st.bind(1, key);
    return st.step();
}

bool rowExists(Database &db, std::string_view sql, int key)
{
    Statement st = db.prepare(sql);
    st.bind(1, key);
    return st.step();
}

QString kindName(int kind)
{
    // Kinds 0 to 4 have names; any other number prints as "tip N", e.g. 7 gives "tip 7".
    switch (kind) {
    case 0:
        return QStringLiteral("bayi");
    case 1:
        return QStringLiteral("satıcı");
    case 2:
        return QStringLiteral("satıcı (fiyat değiştirir)");
    case 3:
        return QStringLiteral("bayi (tip 3)");
    case 4:
        return QStringLiteral("bayi (tip 4)");
    }
    return QStringLiteral("tip %1").arg(kind);
}

} // namespace

int findAccount(Database &db, const QString &userName)
{
    // The name as written first; otherwise the one user whose name folds alike, so that "bayi4"
    // finds BAYI4 whatever the keyboard made of the i.
    const QString wanted = userName.trimmed();
    int user = 0;
    QStringList similar;
    Statement find = db.prepare("SELECT SIRANO, ADI FROM kullanicilar ORDER BY SIRANO");
    while (find.step()) {
        // Only the wanted name is trimmed; the stored name must match exactly. An exact match wins
        // at once, even when fold-alike rows were seen earlier in SIRANO order.
        if (find.qstring(1) == wanted)
            return find.int32(0);
        if (searchFold(find.qstring(1)) == searchFold(wanted)) {
            user = find.int32(0);
            similar << find.qstring(1);
        }
    }
    // Two or more fold-alike names and no exact match are refused, listing the names, rather than
    // picking one.
    if (similar.size() > 1)
        throw AdminError(
            ("Birden fazla kullanıcı eşleşiyor: " + similar.join(u", ")).toStdString());
    if (user == 0)
        throw AdminError(("Kullanıcı bulunamadı: " + userName).toStdString());
    return user;
}

int registerComputer(Database &db, const QString &computerId, const QString &userName,
                     const QString &registeredAt)
{
    const QString id = computerId.trimmed();
    // An empty or all-blank ID is refused before the transaction starts.
    if (id.isEmpty())
        throw AdminError("Bilgisayar kimliği boş olamaz.");
    // The lookup and the binding run inside db.transaction, whose value is the user number
    // returned.
    return db.transaction([&] {
        const int user = findAccount(db, userName);
        bindComputer(db, id, user, registeredAt);
        return user;
    });
}

void setRelease(Database &db, int release)
{
    // Values below 1 are refused; the setting is stored as decimal text, e.g. "12".
    if (release < 1)
        throw AdminError("Sürüm numarası 1 veya daha büyük olmalı.");
    writeSetting(db, kSettingRelease, QString::number(release));
}

void setCompanyName(Database &db, const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw AdminError("Firma adı boş olamaz.");
    // The limit counts UTF-16 code units of the trimmed name, as QString::size does.
    if (n.size() > 80)
        throw AdminError("Firma adı en çok 80 karakter olabilir.");
    for (const QChar c : n) {
        // Any control character, such as a tab or newline, and the Unicode line and paragraph
        // separators are refused.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            throw AdminError("Firma adı tek satır olmalı.");
    }
    writeSetting(db, kSettingCompanyName, n);
}

int addAccount(Database &db, const NewAccount &a, const QString &passwordHash, const QString &now)
{
    const QString name = a.name.trimmed();
    const QString computer = a.computerId.trimmed();
    if (name.isEmpty())
        throw AdminError("Kullanıcı adı boş olamaz.");
    // The duplicate check compares the trimmed name with ADI exactly.
    if (rowExists(db, "SELECT 1 FROM kullanicilar WHERE ADI = ?", name))
        throw AdminError(("Bu adda bir kullanıcı zaten var: " + name).toStdString());
    if (a.kind < 0 || a.kind > 4)
        throw AdminError("Hesap türü 0 ile 4 arasında olmalı (0, 3, 4 bayi; 1, 2 satıcı).");
    // saticiHesabi decides which link the kind needs: a salesperson account needs an existing
    // SATICINO, any other account an existing CARINO.
    const bool salesperson = saticiHesabi(a.kind);
    if (salesperson && !rowExists(db, "SELECT 1 FROM saticilar WHERE SATICINO = ?", a.salesperson))
        throw AdminError(
            QStringLiteral("Satıcı hesabı için geçerli bir satıcı numarası gerekli: %1")
                .arg(a.salesperson)
                .toStdString());
    if (!salesperson && !rowExists(db, "SELECT 1 FROM cariler WHERE CARINO = ?", a.customer))
        throw AdminError(QStringLiteral("Bayi hesabı için geçerli bir cari numarası gerekli: %1")
                             .arg(a.customer)
                             .toStdString());
    // A computer already registered is refused here; register moves it instead.
    if (!computer.isEmpty() &&
        rowExists(db, "SELECT 1 FROM bilgisayarlar WHERE BILGISAYARID = ?", computer))
        throw AdminError(
            ("Bilgisayar başka bir hesaba kayıtlı: " + computer + " (register ile taşınır)")
                .toStdString());
    if (passwordHash.isEmpty())
        throw AdminError("Şifre boş olamaz.");

    Statement ins = db.prepareInsert(
        "INSERT INTO kullanicilar (ADI, SIFREOZETI, AKTIF, MUSTERITIPI, KULLANICIMAIL, CARINO,"
        " SATICINO) VALUES (?, ?, ?, ?, ?, ?, ?)",
        "SIRANO");
    ins.bind(1, name).bind(2, passwordHash).bind(3, a.active ? 1 : 0).bind(4, a.kind);
    ins.bind(5, a.mail.trimmed());
    // A salesperson account stores SATICINO with CARINO null, and any other account the reverse.
    // accountOfComputer relies on this when it takes the salesperson from the user or else from
    // the customer.
    if (salesperson)
        ins.bindNull(6).bind(7, a.salesperson);
    else
        ins.bind(6, a.customer).bindNull(7);
    // The value runInsert gives back, for the SIRANO column named in prepareInsert, is used as the
    // new user's number.
    const int user = int(ins.runInsert());
    // A computer given with the account is bound with the creation time as its registration date.
    if (!computer.isEmpty())
        bindComputer(db, computer, user, now);
    return user;
}

void setStoredPassword(Database &db, const AccountStore &store, const QString &name,
                       const QString &passwordHash)
{
    if (passwordHash.isEmpty())
        throw AdminError("Şifre boş olamaz.");
    // store.find resolves the name first; for kAccounts that is findAccount, which throws when no
    // single user matches.
    const int number = store.find(db, name);
    Statement st =
        db.prepare(std::string("UPDATE ") + store.table + " SET SIFREOZETI = ? WHERE SIRANO = ?");
    st.bind(1, passwordHash).bind(2, number);
    st.run();
    // Sessions are ended after the new hash is stored, so existing sessions of that user end.
    store.endSessions(db, number);
}

void setStoredActive(Database &db, const AccountStore &store, const QString &name, bool active)
{
    const int number = store.find(db, name);
    Statement st =
        db.prepare(std::string("UPDATE ") + store.table + " SET AKTIF = ? WHERE SIRANO = ?");
    st.bind(1, active ? 1 : 0).bind(2, number);
    st.run();
    // Only deactivating ends sessions; activating leaves them as they are.
    if (!active)
        store.endSessions(db, number);
}

namespace {

// The store for ordinary users: the kullanicilar table, findAccount for lookup, and endSessions
// for ending a user's sessions.
const AccountStore kAccounts = {"kullanicilar", findAccount,
                                [](Database &db, int user) { endSessions(db, user); }};

} // namespace

void setAccountPassword(Database &db, const QString &userName, const QString &passwordHash)
{
    setStoredPassword(db, kAccounts, userName, passwordHash);
}

void setAccountActive(Database &db, const QString &userName, bool active)
{
    setStoredActive(db, kAccounts, userName, active);
}

QString listAccounts(Database &db)
{
    Statement st =
        db.prepare("SELECT u.SIRANO, u.ADI, u.MUSTERITIPI, u.AKTIF, COALESCE(c.CARIKOD, ''),"
                   " COALESCE(s.ADI, ''), u.KULLANICIMAIL,"
                   " COALESCE((SELECT group_concat(BILGISAYARID, ', ') FROM bilgisayarlar b"
                   " WHERE b.KULLANICINO = u.SIRANO), '')"
                   " FROM kullanicilar u LEFT JOIN cariler c ON c.CARINO = u.CARINO"
                   " LEFT JOIN saticilar s ON s.SATICINO = u.SATICINO ORDER BY u.SIRANO");
    QString out;
    // One line per user, e.g. "#3  BAYI4  bayi  aktif", followed by the customer code, salesperson
    // name, mail and computers only when they are not empty. The computers are joined with ", " by
    // group_concat.
    while (st.step()) {
        out += QStringLiteral("#%1  %2  %3  %4")
                   .arg(st.int32(0))
                   .arg(st.qstring(1), kindName(st.int32(2)), st.int32(3) ? u"aktif" : u"pasif");
        if (!st.qstring(4).isEmpty())
            out += QStringLiteral("  cari ") + st.qstring(4);
        if (!st.qstring(5).isEmpty())
            out += QStringLiteral("  satıcı ") + st.qstring(5);
        if (!st.qstring(6).isEmpty())
            out += QStringLiteral("  ") + st.qstring(6);
        if (!st.qstring(7).isEmpty())
            out += QStringLiteral("  bilgisayar ") + st.qstring(7);
        out += QLatin1Char('\n');
    }
    return out;
}

QString listAccountRequests(Database &db)
{
    // Requests are giden_mail rows of TUR 'istek'. A non-null KULLANICINO marks a new password for
    // an existing user; otherwise the row asks for a new account.
    Statement st =
        db.prepare("SELECT m.SIRANO, m.TARIH, m.KULLANICINO IS NOT NULL, COALESCE(u.ADI, ''),"
                   " m.BILGISAYARID, m.KULLANICIADI, m.FIRMAADI, m.KABULTARIHI, m.RETTARIHI"
                   " FROM giden_mail m LEFT JOIN kullanicilar u ON u.SIRANO = m.KULLANICINO"
                   " WHERE m.TUR = 'istek' ORDER BY m.SIRANO");
    QString out;
    while (st.step()) {
        out += QStringLiteral("#%1  %2  ").arg(st.int64(0)).arg(st.qstring(1));
        out += st.int32(2) ? QStringLiteral("yeni şifre: ") + st.qstring(3)
                           : QStringLiteral("yeni hesap: ") + st.qstring(5);
        out += QStringLiteral("  bilgisayar ") + st.qstring(4);
        if (!st.qstring(6).isEmpty())
            out += QStringLiteral("  firma ") + st.qstring(6);
        // An accepted date is shown over a refused one; with neither, the request is shown as
        // waiting ("bekliyor").
        out += !st.qstring(7).isEmpty()   ? QStringLiteral("  kabul edildi ") + st.qstring(7)
               : !st.qstring(8).isEmpty() ? QStringLiteral("  reddedildi ") + st.qstring(8)
                                          : QStringLiteral("  bekliyor");
        out += QLatin1Char('\n');
    }
    return out;
}

int acceptAccountRequest(Database &db, qint64 number, const NewAccount &details, const QString &now)
{
    Statement st =
        db.prepare("SELECT KULLANICINO, KULLANICIADI, SIFREOZETI, BILGISAYARID, MAIL, KABULTARIHI,"
                   " RETTARIHI FROM giden_mail WHERE SIRANO = ? AND TUR = 'istek'");
    st.bind(1, std::int64_t(number));
    if (!st.step())
        throw AdminError(QStringLiteral("Hesap isteği bulunamadı: %1").arg(number).toStdString());
    // A request already accepted or already refused is not processed again, and the error names
    // its date.
    if (!st.qstring(5).isEmpty())
        throw AdminError(QStringLiteral("Hesap isteği %1 zaten kabul edildi (%2).")
                             .arg(number)
                             .arg(st.qstring(5))
                             .toStdString());
    if (!st.qstring(6).isEmpty())
        throw AdminError(QStringLiteral("Hesap isteği %1 reddedilmişti (%2).")
                             .arg(number)
                             .arg(st.qstring(6))
                             .toStdString());
    const bool newPassword = !st.isNull(0);
    const int asker = newPassword ? st.int32(0) : 0;
    const QString hash = st.qstring(2);
    NewAccount account = details;
    // Any of name, computer or mail left blank in details is taken from the request.
    if (account.name.trimmed().isEmpty())
        account.name = st.qstring(1);
    if (account.computerId.trimmed().isEmpty())
        account.computerId = st.qstring(3);
    if (account.mail.trimmed().isEmpty())
        account.mail = st.qstring(4);
    // The read is finished before the updates below write to the same table.
    st.reset();

    int user = asker;
    // For a password request, the request's hash replaces the user's and that user's sessions end;
    // details are not used.
    if (newPassword) {
        if (hash.isEmpty())
            throw AdminError("İstekte şifre yok.");
        Statement up = db.prepare("UPDATE kullanicilar SET SIFREOZETI = ? WHERE SIRANO = ?");
        up.bind(1, hash).bind(2, asker);
        up.run();
        endSessions(db, asker);
    } else {
        // A new account goes through addAccount's checks with the request's hash, so an empty hash
        // is refused there.
        user = addAccount(db, account, hash, now);
    }
    // The request is stamped as accepted, with the user number returned.
    Statement done = db.prepare("UPDATE giden_mail SET KABULTARIHI = ? WHERE SIRANO = ?");
    done.bind(1, now).bind(2, std::int64_t(number));
    done.run();
    return user;
}

void refuseAccountRequest(Database &db, qint64 number, const QString &now)
{
    Statement st = db.prepare(
        "SELECT KABULTARIHI, RETTARIHI FROM giden_mail WHERE SIRANO = ? AND TUR = 'istek'");
    st.bind(1, std::int64_t(number));
    if (!st.step())
        throw AdminError(QStringLiteral("Hesap isteği bulunamadı: %1").arg(number).toStdString());
    // Either date being set means the request was already decided, so it cannot be refused again.
    if (!st.qstring(0).isEmpty() || !st.qstring(1).isEmpty())
        throw AdminError(
            QStringLiteral("Hesap isteği %1 zaten sonuçlandı.").arg(number).toStdString());
    st.reset();
    Statement done = db.prepare("UPDATE giden_mail SET RETTARIHI = ? WHERE SIRANO = ?");
    done.bind(1, now).bind(2, std::int64_t(number));
    done.run();
}

} // namespace kervo::appserver
