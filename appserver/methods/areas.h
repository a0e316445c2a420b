#pragma once

#include "calls/serverutil.h"

namespace kervo::wire {
class TableWriter;
}

namespace kervo::appserver {

class MethodRegistry;
class Statement;

// The order line table both the order lines and the open balances answer (area_orders.cpp),
// without the columns withheld from the caller.
int writeOrderLineTable(wire::TableWriter &out, Statement &st, const WithheldColumns &withheld);

// Each business area registers its methods with one of these (area_<subject>.cpp);
// registerAllMethods calls them.
void registerSystemMethods(MethodRegistry &registry);    // EchoString, ReverseString, BuyukGetir
void registerSigninMethods(MethodRegistry &registry);    // MobilCariBilgisiGetir, MailGonserCari..
void registerCatalogueMethods(MethodRegistry &registry); // StokAraKervo, SepetEkle, ...
void registerStockListMethods(MethodRegistry &registry); // YenilerVer, KampanyaliVer, ...
void registerPictureMethods(MethodRegistry &registry);   // ResimVer5, ResimVer6, ...
void registerBasketMethods(MethodRegistry &registry);    // SepetVer, SiparisKaydet, ...
void registerOrderMethods(MethodRegistry &registry);     // OncekiSiparisler2, SiparisAyrintisi, ...
void registerAccountMethods(MethodRegistry &registry);   // CariEkstreVer, FaturaGetir, Tahsilat..
void registerBalanceMethods(MethodRegistry &registry);   // BakiyelerVer, BakiyeDegistir, ...
void registerContentMethods(MethodRegistry &registry);   // DuyuruVer, BalonGetir2, ...
void registerDocumentMethods(MethodRegistry &registry);  // DosyaListesi, BelgeIndir2
void registerReportMethods(MethodRegistry &registry);    // RaporAlinanSiparisler, ...
void registerMobileMethods(MethodRegistry &registry);    // MobilStokNoAra, MobilStokara
void registerPaymentMethods(MethodRegistry &registry);   // CariDurumVer
void registerSalesConsoleMethods(MethodRegistry &registry);   // CariAra, CariSepetVer, ...
void registerCustomerReportMethods(MethodRegistry &registry); // RaporGetir
// Methods of our own: HizliSiparisKontrol, HizliSiparisEkle, TekrarSiparis, MuadilleriVer, ...
void registerHizliMethods(MethodRegistry &registry);

} // namespace kervo::appserver
