#!/usr/bin/env python3
"""The tutor as SCORM packages for a learning platform, from the built page.

    package.py SITE OUT [--mastery PERCENT]

writes OUT/tutor-scorm12.zip (SCORM 1.2) and OUT/tutor-scorm2004.zip (SCORM
2004 4th edition). Each holds imsmanifest.xml at its root, the pupil page as the
launch file, the tutor and the course: one organization, one item, one SCO whose
file list names every file of the package. Nothing of the teacher's page or of
the setup programs goes in.
"""
import argparse
import json
import os
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

# What the pupil page loads, and the files its head links to.
PAGE = ["index.html", "style.css", "icon.svg", "manifest.webmanifest", "icon-192.png", "icon-512.png",
        "pupil.js", "run.js", "loader.js", "program.js", "screen.js", "keymap.js", "keytable.js",
        "course.js", "storage.js", "results.js", "scorm.js"]
TITLE = "Русский язык: тренажёр и контроль"
ITEM = "Тренажёр по орфографии и пунктуации, 5–9 классы"


# What differs between the two versions: the namespaces, the schema version,
# how the item states the pass mark, and the spelling of the SCO attribute.
VERSIONS = {
    "12": {
        "namespaces": """xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
  xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
  xsi:schemaLocation="http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd\"""",
        "manifest": 'identifier="russtutor-scorm12" version="1.0"',
        "schemaversion": "1.2",
        "mastery": lambda m: f"<adlcp:masteryscore>{m}</adlcp:masteryscore>",
        "scormtype": "adlcp:scormtype",
    },
    "2004": {
        "namespaces": """xmlns="http://www.imsglobal.org/xsd/imscp_v1p1"
  xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_v1p3"
  xmlns:adlseq="http://www.adlnet.org/xsd/adlseq_v1p3"
  xmlns:adlnav="http://www.adlnet.org/xsd/adlnav_v1p3"
  xmlns:imsss="http://www.imsglobal.org/xsd/imsss"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
  xsi:schemaLocation="http://www.imsglobal.org/xsd/imscp_v1p1 imscp_v1p1.xsd http://www.adlnet.org/xsd/adlcp_v1p3 adlcp_v1p3.xsd http://www.adlnet.org/xsd/adlseq_v1p3 adlseq_v1p3.xsd http://www.adlnet.org/xsd/adlnav_v1p3 adlnav_v1p3.xsd http://www.imsglobal.org/xsd/imsss imsss_v1p0.xsd\"""",
        "manifest": 'identifier="russtutor-scorm2004" version="1"',
        "schemaversion": "2004 4th Edition",
        "mastery": lambda m: f"""<imsss:sequencing>
          <imsss:objectives>
            <imsss:primaryObjective objectiveID="russtutor-mastery" satisfiedByMeasure="true">
              <imsss:minNormalizedMeasure>{m / 100:.2f}</imsss:minNormalizedMeasure>
            </imsss:primaryObjective>
          </imsss:objectives>
        </imsss:sequencing>""",
        "scormtype": "adlcp:scormType",
    },
}


def manifest(version, files, mastery):
    v = VERSIONS[version]
    listed = "\n".join(f"      <file href={quoteattr(f)}/>" for f in files)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<manifest {v["manifest"]}
  {v["namespaces"]}>
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>{v["schemaversion"]}</schemaversion>
  </metadata>
  <organizations default="russtutor-org">
    <organization identifier="russtutor-org">
      <title>{escape(TITLE)}</title>
      <item identifier="russtutor-item" identifierref="russtutor-sco" isvisible="true">
        <title>{escape(ITEM)}</title>
        {v["mastery"](mastery)}
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="russtutor-sco" type="webcontent" {v["scormtype"]}="sco" href="index.html">
{listed}
    </resource>
  </resources>
</manifest>
"""


def main():
    ap = argparse.ArgumentParser(description="SCORM packages of the tutor from the built page")
    ap.add_argument("site")
    ap.add_argument("out")
    ap.add_argument("--mastery", type=int, default=60, help="per cent a pupil passes at (default 60)")
    a = ap.parse_args()
    if not 0 <= a.mastery <= 100:
        sys.exit("package.py: --mastery is a per cent, 0 to 100")
    with open(os.path.join(a.site, "files.json"), encoding="utf-8") as f:
        listing = json.load(f)
    if "tutor" not in listing.get("programs", {}):
        sys.exit("package.py: the site's files.json names no tutor program")
    # The tutor alone: the setup programs stay out of the list the page loads by.
    listing["programs"] = {"tutor": listing["programs"]["tutor"]}
    program_files = [name for name, _ in listing["programs"]["tutor"]] + [name for name, _ in listing["data"]]
    files = PAGE + program_files
    for name in files:
        if not os.path.isfile(os.path.join(a.site, name)):
            sys.exit(f"package.py: {name} is not in {a.site} (build the page first: ./dev web)")
    files = sorted(set(files) | {"files.json"})
    os.makedirs(a.out, exist_ok=True)
    for version in VERSIONS:
        target = os.path.join(a.out, f"tutor-scorm{version}.zip")
        scratch = target + ".part"
        with zipfile.ZipFile(scratch, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("imsmanifest.xml", manifest(version, files, a.mastery))
            for name in files:
                if name == "files.json":
                    z.writestr(name, json.dumps(listing, ensure_ascii=False))
                else:
                    z.write(os.path.join(a.site, name), name)
        os.replace(scratch, target)
        print(target)


if __name__ == "__main__":
    main()
