#pragma once

// SekmeYukle, the background load of a tab, lives with the tab loader of the common layer.
#include "common/sekmeyukleyici.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kervo {

class Connection;
class LocalTable;
class TServerMethods1Client;
class TSonucBilgisi;

// The remote work of one SunucuCagrisi: makes the call (or a few) on the client and answers the
// result table to load into the target, or nullptr when there is nothing to load.
using UzakCagri = std::function<LocalTable *(TServerMethods1Client &client)>;
// The caller's own step on the loaded table, after ParaBicimle and while refreshing is still
// held (for example a tab badge with the row count).
using TabloAdimi = std::function<void(LocalTable &table)>;

// One remote call as the screens make it: clones the connection template, opens the clone with
// BaglantiAc(clone, mesajBayragi), creates a client on it and runs cagri. A table it answers is
// copied into hedef (columns and rows replaced) with hedef's refreshing held, then ParaBicimle
// and sonra run. Closes and releases the clone and the client in every case. Answers true on
// success, false when the connection could not be opened or (guarded) the call failed; an
// unguarded call lets the error through. Runs on any thread; hedef must have no view attached
// when it runs off the UI thread.
bool SunucuCagrisi(const Connection &sablon, int mesajBayragi, const UzakCagri &cagri,
                   LocalTable *hedef = nullptr, const TabloAdimi &sonra = {}, bool guarded = true);

// The body of one call on an open connection.
using BaglantidaCagri = std::function<void(TServerMethods1Client &client)>;

// One call on the main connection for a user's action: opens it with BaglantiAc(bagc,
// mesajBayragi) (false after its message when the server cannot be reached), runs cagri on a
// client and closes the connection on every path. An error of the call leaves this function
// with the connection closed (run the action with EylemCalistir to report it). UI thread only.
bool AnaBaglantidaCagir(Connection &bagc, int mesajBayragi, const BaglantidaCagri &cagri);

// The same call, guarded: an error of the call is reported with HataRaporu and answers false.
bool KorumaliCagri(Connection &bagc, int mesajBayragi, const BaglantidaCagri &cagri);

// A fresh copy of the session record for one call (the call consumes what it is given).
std::unique_ptr<TSonucBilgisi> kopya(const TSonucBilgisi &kaynak);

} // namespace kervo
