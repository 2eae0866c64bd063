# Fills workbooks in LibreOffice Calc the way a user types, then saves each as .xlsx. Calc's
# rule for typed input: a cell whose number format (here, as read from the workbook) is Text
# keeps what is typed as text; any other cell interprets it (setFormula: "05321234567" becomes
# the number 5321234567). Entering through the view's dispatcher would be closer still, but the
# headless office aborts in its timers after it too often to be a test.
# usage: fill.py soffice profile-dir pipe-name job-file...; a job file holds the source workbook
# (or an empty line for a new one), the output path, then "A2<TAB>text" lines. A source line
# "CSV:<filter options><TAB><path>" opens a CSV file with those import options, as the import
# dialog would, and saves it as it was read.
import os, signal, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p

soffice, profile, pipe, jobs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
# A profile of its own: Turkish (a shop's Calc), the background spelling (and its timers) off.
os.makedirs(os.path.join(profile, "user"), exist_ok=True)
with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
            'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
            '<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking">'
            '<prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>\n'
            '<item oor:path="/org.openoffice.Setup/L10N">'
            '<prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>tr-TR</value></prop></item>\n'
            '<item oor:path="/org.openoffice.Office.Calc/Input">'
            '<prop oor:name="AutoInput" oor:op="fuse"><value>false</value></prop></item>\n'
            '</oor:items>\n')
office = subprocess.Popen([soffice, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                           "--nolockcheck", "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                           "--accept=pipe,name=%s;urp;" % pipe], start_new_session=True)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = None
while ctx is None:  # until the office listens, or has gone
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    except Exception:
        if office.poll() is not None:
            sys.exit("LibreOffice exited before it listened")
        time.sleep(0.2)
smgr = ctx.ServiceManager
desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
TEXT = 256  # com.sun.star.util.NumberFormat.TEXT

try:
    for job in jobs:
        with open(job, encoding="utf-8") as f:
            lines = f.read().split("\n")
        source, target, cells = lines[0], lines[1], [l for l in lines[2:] if l]
        if source.startswith("CSV:"):
            options, path = source[4:].split("\t", 1)
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                               (prop("Hidden", True), prop("ReadOnly", True),
                                                prop("FilterName", "Text - txt - csv (StarCalc)"),
                                                prop("FilterOptions", options)))
        else:
            url = uno.systemPathToFileUrl(source) if source else "private:factory/scalc"
            # A workbook is opened as a template: a new document from it, which leaves no lock
            # on the file behind whatever becomes of the office.
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True), prop("AsTemplate", True)))
        if doc is None:
            sys.exit("LibreOffice did not open " + (source or "a new workbook"))
        sheet = doc.Sheets.getByIndex(0)
        formats = doc.NumberFormats
        for line in cells:
            ref, text = line.split("\t", 1)
            cell = sheet.getCellRangeByName(ref)
            if formats.getByKey(cell.NumberFormat).Type & TEXT:
                cell.setString(text)
            else:
                cell.setFormula(text)
        doc.storeToURL(uno.systemPathToFileUrl(target), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        # Left open: closing the last window would end the office before the next job.
        doc.setModified(False)
finally:
    # Every workbook is saved once storeToURL returns; the office is ended without its own
    # shutdown, during which the headless build now and then aborts in a timer.
    os.killpg(office.pid, signal.SIGKILL)  # the launcher and the office it started
    office.wait()
