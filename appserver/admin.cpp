/*
 * Carries out two administrative commands: binding a computer identifier to a user account, and
 * storing the release number as a setting. registerComputer does its name search and its write
 * inside one db.transaction call and returns the user number the lambda returns.
 */
#include "admin.h"

#include "database.h"
#include "schema.h"
#include "serverutil.h"

#include <QStringList>

namespace kervo::appserver {

int registerComputer(Database &db, const QString &computerId, const QString &userName,
                     const QString &registeredAt)
{
    const QString id = computerId.trimmed();
    if (id.isEmpty())
        throw AdminError("Bilgisayar kimliği boş olamaz.");
    return db.transaction([&] {
        // The name as written first; otherwise the one user whose name folds alike, so that
        // "bayi4" finds BAYI4 whatever the keyboard made of the i.
        const QString wanted = userName.trimmed();
        int user = 0;
        QStringList similar;
        // Users are scanned in SIRANO order. An exact name stops the scan and clears the folded
        // matches seen so far, so it wins over them; otherwise every folded match is collected and
        // the last one's number is kept.
        Statement find = db.prepare("SELECT SIRANO, ADI FROM kullanicilar ORDER BY SIRANO");
        while (find.step()) {
            if (find.qstring(1) == wanted) {
                user = find.int32(0);
                similar.clear();
                break;
            }
            if (searchFold(find.qstring(1)) == searchFold(wanted)) {
                user = find.int32(0);
                similar << find.qstring(1);
            }
        }
        // Two or more folded matches without an exact one are refused rather than guessed.
        if (similar.size() > 1)
            throw AdminError(
                ("Birden fazla kullanıcı eşleşiyor: " + similar.join(u", ")).toStdString());
        if (user == 0)
            throw AdminError(("Kullanıcı bulunamadı: " + userName).toStdString());
        // An upsert: a computer that is already bound gets the new user and date in place of a
        // second row.
        Statement bind = db.prepare(
            "INSERT INTO bilgisayarlar (BILGISAYARID, KULLANICINO, KAYITTARIHI) VALUES (?, ?, ?)"
            " ON CONFLICT (BILGISAYARID) DO UPDATE SET KULLANICINO = excluded.KULLANICINO,"
            " KAYITTARIHI = excluded.KAYITTARIHI");
        bind.bind(1, id).bind(2, user).bind(3, registeredAt);
        bind.run();
        return user;
    });
}

void setRelease(Database &db, int release)
{
    if (release < 1)
        throw AdminError("Sürüm numarası 1 veya daha büyük olmalı.");
    writeSetting(db, kSettingRelease, QString::number(release));
}

} // namespace kervo::appserver
