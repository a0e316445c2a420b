#pragma once

namespace kervo::appserver {

class MethodRegistry;

// Each business area registers its methods with one of these (area_<subject>.cpp);
// registerAllMethods calls them.
void registerSystemMethods(MethodRegistry &registry);    // EchoString, ReverseString, BuyukGetir
void registerSigninMethods(MethodRegistry &registry);    // MobilCariBilgisiGetir, MailGonserCari..
void registerCatalogueMethods(MethodRegistry &registry); // StokAraKervo, SepetEkle, ...
void registerStockListMethods(MethodRegistry &registry); // YenilerVer, KampanyaliVer, ...
void registerPictureMethods(MethodRegistry &registry);   // ResimVer5, ResimVer6, ...
void registerBasketMethods(MethodRegistry &registry);    // SepetVer, SiparisKaydet, ...
void registerOrderMethods(MethodRegistry &registry);     // OncekiSiparisler, Oncekiler
void registerAccountMethods(MethodRegistry &registry);   // CariEkstreVer2, CariEkstreVer2Baslik
void registerContentMethods(MethodRegistry &registry);   // DuyuruVer, BalonGetir2, ...
void registerDocumentMethods(MethodRegistry &registry);  // DosyaListesi, BelgeIndir2
void registerReportMethods(MethodRegistry &registry);    // RaporAlinanSiparisler, ...
void registerMobileMethods(MethodRegistry &registry);    // MobilStokNoAra, MobilStokara

} // namespace kervo::appserver
