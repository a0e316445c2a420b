#include "admin.h"

#include "database.h"
#include "schema.h"
#include "serverutil.h"

namespace kervo::appserver {

int registerComputer(Database &db, const QString &computerId, const QString &userName,
                     const QString &registeredAt)
{
    const QString id = computerId.trimmed();
    if (id.isEmpty())
        throw AdminError("Bilgisayar kimliği boş olamaz.");
    return db.transaction([&] {
        Statement find = db.prepare("SELECT SIRANO FROM kullanicilar WHERE ADI = ?");
        find.bind(1, userName.trimmed());
        if (!find.step()) {
            find.reset();
            find.bind(1, turkishUpper(userName.trimmed()));
            if (!find.step())
                throw AdminError(("Kullanıcı bulunamadı: " + userName).toStdString());
        }
        const int user = find.int32(0);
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
