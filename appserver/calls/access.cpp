/*
 * Decides whether the signed-in caller may make a call, before its handler runs. checkAccess first
 * checks every TSonucBilgisi session record the method takes, then each parameter its AccessRule
 * lists. It checks those parameters through checkParam, which turns an order, invoice, collection
 * or basket number into its owning customer via ownerOf and tests reachesCustomer. Last comes the
 * price-change rule. Every refusal goes through deny, which throws AccessDenied. The result is the
 * customer the call is for.
 */
#include "calls/access.h"

#include "storage/database.h"
#include "wire/sonucbilgisi.h"

namespace kervo::appserver {

namespace {

// The message ends with the method and parameter name, e.g. "SepetEkle carino".
[[noreturn]] void deny(const std::string &what)
{
    throw AccessDenied("Bu işleme yetkiniz yok / not allowed: " + what);
}

// The customer a row of the table belongs to, found by its key; nothing when there is no row.
std::optional<qint32> ownerOf(Database &db, Names names, qint32 key)
{
    // Only the table-backed kinds have a query. Customer, CustomerText, User and Computer reach
    // the default and give nothing, but checkParam handles those before calling here.
    const char *sql = nullptr;
    switch (names) {
    case Names::Order:
        sql = "SELECT CARINO FROM siparis WHERE IDNO = ?";
        break;
    case Names::OrderLine:
        sql = "SELECT o.CARINO FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
              " WHERE l.SIRANO = ?";
        break;
    case Names::Invoice:
        sql = "SELECT CARINO FROM fatura WHERE IDNO = ?";
        break;
    case Names::Collection:
        sql = "SELECT CARINO FROM tahsilat WHERE IDNO = ?";
        break;
    case Names::BasketLine:
        sql = "SELECT CARINO FROM sepet WHERE SIRANO = ?";
        break;
    default:
        return std::nullopt;
    }
    Statement st = db.prepare(sql);
    st.bind(1, key);
    // A key with no row names no customer; checkParam then treats it as 0, which passes.
    if (!st.step())
        return std::nullopt;
    return st.int32(0);
}

// Checks one parameter of the rule; the customer it names (0 for none).
qint32 checkParam(Database &db, const CallArgs &args, const ParamRule &p)
{
    const Caller &caller = args.caller();
    const std::string what = std::string(args.method().name) + " " + p.param;
    qint32 customer = 0;
    switch (p.names) {
    case Names::Customer:
        customer = args.int32(p.param);
        break;
    case Names::CustomerText: {
        bool ok = false;
        // Text such as " 42 " gives 42. Text that is not a number, such as "abc", gives 0 and is
        // not checked further.
        customer = args.string(p.param).trimmed().toInt(&ok);
        if (!ok)
            customer = 0;
        break;
    }
    case Names::User: {
        const qint32 user = args.int32(p.param);
        // 0 is allowed; any other number must be the caller's own user. Returning 0 keeps a user
        // parameter from setting the call's customer.
        if (user != 0 && user != caller.userNo)
            deny(what);
        return 0;
    }
    case Names::Computer: {
        Statement st = db.prepare("SELECT KULLANICINO FROM bilgisayarlar WHERE BILGISAYARID = ?");
        st.bind(1, args.string(p.param).trimmed());
        // An ID with no registration passes. An ID registered to a different user is refused.
        if (st.step() && st.int32(0) != caller.userNo)
            deny(what);
        return 0;
    }
    default:
        customer = ownerOf(db, p.names, args.int32(p.param)).value_or(0);
        break;
    }
    if (customer != 0 && !reachesCustomer(db, caller, customer))
        deny(what);
    return customer;
}

} // namespace

bool reachesCustomer(Database &db, const Caller &caller, qint32 carino)
{
    // A salesperson reaches a customer only when a cariler row has that CARINO with his SATICINO.
    // A dealer reaches only caller.customer.
    if (!caller.signedIn())
        return false;
    if (!caller.isSalesperson())
        return carino == caller.customer;
    Statement st = db.prepare("SELECT 1 FROM cariler WHERE CARINO = ? AND SATICINO = ?");
    st.bind(1, carino).bind(2, caller.salesperson);
    return st.step();
}

qint32 checkAccess(Database &db, const CallArgs &args, const AccessRule &rule)
{
    const Caller &caller = args.caller();
    if (!caller.signedIn())
        return 0; // an open call: its handler sees nobody
    qint32 customer = 0;
    // Only parameters declared as TSonucBilgisi objects are checked here; a declared record the
    // call did not send is skipped.
    for (const ParamDef &p : args.method().params) {
        if (p.kind != ParamKind::Object || std::string_view(p.className) != "TSonucBilgisi")
            continue;
        const std::unique_ptr<TSonucBilgisi> record = args.object<TSonucBilgisi>(p.name);
        if (!record)
            continue;
        // A record with the default values (Sirano 0) claims nobody: the token says who calls.
        if (record->Sirano() != 0 && record->Sirano() != caller.userNo)
            deny(std::string(args.method().name) + " " + p.name + ": başka bir kullanıcının kaydı");
        // A salesperson's record carries the customer he chose; a dealer's customer is his own
        // whatever the record says (sessionOfCaller).
        if (caller.isSalesperson() && record->CARINO() != 0 &&
            !reachesCustomer(db, caller, record->CARINO()))
            deny(std::string(args.method().name) + " " + p.name + ": başka bir satıcının carisi");
        // The first record decides the customer. For a salesperson it is the record's CARINO, for
        // a dealer his own customer.
        if (customer == 0)
            customer = caller.isSalesperson() ? record->CARINO() : caller.customer;
    }
    for (const ParamRule &p : rule.params) {
        // A customer named by the rule's parameters overrides the record's. For a salesperson
        // whose record says 7, a reachable carino 9 makes the answer 9. A parameter naming nothing
        // leaves 7.
        const qint32 named = checkParam(db, args, p);
        if (named != 0)
            customer = named;
    }
    if (rule.changesPrices)
        requirePriceChange(caller);
    return customer;
}

void requirePriceChange(const Caller &caller)
{
    // Whether caller.kind may change prices is decided by fiyatDegistirebilir.
    if (!fiyatDegistirebilir(caller.kind))
        deny("fiyat değişikliği yalnızca fiyat değiştirebilen satıcı hesabına açık");
}

} // namespace kervo::appserver
