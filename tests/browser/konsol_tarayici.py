#!/usr/bin/python3
"""The administration console in a real browser: Debian's Chromium, headless, driven by Selenium
(chromium-driver), against a kervo-appserver started here on a small demo database.

Goes through a wrong password and the sign-in, accepting an account request, publishing a news
text and reading it back through the client's remote method KayanYaziGetir, uploading a document
and downloading it through BelgeIndir, two forged forms that must change nothing, and an ERP
stock file uploaded, checked (its rejected row shown, nothing written) and applied. With
--shots DIR (or KERVO_SCREENSHOT_DIR) it saves a picture of every page there, at 1366x768.

    konsol_tarayici.py --server build/kervo-appserver [--shots /work/shots/konsol]
"""
import argparse
import base64
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ADMIN, PASSWORD = "ayse", "Gizli Şifre 1"


def fail(message):
    raise AssertionError(message)


def check(condition, message):
    if not condition:
        fail(message)


class Server:
    """kervo-appserver serve on a free port of 127.0.0.1 with a demo database of its own."""

    def __init__(self, exe, folder):
        self.exe = exe
        self.db = os.path.join(folder, "konsol.sqlite")
        self.run("init", "--db", self.db, "--demo", "--demo-items", "300", "--demo-pictures", "3",
                 "--demo-customers", "8")
        self.run("admin", "add", "--db", self.db, "--name", ADMIN, "--role", "yönetici",
                 stdin=PASSWORD + "\n")
        self.log = open(os.path.join(folder, "serve.log"), "w")
        self.process = subprocess.Popen([exe, "serve", "--db", self.db, "--port", "0"],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"127\.0\.0\.1:(\d+)", line)
        check(match, "the server did not start: " + line)
        self.base = "http://127.0.0.1:%s" % match.group(1)

    def run(self, *args, stdin=None):
        done = subprocess.run([self.exe, *args], input=stdin, capture_output=True, text=True)
        check(done.returncode == 0, "%s: %s" % (" ".join(args), done.stderr))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()

    # --- the client's remote methods, as the desktop client calls them
    def call(self, method, params, token=None, basic=None):
        request = urllib.request.Request(
            self.base + "/datasnap/rest/TServerMethods1/" + method,
            data=json.dumps({"_parameters": params}).encode(), method="POST",
            headers={"Content-Type": "application/json; charset=utf-8"})
        if token:
            request.add_header("Authorization", "Bearer " + token)
        if basic:
            request.add_header("Authorization",
                               "Basic " + base64.b64encode(basic.encode()).decode())
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.headers, answer.read()

    def dealer_token(self):
        headers, _ = self.call("BuyukGetir", ["DEMO-BAYI"], basic="BAYI:1234")
        token = headers.get("X-Kervo-Session")
        check(token, "BAYI could not sign in")
        return token


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--shots", default=os.environ.get("KERVO_SCREENSHOT_DIR", ""))
    args = parser.parse_args()
    started = time.monotonic()
    folder = tempfile.mkdtemp(prefix="konsol-tarayici-")
    options = Options()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1366,768",
                 "--lang=tr-TR", "--disable-dev-shm-usage", "--no-first-run",
                 "--disable-extensions", "--disable-background-networking",
                 "--user-data-dir=" + os.path.join(folder, "profil")):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # The browser starts while the server makes its database (each takes seconds). Without a
    # session bus Chromium would wait for one.
    environment = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="disabled:")
    browser = {}

    def start_browser():
        try:
            browser["driver"] = webdriver.Chrome(
                service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver",
                                env=environment), options=options)
        except Exception as e:  # reported below
            browser["error"] = e

    starting = threading.Thread(target=start_browser)
    starting.start()
    try:
        server = Server(os.path.abspath(args.server), folder)
    finally:
        starting.join()
    if "error" in browser:
        server.stop()
        raise browser["error"]
    driver = browser["driver"]
    if os.environ.get("KONSOL_ZAMAN"):
        print("%6.1f s sunucu ve tarayıcı" % (time.monotonic() - started), file=sys.stderr)
    driver.set_window_size(1366, 768)
    wait = WebDriverWait(driver, 10)
    shots = []

    def shot(name):
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            path = os.path.join(args.shots, name + ".png")
            driver.save_screenshot(path)  # the window as the user sees it: 1366 x 768
            shots.append(path)

    def mark(what):
        if os.environ.get("KONSOL_ZAMAN"):
            print("%6.1f s %s" % (time.monotonic() - started, what), file=sys.stderr)

    def open_page(path):
        mark(path)
        driver.get(server.base + "/yonetim/" + path)

    def notice():
        return driver.find_element(By.CSS_SELECTOR, "p.mesaj").text

    try:
        # An account request from a computer without an account, as the client sends it.
        server.call("MailGonserCari", ["PC-YENI-1", "Yeni hesap isteği", "YILDIZ OTO LTD.",
                                        "Sanayi Sitesi 4. Blok", "", "Nilüfer", "BURSA",
                                        "0224 555 11 22", "", "Nilüfer", "1234567890",
                                        "Ahmet Yıldız", "YILDIZOTO", "Yıldız 2026",
                                        "ahmet@yildizoto.example", "Aras"])

        # Without a session every page leads to the sign-in.
        open_page("kullanicilar")
        check(driver.current_url.endswith("/yonetim/giris"), "no redirect to the sign-in")
        shot("01-giris")

        # A wrong password: the page says so, no session.
        driver.find_element(By.NAME, "ad").send_keys(ADMIN)
        driver.find_element(By.NAME, "sifre").send_keys("yanlış" + Keys.ENTER)
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "p.mesaj.hata"))
        check("hatalı" in notice(), "no message for a wrong password: " + notice())
        check(driver.get_cookie("kervo_yonetim") is None, "a session after a wrong password")
        shot("02-giris-hatali")

        # The right one, from the keyboard alone.
        driver.find_element(By.NAME, "ad").clear()
        driver.find_element(By.NAME, "ad").send_keys(ADMIN + Keys.TAB + PASSWORD + Keys.ENTER)
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "div.kartlar"))
        cookie = driver.get_cookie("kervo_yonetim")
        check(cookie and cookie["httpOnly"] and cookie["sameSite"] == "Strict",
              "session cookie: %r" % cookie)
        check("Açık hesap istekleri" in driver.page_source, "overview without its cards")
        # The keyboard's first stop is the link past the navigation to the page's content.
        driver.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
        first = driver.switch_to.active_element
        check(first.get_attribute("class") == "atla", "first Tab stop: %s" % first.text)
        first.send_keys(Keys.ENTER)
        check(driver.switch_to.active_element.get_attribute("id") == "icerik",
              "the skip link does not lead to the content")
        shot("03-genel-bakis")

        # Accepting the account request for a customer.
        customer = sqlite3.connect(server.db).execute(
            "SELECT CARIKOD FROM cariler ORDER BY CARINO LIMIT 1").fetchone()[0]
        open_page("istekler")
        row = driver.find_element(By.XPATH, "//tr[td[contains(., 'YILDIZOTO')]]")
        Select(row.find_element(By.NAME, "tur")).select_by_value("0")
        row.find_element(By.NAME, "cari").send_keys(customer)
        shot("04-hesap-istekleri")
        row.find_element(By.XPATH, ".//button[text()='Kabul et']").click()
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "p.mesaj"))
        check("kabul edildi" in notice(), "request not accepted: " + notice())
        account = sqlite3.connect(server.db).execute(
            "SELECT c.CARIKOD FROM kullanicilar u JOIN cariler c ON c.CARINO = u.CARINO"
            " JOIN bilgisayarlar b ON b.KULLANICINO = u.SIRANO"
            " WHERE u.ADI = 'YILDIZOTO' AND b.BILGISAYARID = 'PC-YENI-1'").fetchone()
        check(account and account[0] == customer, "no account for the request: %r" % (account,))
        # The new dealer signs in with the password of its request.
        headers, _ = server.call("BuyukGetir", ["PC-YENI-1"], basic="YILDIZOTO:Yıldız 2026")
        check(headers.get("X-Kervo-Session"), "the accepted account cannot sign in")

        # Publishing a news text: the preview follows the typing (the console's own script,
        # under its Content-Security-Policy), and KayanYaziGetir answers it.
        news = "<b>Aralık</b> kampanyası: tüm fren balatalarında %15 indirim"
        open_page("icerik")
        box = driver.find_element(By.ID, "kayan-metin")
        box.clear()
        box.send_keys(news)
        preview = driver.find_element(By.ID, "kayan-onizleme").get_attribute("srcdoc")
        check(preview == news, "the preview does not follow: %r" % preview)
        box.find_element(By.XPATH, "ancestor::form//button").click()
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "p.mesaj"))
        check("yayınlandı" in notice(), "news not published: " + notice())
        shot("05-icerik")
        token = server.dealer_token()
        _, body = server.call("KayanYaziGetir", [], token=token)
        check(json.loads(body)["result"][0] == news, "KayanYaziGetir: %r" % body)

        # Uploading a document; BelgeIndir sends the same bytes under its name.
        upload = os.path.join(folder, "Aralık fiyat listesi.pdf")
        data = b"%PDF-1.4\n" + bytes(range(256)) * 400
        with open(upload, "wb") as f:
            f.write(data)
        open_page("belgeler")
        driver.find_element(By.NAME, "aciklama").send_keys("Aralık fiyat listesi")
        driver.find_element(By.NAME, "dosya").send_keys(upload)
        driver.find_element(By.XPATH, "//form[.//input[@name='dosya']]//button").click()
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "p.mesaj"))
        check("eklendi" in notice(), "document not added: " + notice())
        shot("06-belgeler")
        number = int(re.search(r"Belge (\d+) eklendi", notice()).group(1))
        headers, body = server.call("BelgeIndir", [number, None, None], token=token)
        check(body == data, "BelgeIndir answered %d bytes, not the %d uploaded"
              % (len(body), len(data)))
        # http.client reads header values as Latin-1; the server writes UTF-8.
        result = json.loads(headers["X-Result"].encode("latin-1").decode("utf-8"))["result"]
        check(result[1] == "Aralık fiyat listesi.pdf", "BelgeIndir name: %r" % result)

        # Forged forms change nothing: one whose token was altered, and one a page elsewhere
        # posts (the browser sends no session cookie with it, and it cannot know the token).
        open_page("icerik")
        driver.execute_script(
            "document.querySelector('form[action=\"/yonetim/icerik/kayan\"] "
            "input[name=csrf]').value = 'ff'.repeat(32);"
            "document.getElementById('kayan-metin').value = 'sahte haber';")
        driver.find_element(By.XPATH, "//form[@action='/yonetim/icerik/kayan']//button").click()
        wait.until(lambda d: "Form anahtarı geçersiz" in d.page_source)
        shot("07-csrf-reddedildi")
        driver.get("data:text/html;charset=utf-8,<form method=post action='%s/yonetim/icerik/kayan'>"
                   "<input name=metin value=sahte></form><script>document.forms[0].submit()"
                   "</script>" % server.base)
        wait.until(lambda d: d.current_url.startswith(server.base))
        check("yayınlandı" not in driver.page_source, "a forged form was accepted")
        _, body = server.call("KayanYaziGetir", [], token=token)
        check(json.loads(body)["result"][0] == news, "a forged form changed the news: %r" % body)

        # An ERP file through the imports page: uploaded, checked (the rejected row shown,
        # nothing written), then applied skipping the rejected row.
        stock = os.path.join(folder, "stok-aralik.csv")
        with open(stock, "wb") as f:
            f.write("KOD;ADI;LISTEFIYATI;KDV\r\nTARAYICI.01;TARAYICIDAN PARÇA;12,50;20\r\n"
                    "TARAYICI.02;HATALI KDV;10;118\r\n".encode("windows-1254"))
        open_page("aktarimlar")
        shot("15-aktarimlar")
        Select(driver.find_element(By.NAME, "tur")).select_by_value("stock")
        driver.find_element(By.NAME, "dosya").send_keys(stock)
        driver.find_element(By.XPATH, "//form[@action='/yonetim/aktarimlar/dene']//button").click()
        wait.until(lambda d: "Deneme sonucu" in d.page_source)
        check("HATALI KDV" in driver.page_source, "the rejected row is not shown")
        database = sqlite3.connect(server.db)
        check(database.execute("SELECT COUNT(*) FROM stok WHERE KOD LIKE 'TARAYICI.%'")
              .fetchone()[0] == 0, "the check wrote the file")
        shot("16-aktarim-denemesi")
        driver.find_element(By.NAME, "atla").send_keys(Keys.SPACE)
        driver.execute_script("window.confirm = function() { return true; };")
        driver.find_element(By.XPATH, "//form[@action='/yonetim/aktarimlar/uygula']//button").click()
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "p.mesaj"))
        check("Uygulandı" in notice(), "not applied: " + notice())
        check(database.execute("SELECT ADI FROM stok WHERE KOD LIKE 'TARAYICI.%'").fetchall()
              == [("TARAYICIDAN PARÇA",)], "the applied file is not in the stock")
        database.close()
        shot("17-aktarim-uygulandi")
        # The outbox's counts, the export and the webhook's state, lower on the same page.
        driver.execute_script("document.getElementById('giden-baslik').scrollIntoView()")
        check("Şimdi dışa aktar" in driver.page_source, "no export button")
        shot("18-aktarim-giden")

        # Every other page, at 1366x768.
        order = sqlite3.connect(server.db).execute("SELECT MAX(IDNO) FROM siparis").fetchone()[0]
        for name, path in (("08-kullanicilar", "kullanicilar"), ("09-duyurular", "duyurular"),
                           ("10-stoklar", "stoklar"), ("11-posta", "posta"),
                           ("12-denetim", "denetim"), ("13-siparisler", "siparisler"),
                           ("14-siparis", "siparis?no=%d" % order)):
            open_page(path)
            check(driver.find_elements(By.TAG_NAME, "h1"), path + " has no heading")
            # Nothing wider than the window: no sideways scrolling at 1366 pixels.
            width = driver.execute_script("return document.documentElement.scrollWidth")
            check(width <= 1366, "%s is %d pixels wide" % (path, width))
            shot(name)
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"
                  and "favicon" not in e["message"] and "Content Security Policy" in e["message"]]
        check(not errors, "the page broke its own policy: %r" % errors)
    finally:
        driver.quit()
        server.stop()
    print("konsol_tarayici: tamam, %d resim, %.1f s" % (len(shots), time.monotonic() - started))
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("konsol_tarayici: HATA: %s" % e, file=sys.stderr)
        sys.exit(1)
