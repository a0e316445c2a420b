#pragma once

namespace kervo::appserver {

class MethodRegistry;

// Each business area registers its methods with one of these; registerAllMethods calls them.
void registerSystemMethods(MethodRegistry &registry); // EchoString, ReverseString, BuyukGetir
void registerSigninMethods(MethodRegistry &registry); // MobilCariBilgisiGetir, MailGonserCari...
void registerCatalogueMethods(MethodRegistry &registry); // StokAraKervo, SepetEkle, ...
void registerBasketMethods(MethodRegistry &registry); // SepetVer, SiparisKaydet, ...
void registerExtraMethods(MethodRegistry &registry); // OncekiSiparisler, CariEkstreVer2, ...

} // namespace kervo::appserver
