/*
 * Holds the console's whole style sheet and script as string constants compiled into the program,
 * so the pages need nothing from outside. The style sheet gives the pages their layout classes and
 * a visible keyboard focus. The script runs once the document has loaded and wires a live preview
 * and confirmation prompts to elements that pages mark by id or by data attribute.
 */
#include "console/consoleassets.h"

namespace kervo::appserver::console {

// The .atla rules keep a skip link off-screen until it gets keyboard focus, then bring it to the
// top-left corner above the rest. Every focusable control gets a thick outline so a keyboard user
// can see where they are. The .sayi cells are right-aligned with equal-width digits so numbers
// line up in columns, and .kod cells never wrap. The .kutu forms lay their labels out in a grid of
// columns at least 210px wide. The .mesaj ok and hata variants colour result notices.
const char *const kStyleSheet = R"CSS(
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.4 "DejaVu Sans", Arial, sans-serif; color: #1d2733; background: #f3f5f8; }
a { color: #0b57a4; }
a:focus, button:focus, input:focus, select:focus, textarea:focus, summary:focus {
  outline: 3px solid #f0a500; outline-offset: 1px; }
.atla { position: absolute; left: -999px; }
.atla:focus { left: 8px; top: 8px; background: #fff; padding: 4px 8px; z-index: 9; }
header { display: flex; align-items: center; gap: 16px; background: #18324f; color: #fff;
  padding: 6px 16px; flex-wrap: wrap; }
header .marka { font-weight: bold; letter-spacing: .5px; }
header nav { display: flex; flex-wrap: wrap; gap: 2px; flex: 1; }
header nav a { color: #dfe9f5; text-decoration: none; padding: 5px 6px; font-size: 0.94em; border-radius: 3px; }
header nav a[aria-current="page"], header nav a:hover { background: #2c5482; color: #fff; }
header form { margin: 0; display: flex; gap: 8px; align-items: center; }
header button { background: #2c5482; color: #fff; border: 1px solid #6f8fb5; }
main { padding: 12px 16px 32px; max-width: 1340px; }
h1 { font-size: 20px; margin: 4px 0 12px; }
h2 { font-size: 16px; margin: 18px 0 8px; }
section { background: #fff; border: 1px solid #d5dce5; border-radius: 4px; padding: 10px 14px;
  margin-bottom: 12px; }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { border-bottom: 1px solid #e2e7ee; padding: 4px 6px; text-align: left; vertical-align: top; }
th { background: #eaeff5; font-weight: 600; white-space: nowrap; }
th a { color: inherit; }
td.sayi, th.sayi { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.kod { white-space: nowrap; }
tr:hover td { background: #f6f9fc; }
form.satir { display: inline-flex; gap: 4px; align-items: center; margin: 0; flex-wrap: wrap; }
form.kutu { display: grid; grid-template-columns: repeat(auto-fill, minmax(210px, 1fr)); gap: 8px 12px;
  align-items: end; }
form.kutu button { justify-self: start; }
form.kutu label { display: flex; flex-direction: column; gap: 2px; font-size: 13px; }
input, select, textarea, button { font: inherit; }
input, select, textarea { border: 1px solid #9aa8b8; border-radius: 3px; padding: 4px 6px; }
button { border: 1px solid #1f4f86; background: #1f63a8; color: #fff; border-radius: 3px;
  padding: 4px 12px; cursor: pointer; }
button.ikincil { background: #fff; color: #1f4f86; }
button.tehlike { background: #b3261e; border-color: #8c1d17; }
.mesaj { padding: 8px 12px; border-radius: 4px; margin-bottom: 12px; }
.mesaj.ok { background: #e3f4e6; border: 1px solid #7bbf86; }
.mesaj.hata { background: #fbe4e2; border: 1px solid #d9847c; }
.kartlar { display: grid; grid-template-columns: repeat(auto-fill, minmax(230px, 1fr)); gap: 12px; }
.kart { background: #fff; border: 1px solid #d5dce5; border-radius: 4px; padding: 10px 14px; }
.kart .deger { font-size: 22px; font-weight: bold; }
.kart .alt { color: #556; font-size: 13px; }
.sayfalar { display: flex; gap: 8px; align-items: center; margin: 8px 0; }
.filtre { display: flex; flex-wrap: wrap; gap: 8px; align-items: end; margin-bottom: 8px; }
.filtre label { display: flex; flex-direction: column; font-size: 13px; }
iframe.onizleme { width: 100%; height: 44px; border: 1px solid #9aa8b8; background: #fff; }
img.kucuk { max-height: 48px; max-width: 160px; border: 1px solid #ccd; }
.giris { max-width: 360px; margin: 80px auto; }
.giris form { display: flex; flex-direction: column; gap: 10px; }
.giris label { display: flex; flex-direction: column; gap: 2px; }
.sessiz { color: #667; font-size: 13px; }
)CSS";

// The pages' Content-Security-Policy forbids inline scripts, so behaviour is attached here with
// listeners rather than with handler attributes. Each keystroke in the element with id kayan-metin
// copies its text into the srcdoc of kayan-onizleme, and the iframe renders it as a page; nothing
// is wired unless both ids exist. Any form carrying data-onay shows that attribute's text in a
// confirm dialog on submit and cancels the submission if the user declines.
const char *const kScript = R"JS(
"use strict";
document.addEventListener("DOMContentLoaded", function () {
  var metin = document.getElementById("kayan-metin");
  var onizleme = document.getElementById("kayan-onizleme");
  if (metin && onizleme) {
    metin.addEventListener("input", function () { onizleme.srcdoc = metin.value; });
  }
  document.querySelectorAll("form[data-onay]").forEach(function (f) {
    f.addEventListener("submit", function (e) {
      if (!window.confirm(f.getAttribute("data-onay"))) e.preventDefault();
    });
  });
});
)JS";

} // namespace kervo::appserver::console
