/*
 * Decides whether a signed-in caller may make a call with the arguments it sent, and throws
 * AccessDenied through deny at the first argument it may not use. checkAccess first looks at every
 * TSonucBilgisi record among the arguments. It then hands each ParamRule of the method's rule to
 * checkParam, and last asks for the price-change right when the rule wants it. checkParam sends
 * customer numbers to reachesCustomer and compares user numbers and computer bindings with the
 * caller's own user number. For orders, lines, invoices, collections and basket lines it finds the
 * owning customer through ownerOf first.
 */
#include "access.h"

#include "database.h"
#include "wire/sonucbilgisi.h"

namespace kervo::appserver {

namespace {

// Marked noreturn so callers can write a bare if and deny with no return after it.
[[noreturn]] void deny(const std::string &what)
{
    throw AccessDenied("Bu işleme yetkiniz yok / not allowed: " + what);
}

// The customer a row of the table belongs to, found by its key; nothing when there is no row.
std::optional<qint32> ownerOf(Database &db, Names names, qint32 key)
{
    const char *sql = nullptr;
    // An order line has no customer column of its own, so its owner is the customer of the order
    // it joins through IDNO; a kind with no query here yields nothing.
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
    if (!st.step())
        return std::nullopt;
    return st.int32(0);
}

void checkParam(Database &db, const CallArgs &args, const ParamRule &p)
{
    const Caller &caller = args.caller();
    const std::string what = std::string(args.method().name) + " " + p.param;
    switch (p.names) {
    case Names::Customer: {
        const qint32 carino = args.int32(p.param);
        // A zero customer number is let through unchecked.
        if (carino != 0 && !reachesCustomer(db, caller, carino))
            deny(what);
        return;
    }
    case Names::CustomerText: {
        bool ok = false;
        // Text that does not read as a number, such as an empty string, is let through; " 42 " is
        // trimmed and checked as 42.
        const qint32 carino = args.string(p.param).trimmed().toInt(&ok);
        if (ok && carino != 0 && !reachesCustomer(db, caller, carino))
            deny(what);
        return;
    }
    case Names::User: {
        const qint32 user = args.int32(p.param);
        if (user != 0 && user != caller.userNo)
            deny(what);
        return;
    }
    case Names::Computer: {
        Statement st = db.prepare("SELECT KULLANICINO FROM bilgisayarlar WHERE BILGISAYARID = ?");
        st.bind(1, args.string(p.param).trimmed());
        // A computer identifier with no row in bilgisayarlar passes; one bound to another user is
        // denied.
        if (st.step() && st.int32(0) != caller.userNo)
            deny(what);
        return;
    }
    default:
        // A key that finds no row, or a kind ownerOf has no query for, yields no owner and passes.
        if (const auto owner = ownerOf(db, p.names, args.int32(p.param));
            owner && !reachesCustomer(db, caller, *owner))
            deny(what);
        return;
    }
}

} // namespace

bool reachesCustomer(Database &db, const Caller &caller, qint32 carino)
{
    if (!caller.signedIn())
        return false;
    // A caller that is not a salesperson reaches only the customer number it carries.
    if (!caller.isSalesperson())
        return carino == caller.customer;
    // A salesperson reaches the customers whose SATICINO is his number; step() is true when such a
    // row exists.
    Statement st = db.prepare("SELECT 1 FROM cariler WHERE CARINO = ? AND SATICINO = ?");
    st.bind(1, carino).bind(2, caller.salesperson);
    return st.step();
}

void checkAccess(Database &db, const CallArgs &args, const AccessRule &rule)
{
    const Caller &caller = args.caller();
    if (!caller.signedIn())
        return; // an open call: its handler sees nobody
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
    }
    // Rules are checked in the table's order; the first that fails throws, and the rest are not
    // checked.
    for (const ParamRule &p : rule.params)
        checkParam(db, args, p);
    if (rule.changesPrices)
        requirePriceChange(caller);
}

void requirePriceChange(const Caller &caller)
{
    if (!fiyatDegistirebilir(caller.kind))
        deny("fiyat değişikliği yalnızca fiyat değiştirebilen satıcı hesabına açık");
}

} // namespace kervo::appserver
