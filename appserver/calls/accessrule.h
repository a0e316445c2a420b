#pragma once

#include <QString>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace kervo::appserver {

// Who may call a method, and what its parameters name that a caller may reach only within his
// customers. The endpoint applies the rule of a method before its handler runs: a refusal
// changes nothing. Every method of the catalogue has one (access.cpp); a handler added for a
// method declares there what its numbers name.

// Who may call at all.
enum class Entry {
    Open,        // anyone: no session token needed
    NewComputer, // anyone for a computer without an account (the parameter names the computer);
                 // a computer with an account needs its token
    SignedIn,    // a valid session token
};

// What a number (or text) parameter names.
enum class Names {
    Customer,     // cariler.CARINO; 0 names none
    CustomerText, // a customer number as text
    Order,        // siparis.IDNO
    OrderLine,    // siparis_satir.SIRANO: an order line, an open balance line
    Invoice,      // fatura.IDNO
    Collection,   // tahsilat.IDNO
    BasketLine,   // sepet.SIRANO
    User,         // kullanicilar.SIRANO: only the caller's own; 0 names none
    Computer,     // bilgisayarlar.BILGISAYARID: only a computer of the caller's account
};

struct ParamRule
{
    const char *param;
    Names names;
};

struct AccessRule
{
    Entry entry = Entry::SignedIn;
    std::vector<ParamRule> params;
    // The whole method changes prices (only a salesperson of kind 2 may).
    bool changesPrices = false;
    // The method's own handler keeps what it answers within the caller's customers (it has no
    // customer parameter to check).
    bool scopedByHandler = false;
    // The method changes a customer's basket, orders or balances: what a salesperson does with it
    // is recorded (audit.h).
    bool audited = false;
    // What dealers do with it is recorded as well (open balances: every accepted change).
    bool auditedForDealers = false;
};

// The rules by catalogue name: one for every method of the catalogue (methodtables.h checks it).
using AccessRuleTable = std::unordered_map<std::string_view, AccessRule>;
const AccessRuleTable &accessRules();

// The rule of a catalogue method; nullptr for a name outside the catalogue.
const AccessRule *accessRule(std::string_view method);

// A rule in words for "kervo-appserver methods": "açık", "oturum; carino: cari", ...
QString accessRuleText(const AccessRule &rule);

} // namespace kervo::appserver
