/*
 * Writes the audit table denetim and reads it back. recordChange turns a call into one row: the
 * text of its in-parameters, its answer and the handler's note, with the caller's number and name.
 * recordAdministration writes the same columns with user number 0 and the action under a fixed
 * prefix. changedSomething decides from the answer alone whether a call is worth a row.
 * listChanges prints the rows in record order, filtered by customer and user name.
 */
#include "calls/audit.h"

#include "storage/database.h"

namespace kervo::appserver {

namespace {

// "name=value" of every in-parameter but session records, then the answer.
QString details(const MethodDef &method, const nlohmann::ordered_json &params,
                const CallResult &result)
{
    // Values pair with the declared parameters by position and stop at the shorter list, so extra
    // values are never printed; each value is JSON-dumped, so a text shows quoted, e.g. kod="abc".
    QStringList parts;
    for (size_t i = 0; i < method.params.size() && i < params.size(); ++i) {
        const ParamDef &p = method.params[i];
        if (p.out || p.kind == ParamKind::Object || p.kind == ParamKind::ObjectList)
            continue;
        parts << QString::fromUtf8(p.name) + u'=' + QString::fromStdString(params[i].dump());
    }
    QString text = parts.join(QStringLiteral(", "));
    // The answer is added only for a method that returns something and a non-null value, e.g.
    // miktar=2 -> true (not kept).
    if (method.result != ParamKind::None && !result.value.is_null())
        text += QStringLiteral(" -> ") + QString::fromStdString(result.value.dump());
    if (!result.auditNote.isEmpty())
        text += QStringLiteral(" (") + result.auditNote + u')';
    return text;
}

} // namespace

bool changedSomething(const MethodDef &method, const CallResult &result)
{
    // A method without an answer always counts; a boolean counts when true, a number when not 0; a
    // text, object or null answer always counts.
    if (method.result == ParamKind::None)
        return true;
    const nlohmann::ordered_json &v = result.value;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    return true;
}

void recordChange(Database &db, const Caller &caller, qint32 customer, const MethodDef &method,
                  const nlohmann::ordered_json &params, const CallResult &result,
                  const QString &now)
{
    Statement st = db.prepare("INSERT INTO denetim (TARIH, KULLANICINO, KULLANICI, CARINO, ISLEM,"
                              " AYRINTI) VALUES (?, ?, ?, ?, ?, ?)");
    st.bind(1, now).bind(2, caller.userNo).bind(3, caller.userName).bind(4, customer);
    st.bind(5, method.name).bind(6, details(method, params, result));
    st.run();
}

void recordAdministration(Database &db, const QString &administrator, qint32 customer,
                          const QString &action, const QString &details, const QString &now)
{
    Statement st = db.prepare("INSERT INTO denetim (TARIH, KULLANICINO, KULLANICI, CARINO, ISLEM,"
                              " AYRINTI) VALUES (?, 0, ?, ?, ?, ?)");
    st.bind(1, now).bind(2, administrator).bind(3, customer);
    // The 9-character prefix counts within the 60, so only the first 51 characters of the action
    // are kept.
    st.bind(4, (QStringLiteral("Yönetim: ") + action).left(60)).bind(5, details);
    st.run();
}

QString listChanges(Database &db, std::optional<qint32> customer, const QString &userName)
{
    Statement st = db.prepare(
        "SELECT d.SIRANO, d.TARIH, d.KULLANICI, d.CARINO, COALESCE(c.CARIKOD, ''), d.ISLEM,"
        " d.AYRINTI FROM denetim d LEFT JOIN cariler c ON c.CARINO = d.CARINO"
        " WHERE (? = 0 OR d.CARINO = ?) AND (? = '' OR d.KULLANICI = ?) ORDER BY d.SIRANO");
    // The first flag is 1 whenever a customer is given, so customer 0 still filters on CARINO 0;
    // an empty user name matches every user.
    st.bind(1, customer ? 1 : 0).bind(2, customer.value_or(0));
    st.bind(3, userName).bind(4, userName);
    QString out;
    while (st.step()) {
        // The LEFT JOIN keeps rows whose CARINO has no customer (0 among them), printed with an
        // empty code.
        out += QStringLiteral("#%1  %2  %3  cari %4 %5  %6  %7\n")
                   .arg(st.int64(0))
                   .arg(st.qstring(1), st.qstring(2))
                   .arg(st.int32(3))
                   .arg(st.qstring(4), st.qstring(5), st.qstring(6));
    }
    return out;
}

} // namespace kervo::appserver
