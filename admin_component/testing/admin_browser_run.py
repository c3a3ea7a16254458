#!/usr/bin/python3
"""The administration pages in headless Chromium, as an administrator uses them on a phone.

admin_browser_run.py ADMIN_URL SITE_URL SITE_FOLDER PASSWORD [SCREENS_FOLDER]

Logs in, finds a site of the overview by searching and by paging, adds the site "blog"
(SITE_FOLDER) allowed QelZIP's List only from its own page, checks that a QelZIP page of that
site (SITE_URL/zip.asp) is refused Zip and allowed List, has a site removed only once the
confirmation page is answered (Cancel keeps it), has a too short new password refused beside
its field, changes the password,
stops and starts the stand-in mail service QelSMTP, has a DNS server that does not resolve
verified, disables the service and is refused its start, and logs out; a page opened without a
session and an act_ page posted without the token are refused. With SCREENS_FOLDER, a
screenshot of every administration page is saved there. Exit status 0 when all held.
"""
import os
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.support.ui import Select, WebDriverWait

admin, site, site_folder, password = sys.argv[1:5]
screens = sys.argv[5] if len(sys.argv) > 5 else ""


def check(condition, what):
    if not condition:
        raise SystemExit("FAILED: " + what)


def shot(name):
    if screens:
        driver.save_screenshot(os.path.join(screens, "admin-" + name + ".png"))


def notice():
    found = driver.find_elements(By.ID, "notice")
    return found[0].text if found else ""


def gone(page):
    """Whether the old page's root has left the document. While the new page replaces it,
    chromedriver may answer that the node no longer belongs to the document instead of
    calling it stale: that is the same answer."""
    def check(_):
        try:
            page.is_enabled()
            return False
        except (StaleElementReferenceException, WebDriverException):
            return True
    return check


def click(element):
    """Clicks and waits for the page the click leads to."""
    page = driver.find_element(By.TAG_NAME, "html")
    element.click()
    WebDriverWait(driver, 60).until(gone(page))


def submit(form_path, fields=None, checks=()):
    """Fills and sends the form found by `form_path`: CSS, or XPath when it starts with "//"."""
    form = driver.find_element(By.XPATH if form_path.startswith("//") else By.CSS_SELECTOR,
                               form_path)
    for name, value in (fields or {}).items():
        box = form.find_element(By.NAME, name)
        box.clear()
        box.send_keys(value)
    for name, value in checks:
        form.find_element(By.CSS_SELECTOR, f'input[name="{name}"][value="{value}"]').click()
    click(form.find_element(By.CSS_SELECTOR, 'button[type="submit"], input[type="submit"]'))


profile = tempfile.mkdtemp(prefix="quarnix-chromium-")
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--no-first-run", "--user-data-dir=" + profile,
                 "--window-size=430,1100", "--host-resolver-rules=MAP * 127.0.0.1"):
    options.add_argument(argument)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
driver.set_page_load_timeout(60)
try:
    driver.get(admin + "dsp_sites.asp")
    check(driver.current_url.endswith("/index.asp"), "a page without a session goes to the login")
    shot("01-login")
    submit("form", {"LoginPassword": password})
    check(driver.current_url.endswith("/dsp_sites.asp"), "the login leads to the sites")

    check(driver.find_element(By.ID, "page-of").text == "Page 1 of 3", "the sites come in pages")
    shot("02-sites")
    driver.execute_script("document.querySelector('nav.pages').scrollIntoView()")
    shot("02-sites-pages")
    click(driver.find_element(By.CSS_SELECTOR, 'a[rel="next"]'))
    check(driver.find_element(By.ID, "page-of").text == "Page 2 of 3", "the next page")
    submit("form[role=search]", {"q": "host-07"})
    check(driver.find_element(By.ID, "summary").text.startswith("Sites 1 to 1 of 1 matching"),
          "a host name finds its site: " + driver.find_element(By.ID, "summary").text)
    shot("03-sites-search")

    click(driver.find_element(By.ID, "add-site"))
    submit("#site-form", {"SiteName": "blog", "SitePath": "relative/blog"})
    check(notice().startswith("WebSite.ini could not be written: Path for the Quarnix Sentrel blog"),
          "a relative folder is refused: " + notice())
    shot("04-site-refused")
    submit("#site-form", {"SiteName": "blog", "SitePath": site_folder},
           [("Components", "QelZIP"), ("Methods_QelZIP", "List")])
    check(notice() == "The site blog is added.", "the site is added: " + notice())
    click(driver.find_element(By.LINK_TEXT, "blog"))
    shot("05-site")

    driver.get(site + "zip.asp?op=zip")
    check("not allowed to use Zip method" in driver.page_source, "Zip is refused")
    driver.get(site + "zip.asp")
    check("Please specify the valid ZIP file name" in driver.page_source, "List is allowed")

    driver.get(admin + "dsp_site.asp?name=site-07")
    click(driver.find_element(By.ID, "remove-site"))
    shot("06-site-remove")
    click(driver.find_element(By.ID, "cancel-remove"))
    check(driver.find_element(By.TAG_NAME, "h1").text == "Site site-07",
          "Cancel leads back to the site")
    click(driver.find_element(By.ID, "remove-site"))
    click(driver.find_element(By.ID, "confirm-remove"))
    check(notice() == "The site site-07 is removed.", "the site is removed: " + notice())
    submit("form[role=search]", {"q": "site-07"})
    check(driver.find_element(By.ID, "summary").text == 'No site matches "site-07".',
          "the removed site is gone: " + driver.find_element(By.ID, "summary").text)

    driver.get(admin + "dsp_sentrel.asp")
    check(driver.find_element(By.ID, "sentrel-state").text == "on", "the Sentrel is on")
    shot("07-sentrel")

    driver.get(admin + "dsp_password.asp")
    submit("main form", {"OldPassword": password, "NewPassword": "abc", "ConfirmPassword": "abc"})
    check(notice() == "Password's length must be greater or equal to 4 characters",
          "a short password is refused: " + notice())
    check(driver.find_element(By.XPATH, "//input[@name='NewPassword']/../following-sibling::*[1]")
          .get_attribute("id") == "notice", "the refusal stands beside the new password")
    shot("08-password-refused")
    submit("main form", {"OldPassword": password, "NewPassword": "Tide 9",
                         "ConfirmPassword": "Tide 9"})
    check(notice() == "The password is changed.", "the password is changed: " + notice())

    driver.get(admin + "dsp_mail.asp")
    check(driver.find_element(By.ID, "service-status").text == "Start", "the service runs")
    click(driver.find_element(By.CSS_SELECTOR, 'button[value="Stop"]'))
    check(notice() == "Stop: done.", "Stop: " + notice())
    check(driver.find_element(By.ID, "service-status").text == "Stop", "the service stopped")
    click(driver.find_element(By.CSS_SELECTOR, 'button[value="Start"]'))
    check(driver.find_element(By.ID, "service-status").text == "Start", "the service started")
    shot("09-mail")
    submit("//form[input[@name='Action' and @value='VerifyDNS']]",
           {"Server": "no-such-host.invalid"})
    check(notice() == "Unable to connect with specified DNS server.", "Verify DNS: " + notice())
    form = driver.find_element(By.XPATH, "//form[input[@name='Action' and @value='Startup']]")
    Select(form.find_element(By.NAME, "Startup")).select_by_visible_text("Disabled")
    click(form.find_element(By.CSS_SELECTOR, 'button[type="submit"]'))
    check(driver.find_element(By.ID, "service-startup").text == "Disabled", "the start mode is Disabled")
    check(driver.find_element(By.ID, "service-status").text == "Stop", "a disabled service stops")
    click(driver.find_element(By.CSS_SELECTOR, 'button[value="Start"]'))
    check("disabled" in notice(), "a disabled service is not started: " + notice())

    driver.get(admin + "dsp_updates.asp")
    shot("10-updates")

    status = driver.execute_async_script(
        "const done = arguments[0];"
        "fetch('act_site.asp', {method: 'POST', headers: {'Content-Type':"
        " 'application/x-www-form-urlencoded'}, body: 'IsNew=1&SiteName=x&SitePath=/x'})"
        ".then(r => done(r.status));")
    check(status == 403, "an act_ page without the token is refused: %s" % status)

    click(driver.find_element(By.CSS_SELECTOR, 'form[action="act_logout.asp"] button'))
    check(driver.current_url.endswith("/index.asp"), "the log-out leads to the login")
    driver.get(admin + "dsp_sites.asp")
    check(driver.current_url.endswith("/index.asp"), "after the log-out no page opens")
finally:
    driver.quit()
print("all held")
